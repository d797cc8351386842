// The words of one or more indexes, in byte order, walked forwards and backwards.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <xapian.h>

namespace tvxengine::detail {

// Plain index words only: the index's own prefixed terms (upper-case first letter, see
// termprefixes.h) and the empty term are passed over everywhere. A read error is kept (TakeError)
// and ends the walk that met it with what it had gathered.
class IndexVocabulary {
public:
    // Opens every index folder of `folders` as one vocabulary. False, with one text per folder
    // that cannot be read in `errors`, when any of them fails; then nothing is open.
    bool Open(const std::vector<std::string>& folders, std::vector<std::string>& errors);

    // Up to `count` words that sort before `word`, ascending: the last ones before it.
    //   words "ant bee cat", WordsBefore("cat", 5) => ant bee;  WordsBefore("bz", 1) => bee
    std::vector<std::string> WordsBefore(const std::string& word, size_t count);
    // Up to `count` words from `word` on (itself included when held), ascending.
    std::vector<std::string> WordsFrom(const std::string& word, size_t count);
    // Adds to `out` the words beginning with `start` that `accept` takes, ascending, stopping
    // once `limit` were added.
    void Scan(const std::string& start, size_t limit,
              const std::function<bool(const std::string&)>& accept, std::vector<std::string>& out);
    // Documents that hold `word` in all the indexes.
    int Documents(const std::string& word);

    // The first read error since the last call, or "".
    std::string TakeError();

private:
    // The first term (prefixed or not) at or after `term`.
    std::optional<std::string> TermFrom(const std::string& term);
    // The last term (prefixed or not) before `bound`.
    std::optional<std::string> TermBefore(const std::string& bound);
    // Calls `visit` with each word from `from` on, in order, until it returns false. Throws
    // Xapian's errors.
    void Walk(const std::string& from, const std::function<bool(const std::string&)>& visit);
    void Failed(const Xapian::Error& error);

    Xapian::Database db_;
    std::string error_;
};

}  // namespace tvxengine::detail
