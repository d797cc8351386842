#include "tvxen600/search/indexvocabulary.h"

#include <deque>

#include "tvxen600/index/indexfolder.h"
#include "tvxen600/index/termprefixes.h"

namespace tvxengine::detail {

namespace {

// The first byte after the prefixed block that `term` begins: all terms of that letter.
std::string pastLetter(const std::string& term) {
    return std::string(1, static_cast<char>(term[0] + 1));
}

}  // namespace

bool IndexVocabulary::Open(const std::vector<std::string>& folders,
                           std::vector<std::string>& errors) {
    Xapian::Database db;
    bool ok = true;
    for (const std::string& folder : folders) {
        try {
            db.add_database(openIndexForReading(folder));
        } catch (const Xapian::Error& e) {
            errors.push_back("Unable to open index " + folder + ": " + e.get_description());
            ok = false;
        }
    }
    db_ = ok ? db : Xapian::Database();
    return ok;
}

void IndexVocabulary::Failed(const Xapian::Error& error) {
    if (error_.empty()) {
        error_ = "Unable to read the index: " + error.get_description();
    }
}

std::string IndexVocabulary::TakeError() {
    std::string error;
    error.swap(error_);
    return error;
}

std::optional<std::string> IndexVocabulary::TermFrom(const std::string& term) {
    Xapian::TermIterator it = db_.allterms_begin();
    it.skip_to(term);
    if (it == db_.allterms_end()) {
        return std::nullopt;
    }
    return *it;
}

// The terms can only be walked forwards, so the last term before `bound` is found by descent:
// `prefix` always begins some term below `bound`, and each step extends it by the largest byte
// that still does (a binary search over the 256 byte values). When no byte does, `prefix`
// itself is that term. Each step costs eight forward look-ups.
std::optional<std::string> IndexVocabulary::TermBefore(const std::string& bound) {
    const std::optional<std::string> first = TermFrom(std::string());
    if (!first || *first >= bound) {
        return std::nullopt;
    }
    std::string prefix;
    for (;;) {
        int low = 0;
        int high = 255;
        int best = -1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const std::optional<std::string> next = TermFrom(prefix + static_cast<char>(middle));
            if (next && next->compare(0, prefix.size(), prefix) == 0 && *next < bound) {
                best = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (best < 0) {
            return prefix;
        }
        prefix += static_cast<char>(best);
    }
}

// One descent finds the last word before `word`; the ones before that come from forward walks
// that start at ever shorter beginnings of it, until a walk meets `count` words below `word`.
// Each walk covers the one before it, so the last walk costs most: about the words that
// share the beginning it started at.
std::vector<std::string> IndexVocabulary::WordsBefore(const std::string& word, size_t count) {
    std::deque<std::string> words;
    if (count == 0) {
        return {};
    }
    try {
        std::string bound = word;
        std::optional<std::string> last;
        while (!last) {
            const std::optional<std::string> term = TermBefore(bound);
            if (!term || term->empty()) {
                return {};  // the empty term some indexes hold sorts first
            }
            if (isPrefixedTerm(*term)) {
                bound = term->substr(0, 1);  // go on before its whole letter
            } else {
                last = term;
            }
        }
        for (size_t length = last->size() + 1; length-- > 0;) {
            words.clear();
            size_t seen = 0;
            Walk(last->substr(0, length), [&](const std::string& term) {
                if (term >= word) {
                    return false;
                }
                words.push_back(term);
                ++seen;
                if (words.size() > count) {
                    words.pop_front();
                }
                return true;
            });
            if (seen >= count) {
                break;
            }
        }
    } catch (const Xapian::Error& e) {
        Failed(e);
    }
    return std::vector<std::string>(words.begin(), words.end());
}

void IndexVocabulary::Walk(const std::string& from,
                           const std::function<bool(const std::string&)>& visit) {
    Xapian::TermIterator it = db_.allterms_begin();
    it.skip_to(from);
    while (it != db_.allterms_end()) {
        const std::string term = *it;
        if (isPrefixedTerm(term)) {
            it.skip_to(pastLetter(term));
            continue;
        }
        if (!term.empty() && !visit(term)) {
            return;
        }
        ++it;
    }
}

std::vector<std::string> IndexVocabulary::WordsFrom(const std::string& word, size_t count) {
    std::vector<std::string> words;
    if (count == 0) {
        return words;
    }
    try {
        Walk(word, [&](const std::string& term) {
            words.push_back(term);
            return words.size() < count;
        });
    } catch (const Xapian::Error& e) {
        Failed(e);
    }
    return words;
}

void IndexVocabulary::Scan(const std::string& start, size_t limit,
                           const std::function<bool(const std::string&)>& accept,
                           std::vector<std::string>& out) {
    size_t added = 0;
    if (limit == 0) {
        return;
    }
    try {
        Walk(start, [&](const std::string& term) {
            if (term.compare(0, start.size(), start) != 0) {
                return false;
            }
            if (accept(term)) {
                out.push_back(term);
                ++added;
            }
            return added < limit;
        });
    } catch (const Xapian::Error& e) {
        Failed(e);
    }
}

int IndexVocabulary::Documents(const std::string& word) {
    try {
        return static_cast<int>(db_.get_termfreq(word));
    } catch (const Xapian::Error& e) {
        Failed(e);
        return 0;
    }
}

}  // namespace tvxengine::detail
