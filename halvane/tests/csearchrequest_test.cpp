/*
 * Pins the exact text that CSearchRequest builds for a search server and what it keeps from the
 * server's answer. The first three tests compare escaped values, form fields and whole query URLs
 * as plain strings, with no reader and no network. The last test sends real requests to a local
 * HTTP server and checks the target that arrived, the return value and the stored reply.
 */
#include "halvane/csearchrequest.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "halvane/chttpreadermfc.h"
#include "testsupport/localhttpserver.h"

using xml::DIndexLibraryItem;

namespace {

DIndexLibraryItem serverItem(std::u16string url, std::u16string path, std::u16string form = u"") {
    DIndexLibraryItem item;
    item.name = u"Docs";
    item.serverUrl = std::move(url);
    item.serverPath = std::move(path);
    // Reads the item's fields because the url and path parameters have already been moved from.
    item.indexPath = item.serverUrl + u"?index=" + item.serverPath;
    item.searchForm = std::move(form);
    return item;
}

// Escaping works on bytes: ASCII letters and digits stay, and the other bytes tested become a
// percent sign and two lowercase hex digits. The two UTF-8 bytes C3 A9 therefore give %c3%a9, and
// even - . _ ~ are escaped.
TEST(CSearchRequestTest, UrlEscape) {
    struct Case {
        // Holds a std::string, not a char pointer, so that the case built with an explicit length
        // of 2 keeps its leading NUL byte.
        std::string value;
        const char* escaped;
    } cases[] = {
        {"apple pie", "apple%20pie"},         {"AZaz09", "AZaz09"},
        {"a+b=c&d", "a%2bb%3dc%26d"},         {"line\nbreak", "line%0abreak"},
        {"caf\xC3\xA9", "caf%c3%a9"},         {"-._~*", "%2d%2e%5f%7e%2a"},
        {std::string("\0\xFF", 2), "%00%ff"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSearchRequest::urlEscape(c.value), c.escaped) << c.value;
}

// A value made only of whitespace adds nothing, not even the name, but spaces around other text
// are kept: " x " becomes %20x%20.
TEST(CSearchRequestTest, AddFormFieldLeavesOutBlankValues) {
    std::string url = "http://s/q?cmd=search";
    CSearchRequest::addFormField(url, "empty", "");
    CSearchRequest::addFormField(url, "blank", " \t\r\n\f");
    CSearchRequest::addFormField(url, "Name", " x ");
    EXPECT_EQ(url, "http://s/q?cmd=search&Name=%20x%20");
}

// The expected strings fix the order of the fields as well as their values. Blank fields drop out,
// the flags are written as unpadded hex (0 gives 0x0), and the server URL is converted to UTF-8
// without escaping.
TEST(CSearchRequestTest, BuildQuery) {
    struct Case {
        const char* name;
        DIndexLibraryItem item;
        std::string request;
        uint32_t flags;
        int32_t fuzziness;
        std::string conditions;
        std::string expected;
    } cases[] = {
        {"halvane's search", serverItem(u"http://srv/search", u"idx"), "apple pie", 0x48904, 0, "",
         "http://srv/search?cmd=search&index=idx&returnXml=Yes&request=apple%20pie"
         "&searchFlags=0x48904"},
        {"search form and blank request", serverItem(u"http://srv/s", u"my docs", u"form 1"), "  ",
         0x48904, 0, "",
         "http://srv/s?cmd=search&SearchForm=form%201&index=my%20docs&returnXml=Yes"
         "&searchFlags=0x48904"},
        {"fuzzy flag and conditions", serverItem(u"http://srv/s", u" "), "x", 0x49, 3, "a b",
         "http://srv/s?cmd=search&returnXml=Yes&request=x&fileConditions=a%20b"
         "&booleanConditions=a%20b&fuzzy=Yes&fuzziness=3&searchFlags=0x49"},
        {"local index", DIndexLibraryItem{u"Local", u"/idx", u"", u"", u""}, "x", 0, 0, "",
         "?cmd=search&returnXml=Yes&request=x&searchFlags=0x0"},
        {"server URL taken as it is", serverItem(u"http://srv/a b?x=\u00e9", u"i"), "", 0, 0, "",
         "http://srv/a b?x=\xC3\xA9?cmd=search&index=i&returnXml=Yes&searchFlags=0x0"},
    };
    for (const Case& c : cases) {
        CSearchRequest request(nullptr);
        request.setItem(c.item);
        request.setRequest(c.request);
        request.setSearchFlags(c.flags);
        request.setFuzziness(c.fuzziness);
        request.setFileConditions(c.conditions);
        request.setBooleanConditions(c.conditions);
        // Starts with old text to prove that buildQuery replaces the string instead of appending
        // to it.
        std::string url = "old";
        request.buildQuery(url);
        EXPECT_EQ(url, c.expected) << c.name;
    }
}

TEST(CSearchRequestTest, SendKeepsTheReplyWhateverTheOutcome) {
    // Keeps a proxy configured in the environment from taking the loopback requests; the 1
    // overwrites an existing value.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    LocalHttpServer server;
    std::mutex mutex;
    std::string target;
    server.server().Get("/search", [&](const httplib::Request& request, httplib::Response& r) {
        // The handler runs on a server thread while the test body reads target, so both sides take
        // the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        target = request.target;
        r.set_content("<results/>", "text/xml");
    });
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<html>gone</html>", "text/html");
    });
    ASSERT_TRUE(server.start());

    const std::string port = std::to_string(server.port());
    // Decimal digits are ASCII, so copying them one by one into UTF-16 units is exact.
    const std::u16string base = u"http://127.0.0.1:" + std::u16string(port.begin(), port.end());
    CSearchRequest request(CHttpReaderMFC::Create());
    request.setItem(serverItem(base + u"/search", u"idx"));
    request.setRequest("caf\xC3\xA9");
    request.setSearchFlags(CSearchRequest::kHalvaneSearchFlags);
    EXPECT_EQ(request.send(), 0);
    EXPECT_EQ(request.reply(), "<results/>");
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(target,
                  "/search?cmd=search&index=idx&returnXml=Yes&request=caf%c3%a9"
                  "&searchFlags=0x48904");
    }

    // An HTTP error makes send return -1, yet the body and the 404 status stay readable.
    CSearchRequest missing(CHttpReaderMFC::Create());
    missing.setItem(serverItem(base + u"/missing", u"idx"));
    EXPECT_EQ(missing.send(), -1);
    EXPECT_EQ(missing.reply(), "<html>gone</html>");
    EXPECT_EQ(missing.reader()->ErrorCode(), 404);

    // With no reader, send fails with -1 and leaves the reply empty.
    CSearchRequest withoutReader(nullptr);
    withoutReader.setItem(serverItem(u"http://127.0.0.1:1/x", u"i"));
    EXPECT_EQ(withoutReader.send(), -1);
    EXPECT_EQ(withoutReader.reply(), "");
}

}  // namespace
