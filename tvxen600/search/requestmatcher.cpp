#include "tvxen600/search/requestmatcher.h"

#include <algorithm>
#include <optional>
#include <set>

#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/index/docrecord.h"
#include "tvxen600/index/termprefixes.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

struct RequestMatcher::Node {
    RequestNode::Kind kind = RequestNode::kPhrase;
    std::vector<std::vector<std::string>> slots;  // kPhrase: alternatives per word position
    std::string label;
    int weight = 0;
    int distance = 0;
    bool empty = false;      // only noise words
    bool unweighed = false;  // a common word of a natural-language request: finds, weighs nothing
    // A word alone: the index words its English stem stands for when they are more than the
    // forms it finds (slots[0]); they, not the found forms, weigh it.
    std::vector<std::string> rankForms;
    RangeCondition range;
    bool rangeByRecord = false;  // kRange on documents indexed without the values
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = RequestMatcher::Node;

// English function words, which weigh nothing in a natural-language request when the options
// name no noise-word list (the words of that list are not indexed, so they weigh nothing
// anyway). They still find documents: only the order changes.
bool isEnglishFunctionWord(const std::string& folded) {
    static const std::set<std::string, std::less<>> words = {
        "a",      "about",   "above",  "after",   "again", "against", "all",    "also",    "am",
        "an",     "and",     "any",    "are",     "as",    "at",      "be",     "because", "been",
        "before", "being",   "below",  "between", "both",  "but",     "by",     "can",     "could",
        "did",    "do",      "does",   "doing",   "down",  "during",  "each",   "few",     "for",
        "from",   "further", "had",    "has",     "have",  "having",  "he",     "her",     "here",
        "hers",   "him",     "his",    "how",     "i",     "if",      "in",     "into",    "is",
        "it",     "its",     "itself", "just",    "me",    "more",    "most",   "my",      "no",
        "nor",    "not",     "of",     "off",     "on",    "once",    "only",   "or",      "other",
        "our",    "ours",    "out",    "over",    "own",   "same",    "she",    "should",  "so",
        "some",   "such",    "than",   "that",    "the",   "their",   "theirs", "them",    "then",
        "there",  "these",   "they",   "this",    "those", "through", "to",     "too",     "under",
        "until",  "up",      "very",   "was",     "we",    "were",    "what",   "when",    "where",
        "which",  "while",   "who",    "whom",    "why",   "will",    "with",   "would",   "you",
        "your",   "yours"};
    return words.count(folded) != 0;
}

// Positions of terms in one document, fetched once each.
class DocTerms {
public:
    DocTerms(const Xapian::Database& db, Xapian::docid did, const RequestMatcher::Holders& holders)
        : db_(db),
          did_(did),
          holders_(std::binary_search(holders.prepared.begin(), holders.prepared.end(), did)
                       ? &holders.byTerm
                       : nullptr) {}

    bool Has(const std::string& term) {
        // The prepared holders answer at once: nothing is kept of a request's every index word
        // for each document.
        if (holders_ != nullptr) {
            const auto found = holders_->find(term);
            return found != holders_->end() &&
                   std::binary_search(found->second.begin(), found->second.end(), did_);
        }
        auto it = present_.find(term);
        if (it != present_.end()) {
            return it->second;
        }
        Xapian::TermIterator t = db_.termlist_begin(did_);
        t.skip_to(term);
        const bool has = t != db_.termlist_end(did_) && *t == term;
        present_[term] = has;
        return has;
    }

    // The document's value in `slot`, from its document record when it was indexed without it.
    long long Value(ValueSlot slot) {
        const Xapian::Document doc = db_.get_document(did_);
        const std::string value = doc.get_value(slot);
        if (!value.empty()) {
            return static_cast<long long>(Xapian::sortable_unserialise(value));
        }
        DocRecord record;
        decodeDocRecord(doc.get_data(), record);
        return slot == kValueModified ? record.modified : record.size;
    }

    const std::vector<uint32_t>& Positions(const std::string& term) {
        auto it = positions_.find(term);
        if (it != positions_.end()) {
            return it->second;
        }
        std::vector<uint32_t>& list = positions_[term];
        if (Has(term)) {
            for (auto p = db_.positionlist_begin(did_, term); p != db_.positionlist_end(did_, term);
                 ++p) {
                list.push_back(*p);
            }
        }
        return list;
    }

private:
    const Xapian::Database& db_;
    Xapian::docid did_;
    // The prepared holders of each term, when `did_` was prepared.
    const std::unordered_map<std::string, std::vector<Xapian::docid>>* holders_;
    std::map<std::string, bool> present_;
    std::map<std::string, std::vector<uint32_t>> positions_;
};

struct Eval {
    bool matched = false;
    bool neutral = false;        // a group of noise words: neither matches nor fails
    std::vector<uint32_t> hits;  // ascending, each once
    std::map<std::string, int> byWord;
};

// Sorts `positions` and drops repeats.
void normalise(std::vector<uint32_t>& positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

void absorb(Eval& into, const Eval& from) {
    if (into.hits.empty()) {
        into.hits = from.hits;
    } else {
        into.hits.insert(into.hits.end(), from.hits.begin(), from.hits.end());
        normalise(into.hits);
    }
    for (const auto& [word, count] : from.byWord) {
        into.byWord[word] += count;
    }
}

// Without `withHits`, a one-word phrase is decided by its words' presence alone.
Eval evaluate(const Node& node, DocTerms& terms, bool withHits) {
    Eval result;
    switch (node.kind) {
        case RequestNode::kAll:
            result.matched = true;
            return result;
        case RequestNode::kField:
            return evaluate(*node.children[0], terms, withHits);
        case RequestNode::kRange:
            result.matched = node.range.Holds(terms.Value(node.range.slot));
            return result;
        case RequestNode::kPhrase: {
            if (node.empty) {
                result.neutral = true;
                return result;
            }
            if (!withHits && node.slots.size() == 1) {
                result.matched =
                    std::any_of(node.slots[0].begin(), node.slots[0].end(),
                                [&](const std::string& term) { return terms.Has(term); });
                return result;
            }
            std::vector<std::vector<uint32_t>> sets(node.slots.size());
            bool allPresent = true;
            bool anyPositions = false;
            for (size_t i = 0; i < node.slots.size(); ++i) {
                bool present = false;
                for (const std::string& term : node.slots[i]) {
                    if (terms.Has(term)) {
                        present = true;
                        const auto& list = terms.Positions(term);
                        sets[i].insert(sets[i].end(), list.begin(), list.end());
                    }
                }
                if (node.slots[i].size() > 1) {
                    normalise(sets[i]);
                }
                allPresent = allPresent && present;
                if (!allPresent) {
                    break;
                }
                anyPositions = anyPositions || !sets[i].empty();
            }
            if (!allPresent) {
                return result;
            }
            if (node.slots.size() == 1 || !anyPositions) {
                result.matched = true;
                result.hits = std::move(sets[0]);
            } else {
                for (uint32_t start : sets[0]) {
                    bool whole = true;
                    for (size_t i = 1; i < sets.size() && whole; ++i) {
                        whole = std::binary_search(sets[i].begin(), sets[i].end(),
                                                   start + static_cast<uint32_t>(i));
                    }
                    if (whole) {
                        result.matched = true;
                        for (size_t i = 0; i < sets.size(); ++i) {
                            result.hits.push_back(start + static_cast<uint32_t>(i));
                        }
                    }
                }
            }
            if (result.matched) {
                normalise(result.hits);
                result.byWord[node.label] += static_cast<int>(result.hits.size());
            }
            return result;
        }
        default:
            break;
    }
    Eval left = evaluate(*node.children[0], terms, withHits);
    Eval right = evaluate(*node.children[1], terms, withHits);
    if (left.neutral && node.kind != RequestNode::kNot) {
        return right;
    }
    if (right.neutral) {
        return left;
    }
    switch (node.kind) {
        case RequestNode::kAnd:
            result.matched = left.matched && right.matched;
            break;
        case RequestNode::kOr:
            result.matched = left.matched || right.matched;
            break;
        case RequestNode::kNot:
            result.matched = left.matched && !right.matched;
            if (result.matched) {
                absorb(result, left);
            }
            return result;
        case RequestNode::kNear: {
            if (!left.matched || !right.matched) {
                return result;
            }
            const auto close = [&](uint32_t p, const std::vector<uint32_t>& others) {
                auto it = std::lower_bound(others.begin(), others.end(),
                                           p > static_cast<uint32_t>(node.distance)
                                               ? p - static_cast<uint32_t>(node.distance)
                                               : 0);
                return it != others.end() && *it <= p + static_cast<uint32_t>(node.distance);
            };
            // Each side keeps the hits that have a partner on the other side.
            for (const auto& [side, other] : {std::pair{&left, &right}, std::pair{&right, &left}}) {
                int kept = 0;
                for (uint32_t p : side->hits) {
                    if (close(p, other->hits)) {
                        result.hits.push_back(p);
                        ++kept;
                    }
                }
                if (side->byWord.size() == 1) {
                    result.byWord[side->byWord.begin()->first] += kept;
                } else {
                    for (const auto& [word, count] : side->byWord) {
                        result.byWord[word] += count;
                    }
                }
            }
            normalise(result.hits);
            result.matched = !result.hits.empty();
            if (!result.matched) {
                result.byWord.clear();
            }
            return result;
        }
        default:
            break;
    }
    if (left.matched) {
        absorb(result, left);
    }
    if (right.matched) {
        absorb(result, right);
    }
    return result;
}

void collectTerms(const Node& node, std::vector<std::string>& terms) {
    for (const auto& slot : node.slots) {
        terms.insert(terms.end(), slot.begin(), slot.end());
    }
    for (const auto& child : node.children) {
        collectTerms(*child, terms);
    }
}

// True when `node` or a node under it decides by word positions.
bool positional(const Node& node) {
    return (node.kind == RequestNode::kPhrase && node.slots.size() > 1) ||
           node.kind == RequestNode::kNear ||
           std::any_of(node.children.begin(), node.children.end(),
                       [](const auto& child) { return positional(*child); });
}

// True when the query of `node` finds more documents than the node matches.
bool approximate(const Node& node) {
    return (node.kind == RequestNode::kRange && node.rangeByRecord) ||
           std::any_of(node.children.begin(), node.children.end(),
                       [](const auto& child) { return approximate(*child); });
}

// True when the Xapian query of a near node holds only where the check holds too.
bool simpleNear(const Node& node) {
    const Node& a = *node.children[0];
    const Node& b = *node.children[1];
    return a.kind == RequestNode::kPhrase && b.kind == RequestNode::kPhrase &&
           a.slots.size() == 1 && b.slots.size() == 1 && a.weight == 0 && b.weight == 0;
}

// True when every document that the query of `node` finds passes the check of `node`: the
// query is as strict as the check or stricter. A phrase's query asks for its words at
// consecutive positions, a simple near's for the two words at most `distance` apart, which
// the check accepts too. The right of a "not" must find exactly what its check accepts; the
// check of a phrase or near accepts more (a document indexed without positions).
bool queryDecides(const Node& node) {
    switch (node.kind) {
        case RequestNode::kAll:
        case RequestNode::kPhrase:
            return true;
        case RequestNode::kRange:
            return !node.rangeByRecord;
        case RequestNode::kField:
            return queryDecides(*node.children[0]);
        case RequestNode::kAnd:
        case RequestNode::kOr:
            return queryDecides(*node.children[0]) && queryDecides(*node.children[1]);
        case RequestNode::kNot:
            return queryDecides(*node.children[0]) && queryDecides(*node.children[1]) &&
                   !positional(*node.children[1]);
        case RequestNode::kNear:
            return simpleNear(node);
        default:
            return false;
    }
}

Xapian::Query rangeQuery(const Node& node) {
    const RangeCondition& range = node.range;
    if (range.low > range.high) {
        return Xapian::Query::MatchNothing;
    }
    if (node.rangeByRecord || (range.low == LLONG_MIN && range.high == LLONG_MAX)) {
        return Xapian::Query::MatchAll;  // the exact check decides
    }
    const auto serialise = [](long long v) {
        return Xapian::sortable_serialise(static_cast<double>(v));
    };
    if (range.low == LLONG_MIN) {
        return Xapian::Query(Xapian::Query::OP_VALUE_LE, range.slot, serialise(range.high));
    }
    if (range.high == LLONG_MAX) {
        return Xapian::Query(Xapian::Query::OP_VALUE_GE, range.slot, serialise(range.low));
    }
    return Xapian::Query(Xapian::Query::OP_VALUE_RANGE, range.slot, serialise(range.low),
                         serialise(range.high));
}

// What weighs beside the query that finds: words weighed by their English stem's forms
// (Node::rankForms), gathered where a document's holding them speaks for it (not under "not").
struct RankParts {
    std::vector<Xapian::Query> queries;
    bool positive = true;
};

// `nearSide`: the query is a side of a near, whose Xapian query takes words and "or"s of words
// only.
std::optional<Xapian::Query> build(const Node& node, RankParts& ranks, bool nearSide = false) {
    switch (node.kind) {
        case RequestNode::kAll:
            return Xapian::Query::MatchAll;
        case RequestNode::kField:
            return build(*node.children[0], ranks, nearSide);
        case RequestNode::kRange:
            return rangeQuery(node);
        case RequestNode::kPhrase: {
            if (node.empty) {
                return std::nullopt;
            }
            std::vector<Xapian::Query> parts;
            for (const auto& slot : node.slots) {
                if (slot.empty()) {
                    return Xapian::Query::MatchNothing;
                }
                // Every form of one request word weighs as that one word: as often as its forms
                // occur together, as rare as the documents that hold any of them. A phrase's or
                // near's word positions take an "or" of the forms.
                const bool alone = node.slots.size() == 1 && !nearSide;
                parts.push_back(slot.size() == 1 ? Xapian::Query(slot[0])
                                                 : Xapian::Query(alone ? Xapian::Query::OP_SYNONYM
                                                                       : Xapian::Query::OP_OR,
                                                                 slot.begin(), slot.end()));
            }
            Xapian::Query q =
                parts.size() == 1
                    ? parts[0]
                    : Xapian::Query(Xapian::Query::OP_PHRASE, parts.begin(), parts.end(),
                                    static_cast<Xapian::termcount>(parts.size()));
            if (!node.rankForms.empty() && !nearSide && !node.unweighed) {
                // The found forms still find; the stem's forms weigh, also in a document found
                // by other words of the request.
                if (ranks.positive) {
                    Xapian::Query rank(Xapian::Query::OP_SYNONYM, node.rankForms.begin(),
                                       node.rankForms.end());
                    ranks.queries.push_back(
                        node.weight > 0
                            ? Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, rank, node.weight)
                            : rank);
                }
                return Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, q, 0.0);
            }
            if (node.weight > 0) {
                q = Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, q, node.weight);
            } else if (node.unweighed) {
                q = Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, q, 0.0);
            }
            return q;
        }
        default:
            break;
    }
    const bool near = node.kind == RequestNode::kNear && simpleNear(node);
    std::optional<Xapian::Query> left = build(*node.children[0], ranks, near);
    const bool positive = ranks.positive;
    ranks.positive = positive && node.kind != RequestNode::kNot;
    std::optional<Xapian::Query> right = build(*node.children[1], ranks, near);
    ranks.positive = positive;
    if (!right) {
        return left;
    }
    if (!left) {
        return node.kind == RequestNode::kNot ? std::nullopt : right;
    }
    switch (node.kind) {
        case RequestNode::kAnd:
            return Xapian::Query(Xapian::Query::OP_AND, *left, *right);
        case RequestNode::kOr:
            return Xapian::Query(Xapian::Query::OP_OR, *left, *right);
        case RequestNode::kNot:
            if (approximate(*node.children[1])) {
                return left;  // the exact check takes out what the right side holds
            }
            return Xapian::Query(Xapian::Query::OP_AND_NOT, *left, *right);
        default: {
            if (simpleNear(node)) {
                const Xapian::Query both[] = {*left, *right};
                return Xapian::Query(Xapian::Query::OP_NEAR, both, both + 2,
                                     static_cast<Xapian::termcount>(node.distance + 1));
            }
            return Xapian::Query(Xapian::Query::OP_AND, *left, *right);
        }
    }
}

// True when some word under `node` weighs.
bool anyWeighed(const Node& node) {
    return (node.kind == RequestNode::kPhrase && !node.empty && !node.unweighed) ||
           std::any_of(node.children.begin(), node.children.end(),
                       [](const auto& child) { return anyWeighed(*child); });
}

// Lets every word under `node` weigh again.
void weighAll(Node& node) {
    node.unweighed = false;
    for (const auto& child : node.children) {
        weighAll(*child);
    }
}

// Sorts `words` and drops repeats.
void distinct(std::vector<std::string>& words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
}

class Compiler {
public:
    Compiler(const Xapian::Database& db, const EngineSettings& settings,
             const MatchOptions& options, std::vector<std::string>& notes,
             const RequestWorkLimits& limits)
        : db_(db),
          settings_(settings),
          options_(options),
          notes_(notes),
          breaker_(settings.breaker),
          limits_(limits) {}

    // A request of one word ranks by the forms it finds: every document found holds one of
    // them, and weighing by its English stem's forms costs another walk of the index words and
    // a second query for an order that differs by counts alone.
    std::unique_ptr<Node> CompileRequest(const RequestNode& root) {
        const RequestNode* word = &root;
        while (word->kind == RequestNode::kField) {
            word = word->children[0].get();
        }
        rankByStem_ = !(word->kind == RequestNode::kPhrase && word->words.size() == 1);
        return Compile(root, std::string());
    }

    std::unique_ptr<Node> Compile(const RequestNode& in, const std::string& prefix) {
        auto node = std::make_unique<Node>();
        node->kind = in.kind;
        node->distance = in.distance;
        if (in.kind == RequestNode::kRange) {
            node->range = in.range;
            // Indexes made before the values were stored are read document by document.
            node->rangeByRecord = db_.get_value_freq(in.range.slot) < db_.get_doccount();
            return node;
        }
        if (in.kind == RequestNode::kField) {
            node->children.push_back(Compile(*in.children[0], fieldPrefix(in.field)));
            return node;
        }
        nearDepth_ += in.kind == RequestNode::kNear ? 1 : 0;
        for (const auto& child : in.children) {
            node->children.push_back(Compile(*child, prefix));
        }
        nearDepth_ -= in.kind == RequestNode::kNear ? 1 : 0;
        if (in.kind != RequestNode::kPhrase) {
            return node;
        }
        std::vector<std::string> rankForms;
        for (const RequestWord& word : in.words) {
            node->label += (node->label.empty() ? "" : " ") + word.text;
            if (word.weight > 0) {
                node->weight = word.weight;
            }
            AddWord(word, prefix, node->slots, rankForms);
        }
        if (node->slots.size() == 1 && nearDepth_ == 0) {
            node->rankForms = std::move(rankForms);
        }
        node->empty = node->slots.empty();
        if (nearDepth_ > 0 || node->slots.size() > 1) {
            SpendPositional(*node, in.words.empty() ? 1 : in.words.front().position);
        }
        node->unweighed = options_.naturalLanguage && in.words.size() == 1 && node->weight == 0 &&
                          settings_.breaker.noiseWords.empty() &&
                          isEnglishFunctionWord(foldText(in.words[0].text));
        return node;
    }

private:
    // Adds a slot of index words for each word `word` breaks into; `rankForms` gets those of the
    // last slot's English stem when they are more than the slot's own.
    void AddWord(const RequestWord& word, const std::string& prefix,
                 std::vector<std::vector<std::string>>& slots,
                 std::vector<std::string>& rankForms) {
        for (const WordSlot& slot : wordSlots(word, settings_, breaker_, options_)) {
            std::vector<std::string> alts;
            if (!slot.word.empty()) {
                alts.push_back(prefix + slot.word);
            }
            for (const std::string& other : slot.others) {
                if (db_.term_exists(prefix + other)) {
                    alts.push_back(prefix + other);
                }
            }
            for (const WordTest& test : slot.tests) {
                distinct(alts);
                Scan(prefix, test.start, alts, test.accept, word.position);
            }
            distinct(alts);
            Spend(alts, word.position);
            rankForms.clear();
            if (rankByStem_ && !slot.rankStem.empty()) {
                std::vector<std::string> more;
                Scan(
                    prefix, slot.rankStart, more,
                    [&](const std::string& body) {
                        return settings_.stemmer.RankingStem(body) == slot.rankStem &&
                               !std::binary_search(alts.begin(), alts.end(), prefix + body);
                    },
                    word.position);
                if (!more.empty()) {
                    spent_ += more.size();
                    more.insert(more.end(), alts.begin(), alts.end());
                    distinct(more);
                    rankForms = std::move(more);
                }
            }
            slots.push_back(std::move(alts));
        }
    }

    // Adds index words (under `prefix`, starting with `literal`) that `accept` takes.
    // `out` is sorted and distinct when called; the words it adds are new to it. Throws
    // RequestTooBroad as soon as `out` holds more index words than the request has left, and
    // WorkStopped when the limits' stop asks for it.
    template <typename Accept>
    void Scan(const std::string& prefix, const std::string& literal, std::vector<std::string>& out,
              Accept accept, size_t position) {
        const size_t known = out.size();
        const std::string start = prefix + literal;
        const size_t limit = static_cast<size_t>(std::max(1, settings_.options.maxWordsToRetrieve));
        size_t added = 0;
        const Xapian::TermIterator end = db_.allterms_end(start);
        for (auto it = db_.allterms_begin(start); it != end; ++it) {
            std::string term = *it;
            // Prefixed terms (one per document, at least) are passed over a letter at a time.
            while (prefix.empty() && isPrefixedTerm(term) && it != end) {
                it.skip_to(std::string(1, static_cast<char>(term[0] + 1)));
                term = it != end ? *it : std::string();
            }
            if (it == end) {
                break;
            }
            if (limits_.stop && limits_.stop()) {
                throw WorkStopped();
            }
            const std::string body = term.substr(prefix.size());
            if (accept(body)) {
                if (!std::binary_search(out.begin(), out.begin() + known, term)) {
                    out.push_back(term);
                    Check(out, position);
                }
                if (++added >= limit) {
                    Note("A word of the request stands for more than " + std::to_string(limit) +
                         " index words; the rest were left out");
                    break;
                }
            }
        }
    }

    // Throws RequestTooBroad when the index words of a slot are more than the request has left.
    void Check(const std::vector<std::string>& alternatives, size_t position) const {
        if (alternatives.size() > limits_.indexWords - spent_) {
            throw RequestTooBroad(position, limits_.indexWords, false);
        }
    }
    // Counts the index words of one slot against the request's limit.
    void Spend(const std::vector<std::string>& alternatives, size_t position) {
        Check(alternatives, position);
        spent_ += alternatives.size();
    }
    // Counts the index words of a phrase or near operand, whose positions are read, against the
    // limit of those.
    void SpendPositional(const Node& node, size_t position) {
        for (const auto& slot : node.slots) {
            if (slot.size() > limits_.positional - positionalSpent_) {
                throw RequestTooBroad(position, limits_.positional, true);
            }
            positionalSpent_ += slot.size();
        }
    }

    void Note(const std::string& text) {
        if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) {
            notes_.push_back(text);
        }
    }

    const Xapian::Database& db_;
    const EngineSettings& settings_;
    MatchOptions options_;
    std::vector<std::string>& notes_;
    WordBreaker breaker_;
    const RequestWorkLimits& limits_;
    size_t spent_ = 0;            // index words of the slots made so far
    size_t positionalSpent_ = 0;  // of those, in phrases and near operands
    int nearDepth_ = 0;           // near operators around the node being made
    bool rankByStem_ = true;      // words weigh by their English stem's forms (Node::rankForms)
};

}  // namespace

RequestMatcher::RequestMatcher(const RequestNode& root, const Xapian::Database& db,
                               const EngineSettings& settings, const MatchOptions& options,
                               std::vector<std::string>& notes, const RequestWorkLimits& limits)
    : db_(db) {
    Compiler compiler(db, settings, options, notes, limits);
    root_ = compiler.CompileRequest(root);
    if (!anyWeighed(*root_)) {
        weighAll(*root_);  // a request of common words alone is ranked by them
    }
    RankParts ranks;
    if (std::optional<Xapian::Query> q = build(*root_, ranks)) {
        query_ = ranks.queries.empty()
                     ? *q
                     : Xapian::Query(Xapian::Query::OP_AND_MAYBE, *q,
                                     Xapian::Query(Xapian::Query::OP_OR, ranks.queries.begin(),
                                                   ranks.queries.end()));
    }
    positional_ = positional(*root_);
    queryDecides_ = queryDecides(*root_);
    collectTerms(*root_, terms_);
    std::sort(terms_.begin(), terms_.end());
    terms_.erase(std::unique(terms_.begin(), terms_.end()), terms_.end());
}

RequestMatcher::~RequestMatcher() = default;

// BM25 with k1 = 2 (a word's weight grows further with its count in a document than with
// Xapian's default of 1) and b = 0.75 (long documents weigh a word less than with its 0.5);
// chosen on a judged collection (docs/ranking.md), k2 = 0, k3 = 1 and min_normlen = 0.5 as
// Xapian's defaults.
Xapian::BM25Weight rankingWeight() {
    return Xapian::BM25Weight(2.0, 0, 1, 0.75, 0.5);
}

bool RequestMatcher::Searchable() const {
    return !query_.empty();
}

void RequestMatcher::Prepare(std::vector<Xapian::docid> dids, const std::function<bool()>& stop) {
    std::sort(dids.begin(), dids.end());
    holders_.byTerm.clear();
    for (const std::string& term : terms_) {
        if (stop && stop()) {
            holders_.prepared.clear();
            throw WorkStopped();
        }
        std::vector<Xapian::docid> holders;
        Xapian::PostingIterator post = db_.postlist_begin(term);
        const Xapian::PostingIterator end = db_.postlist_end(term);
        for (const Xapian::docid did : dids) {
            post.skip_to(did);
            if (post == end) {
                break;
            }
            if (*post == did) {
                holders.push_back(did);
            }
        }
        if (!holders.empty()) {
            holders_.byTerm.emplace(term, std::move(holders));
        }
    }
    holders_.prepared = std::move(dids);
}

bool RequestMatcher::NeedsPositions() const {
    return positional_;
}

DocMatch RequestMatcher::Match(Xapian::docid did, bool withHits) const {
    DocTerms terms(db_, did, holders_);
    Eval eval = evaluate(*root_, terms, withHits || positional_);
    DocMatch match;
    match.matched = eval.matched;
    match.hits = std::move(eval.hits);
    match.hitsByWord = std::move(eval.byWord);
    return match;
}

}  // namespace tvxengine::detail
