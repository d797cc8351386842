// Reads arbitrary bytes the way the local server reads a connection: finds the end of the head,
// parses the request line and fields, works out the body's framing, and judges the target and
// a Range field. Checks the promises each step makes to the next.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratchfolder.h"
#include "plxprot/byterange.h"
#include "plxprot/httpmessage.h"
#include "plxprot/requesthead.h"
#include "plxprot/requestpath.h"

using fuzz::check;
using plxprot::BodyFraming;
using plxprot::ByteRange;
using plxprot::RequestPath;

namespace {

void checkPath(std::string_view target) {
    const RequestPath path = RequestPath::parse(target);
    if (path.verdict() != RequestPath::Verdict::Ok)
        return;
    for (const std::string& segment : path.segments()) {
        check(!segment.empty() && segment != "." && segment != "..");
        check(segment.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
    }
    check(path.rawPath().size() <= target.size() && path.query().size() <= target.size());
    const std::string joined = path.joinedFrom(0);
    check(path.segments().empty() ? joined.empty() || joined == "/" : joined[0] == '/');
}

void checkRange(std::string_view header, uint64_t fileSize) {
    const ByteRange range = ByteRange::parse(header, fileSize);
    if (range.kind() == ByteRange::Kind::Partial)
        check(range.first() <= range.last() && range.last() < fileSize);
    if (header.empty())
        check(range.kind() == ByteRange::Kind::Whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t emptyLine = 0;
    const size_t end = plxprot::findHeaderBlockEnd(text, 0, emptyLine);
    if (end != std::string_view::npos)
        check(end + emptyLine <= size && (emptyLine == 1 || emptyLine == 2));
    plxprot::HttpRequest request;
    const std::string_view head = end == std::string_view::npos ? text : text.substr(0, end);
    const int refused = plxprot::parseRequestHead(head, request);
    check(refused == 0 || refused == 400 || refused == 505);
    // The Range header is judged against a few file sizes whatever became of the head.
    for (const uint64_t fileSize : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, ~uint64_t{0}})
        checkRange(text.substr(0, 64), fileSize);
    checkPath(text.substr(0, 256));
    if (refused != 0)
        return 0;
    check(plxprot::isHttpToken(request.method));
    for (const auto& [name, value] : request.headers) {
        check(plxprot::isHttpToken(name));
        check(value.find_first_of("\r\n") == std::string::npos);
    }
    const BodyFraming framing = plxprot::bodyFramingOf(request);
    check(framing.error == 0 || framing.error == 400 || framing.error == 501);
    if (framing.kind == BodyFraming::Kind::Length)
        check(framing.length < 1'000'000'000'000'000'000ull);
    plxprot::wantsClose(request);
    checkPath(request.target);
    for (const uint64_t fileSize : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, ~uint64_t{0}})
        checkRange(request.header("Range"), fileSize);
    return 0;
}
