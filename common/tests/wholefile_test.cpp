#include "common/wholefile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/paths.h"
#include "common/temporaryfiles.h"
#include "platform/codepage.h"

using namespace common;

namespace {

class FileFunctionsTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wholefile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const char* saved = getenv("TMPDIR");
        hadTmpdir_ = saved != nullptr;
        savedTmpdir_ = saved ? saved : "";
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmpdir_)
            setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        platform::setCodePage("");
        std::filesystem::remove_all(folder_);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string readFile(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder_;
    bool hadTmpdir_ = false;
    std::string savedTmpdir_;
};

TEST_F(FileFunctionsTest, WriteAndReadWholeFile) {
    EXPECT_EQ(writeWholeFile("first", path("f.txt"), false), 0);
    EXPECT_EQ(writeWholeFile(" second", path("f.txt"), true), 0);
    EXPECT_EQ(readFile("f.txt"), "first second");
    EXPECT_EQ(writeWholeFile("new", path("f.txt"), false), 0);
    EXPECT_EQ(readFile("f.txt"), "new");
    EXPECT_EQ(writeWholeFile("x", path("missing/f.txt"), false), -1);

    DString text("old content");
    EXPECT_EQ(readWholeFile(text, path("f.txt")), 0);
    EXPECT_EQ(text, "new");

    const std::string binary = std::string("a\0b\xff", 4) + std::string(3000, 'z');
    EXPECT_EQ(writeWholeFile(binary, path("b.bin"), false), 0);
    EXPECT_EQ(readWholeFile(text, path("b.bin")), 0);
    EXPECT_EQ(text.view(), binary);
    EXPECT_EQ(readWholeFile(text, path("b.bin"), 3), 0);
    EXPECT_EQ(text.view(), std::string_view("a\0b", 3));
    EXPECT_EQ(readWholeFile(text, path("b.bin"), 0), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(readWholeFile(text, path("b.bin"), 99999), 0);
    EXPECT_EQ(text.length(), 3004u);

    text.assign("stale");
    EXPECT_EQ(readWholeFile(text, path("none.txt")), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(readWholeFile(text, folder_), -1);
    EXPECT_EQ(text, "");
}

TEST_F(FileFunctionsTest, WriteWholeFileFailsOnShortWrite) {
    EXPECT_EQ(writeWholeFile("data", "/dev/full", true), -1);
}

TEST_F(FileFunctionsTest, CodePageName) {
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    EXPECT_EQ(writeWholeFileCodePageName("text", path("caf\xe9.txt"), false), 0);
    EXPECT_EQ(readFile("caf\xc3\xa9.txt"), "text");
}

TEST_F(FileFunctionsTest, TemporaryPaths) {
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Tolvenix_ErrorPage.html", folder_ + "/Tolvenix_ErrorPage.html"},
        {"", folder_ + "/TempFile.tmp"},
        {"/x.txt", folder_ + "/x.txt"},
        {"\\x.txt", folder_ + "\\x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(temporaryPath(c.name), c.expected) << c.name;

    // The hexadecimal time field is padded with spaces to four characters.
    EXPECT_EQ(uniqueTemporaryPath("Tolvenix_ErrorPage", 0x000101a2, 0xbeef),
              folder_ + "/Tolvenix_ErrorPage_ 1a2beef.TMP");
    EXPECT_EQ(uniqueTemporaryPath("Base", 0xabcdef12, 0), folder_ + "/Base_ef120.TMP");
    const std::string unique = uniqueTemporaryPath("Tolvenix_ErrorPage");
    EXPECT_EQ(unique.rfind(folder_ + "/Tolvenix_ErrorPage_", 0), 0u) << unique;
    EXPECT_EQ(pathExtension(unique), "TMP");
    // The error page's fallback name.
    DString page(unique);
    replaceExtension(page, ".html");
    EXPECT_EQ(pathExtension(page.view()), "html");

    DString folder;
    temporaryFolder(folder, "");
    EXPECT_EQ(folder, folder_);
    temporaryFolder(folder, " \t");
    EXPECT_EQ(folder, folder_);
    temporaryFolder(folder, "Tolvenix_plexor.log");
    EXPECT_EQ(folder, folder_ + "/Tolvenix_plexor.log");

    // A folder ending with a separator gets none added.
    setenv("TMPDIR", (folder_ + "/").c_str(), 1);
    EXPECT_EQ(temporaryPath("a"), folder_ + "/a");
}

TEST_F(FileFunctionsTest, UnavailableTemporaryFolderFallsBackToRoot) {
    setenv("TMPDIR", path("does-not-exist").c_str(), 1);
    EXPECT_EQ(temporaryPath("Tolvenix_ErrorPage.html"), "/Tolvenix_ErrorPage.html");
    DString folder;
    temporaryFolder(folder, "Tolvenix_plexor.log");
    EXPECT_EQ(folder, "/Tolvenix_plexor.log");
}

}  // namespace
