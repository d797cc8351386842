// The path of a request target, split into percent-decoded segments and checked so that it
// cannot name anything outside the folder it is served from.
//
//   "/docs/a%20b.html?q=1"  => segments {"docs", "a b.html"}, query "q=1"
//   "/docs/"                => segments {"docs"}, trailing slash
//   "/"                     => no segments, trailing slash
//   "/a/../b", "/%2e%2e/b"  => Forbidden (a "." or ".." segment, plain or encoded)
//   "/a%2fb", "/a\\b"       => Forbidden (a separator hidden in a segment, or a backslash)
//   "/a%00b", "//etc/pwd"   => Forbidden (NUL byte; empty segment, as an absolute path has)
//   "http://h/a", "a", "/%zz" => BadRequest (not an absolute path; broken escape)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plxprot {

class RequestPath {
public:
    enum class Verdict { Ok, BadRequest, Forbidden };

    // Splits and checks the request target as it came on the request line.
    static RequestPath parse(std::string_view target);

    Verdict verdict() const { return verdict_; }
    // Decoded segments; never empty strings, ".", "..", or containing '/', '\\' or NUL.
    const std::vector<std::string>& segments() const { return segments_; }
    // True when the path ends with '/' (a folder URL).
    bool trailingSlash() const { return trailingSlash_; }
    // The path as it came, still encoded, without the query.
    const std::string& rawPath() const { return rawPath_; }
    // The text after the first '?', still encoded; empty when there is none.
    const std::string& query() const { return query_; }
    bool hasQuery() const { return hasQuery_; }

    // "/" followed by the segments from `first` on, joined by '/', decoded ("" when none).
    std::string joinedFrom(size_t first) const;

private:
    Verdict verdict_ = Verdict::BadRequest;
    std::vector<std::string> segments_;
    bool trailingSlash_ = false;
    std::string rawPath_;
    std::string query_;
    bool hasQuery_ = false;
};

}  // namespace plxprot
