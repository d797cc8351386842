/*
 * Checks an index by counting it twice: it walks every document with its words and positions, then
 * compares the sums with the figures Xapian keeps for lengths, word frequencies and totals. The
 * first pass builds a map from each word to the number of documents listing it; the second walks
 * the index's word list and strikes each word off the map, so that what remains is missing from
 * that list. Disagreements are gathered as text and the walk goes on after each one.
 */
#include "tvxen600/index/indexcheck.h"

#include <unordered_map>

#include "tvxen600/index/docrecord.h"

namespace tvxengine::detail {

namespace {

// Problems past this many are counted, not described.
constexpr size_t kProblemsDescribed = 20;

}  // namespace

std::vector<std::string> checkIndex(const Xapian::Database& db) {
    std::vector<std::string> problems;
    size_t more = 0;
    const auto problem = [&](std::string text) {
        // With 25 problems, 20 are described and the last line says "and 5 more", so a badly
        // damaged index does not give an endless message.
        if (problems.size() < kProblemsDescribed) {
            problems.push_back(std::move(text));
        } else {
            ++more;
        }
    };
    // Holds one entry for each distinct word of the index, prefixed terms included, so its memory
    // grows with the vocabulary.
    std::unordered_map<std::string, Xapian::doccount> documentsOfWord;
    Xapian::doccount documents = 0;
    Xapian::totallength totalLength = 0;
    for (auto doc = db.postlist_begin(""); doc != db.postlist_end(""); ++doc) {
        const Xapian::docid did = *doc;
        ++documents;
        DocRecord record;
        // The words of a document without a record are still counted; leaving them out would make
        // the totals below disagree as well.
        if (!decodeDocRecord(db.get_document(did).get_data(), record)) {
            problem("document " + std::to_string(did) + " has no record");
        }
        Xapian::termcount length = 0;
        for (auto word = db.termlist_begin(did); word != db.termlist_end(did); ++word) {
            // Sums the counts within the document; terms added with a count of 0, such as id
            // terms, leave the length unchanged.
            length += word.get_wdf();
            ++documentsOfWord[*word];
            // Every counted occurrence of a word has its position (occurrences under a field
            // prefix are positioned but not counted).
            Xapian::termcount positions = 0;
            for (auto position = word.positionlist_begin(); position != word.positionlist_end();
                 ++position) {
                ++positions;
            }
            if (word.get_wdf() > 0 && positions != word.get_wdf()) {
                problem("document " + std::to_string(did) + " has the word \"" + *word + "\" " +
                        std::to_string(word.get_wdf()) + " times at " + std::to_string(positions) +
                        " positions");
            }
        }
        if (length != db.get_doclength(did)) {
            problem("document " + std::to_string(did) + " has " + std::to_string(length) +
                    " words but a length of " + std::to_string(db.get_doclength(did)));
        }
        totalLength += length;
    }
    for (auto word = db.allterms_begin(); word != db.allterms_end(); ++word) {
        const auto listed = documentsOfWord.find(*word);
        // A word that no document lists counts as 0, which then differs from the frequency kept
        // for it.
        const Xapian::doccount count = listed == documentsOfWord.end() ? 0 : listed->second;
        if (count != word.get_termfreq()) {
            problem("the word \"" + *word + "\" is in " + std::to_string(count) +
                    " documents but counted in " + std::to_string(word.get_termfreq()));
        }
        if (listed != documentsOfWord.end()) {
            documentsOfWord.erase(listed);
        }
    }
    for (const auto& [word, count] : documentsOfWord) {
        problem("the word \"" + word + "\" of " + std::to_string(count) +
                " documents is missing from the word list");
    }
    if (documents != db.get_doccount()) {
        problem("the index holds " + std::to_string(documents) + " documents but counts " +
                std::to_string(db.get_doccount()));
    }
    if (totalLength != db.get_total_length()) {
        problem("the documents hold " + std::to_string(totalLength) +
                " words but the index counts " + std::to_string(db.get_total_length()));
    }
    if (more > 0) {
        // Added directly, past the limit in `problem`, so the result has at most 21 entries.
        problems.push_back("and " + std::to_string(more) + " more");
    }
    return problems;
}

}  // namespace tvxengine::detail
