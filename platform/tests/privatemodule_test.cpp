// Finding private modules beside the program, beside a library, and in an installation.
#include "platform/privatemodule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sharedlibrary.h"
#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;

// Started with kProbeVariable set, this test program is the probe that the installation
// tests copy into a prefix: it prints what findPrivateModule finds for the variable's value
// and ends before any test runs.
constexpr const char* kProbeVariable = "TOLVENIX_PRIVATE_MODULE_PROBE";
[[maybe_unused]] const bool probeRun = [] {
    const char* name = std::getenv(kProbeVariable);
    if (name == nullptr) {
        return false;
    }
    std::fputs(platform::findPrivateModule(name).c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(0);
}();

fs::path thisProgram() {
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ADD_FAILURE() << "/proc/self/exe cannot be read";
        return fs::path();
    }
    return fs::path(std::string(self, static_cast<size_t>(length)));
}

TEST(PrivateModuleTest, AModuleBesideTheProgramIsFoundThere) {
    const fs::path program = thisProgram();
    EXPECT_EQ(platform::findPrivateModule(program.filename().string()), program.string());
    static int inThisProgram = 0;
    EXPECT_EQ(platform::findPrivateModule(program.filename().string(), &inThisProgram),
              program.string());
}

TEST(PrivateModuleTest, ALibraryFindsTheModulesBesideItself) {
    platform::SharedLibrary math;
    std::string error;
    ASSERT_TRUE(math.Open("libm.so.6", error)) << error;
    const void* cosine = math.Symbol("cos", error);
    ASSERT_NE(cosine, nullptr) << error;
    const std::string found = platform::findPrivateModule("libm.so.6", cosine);
    EXPECT_EQ(found, platform::folderOfLoadedModule(cosine) + "/libm.so.6");
    // Without the caller's address the library's folder is not looked in.
    EXPECT_EQ(platform::findPrivateModule("libm.so.6"), "");
}

TEST(PrivateModuleTest, NamesThatCannotBeAModuleFindNothing) {
    static int inThisProgram = 0;
    for (const std::string name : {"libno-such-module.so", "", "tests/x.so", "/usr/lib", "."}) {
        EXPECT_EQ(platform::findPrivateModule(name), "") << "'" << name << "'";
        EXPECT_EQ(platform::findPrivateModule(name, &inThisProgram), "") << "'" << name << "'";
    }
}

// A copy of this program in <prefix>/bin, asked for a module as an installed program would be.
class InstalledLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = prefix_ / "bin";
        fs::create_directories(bin_);
        std::error_code failure;
        fs::copy_file(thisProgram(), bin_ / "probe", failure);
        ASSERT_FALSE(failure) << "cannot copy the test program: " << failure.message();
        installed_ = platform::privateModuleFolder(bin_.string());
    }

    // What the program at `program` finds for `name`.
    std::string probe(const fs::path& program, const std::string& name) {
        const testsupport::ProgramResult result =
            testsupport::runProgram(program.string(), {.environment = {{kProbeVariable, name}}});
        EXPECT_TRUE(result.started && result.exitCode == 0)
            << program << " exit " << result.exitCode << ": " << result.errors;
        return result.output;
    }

    testsupport::TempFolder prefix_{"tolvenix-privatemodule"};
    fs::path bin_;
    std::string installed_;
};

TEST_F(InstalledLayoutTest, TheInstalledFolderIsBelowTheLibraryFolderOfTheProgramsPrefix) {
    EXPECT_EQ(installed_.rfind(bin_.string() + "/../", 0), 0u) << installed_;
    EXPECT_TRUE(installed_.ends_with("/tolvenix")) << installed_;
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so"), "");
    ASSERT_TRUE(testsupport::writeFile(fs::path(installed_) / "libpart.so", "module"));
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so"), installed_ + "/libpart.so");
}

TEST_F(InstalledLayoutTest, AModuleBesideTheProgramComesFirst) {
    ASSERT_TRUE(testsupport::writeFile(fs::path(installed_) / "libpart.so", "installed"));
    ASSERT_TRUE(testsupport::writeFile(bin_ / "libpart.so", "beside"));
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so"), (bin_ / "libpart.so").string());
}

TEST_F(InstalledLayoutTest, AFolderOfTheModulesNameBesideTheProgramIsPassedOver) {
    ASSERT_TRUE(testsupport::writeFile(fs::path(installed_) / "libpart.so", "installed"));
    fs::create_directories(bin_ / "libpart.so");
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so"), installed_ + "/libpart.so");
}

TEST_F(InstalledLayoutTest, AProgramStartedThroughASymbolicLinkLooksFromItsOwnFolder) {
    ASSERT_TRUE(testsupport::writeFile(fs::path(installed_) / "libpart.so", "installed"));
    fs::create_directories(prefix_ / "elsewhere");
    fs::create_symlink(bin_ / "probe", prefix_ / "elsewhere" / "probe");
    EXPECT_EQ(probe(prefix_ / "elsewhere" / "probe", "libpart.so"), installed_ + "/libpart.so");
}

}  // namespace
