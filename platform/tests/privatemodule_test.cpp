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
// and ends before any test runs. With kProbeLibraryVariable set too, it asks as the library
// of that path would (loaded first, one of its functions as the caller's address).
constexpr const char* kProbeVariable = "TOLVENIX_PRIVATE_MODULE_PROBE";
constexpr const char* kProbeLibraryVariable = "TOLVENIX_PRIVATE_MODULE_PROBE_LIBRARY";
constexpr const char* kProbeLibrarySymbol = "zlibVersion";
[[maybe_unused]] const bool probeRun = [] {
    const char* name = std::getenv(kProbeVariable);
    if (name == nullptr) {
        return false;
    }
    std::string found;
    if (const char* library = std::getenv(kProbeLibraryVariable)) {
        platform::SharedLibrary loaded;
        std::string error;
        const void* address =
            loaded.Open(library, error) ? loaded.Symbol(kProbeLibrarySymbol, error) : nullptr;
        if (address == nullptr) {
            std::fputs(error.c_str(), stderr);
            std::_Exit(3);
        }
        found = platform::findPrivateModule(name, address);
    } else {
        found = platform::findPrivateModule(name);
    }
    std::fputs(found.c_str(), stdout);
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

    // What the program at `program` finds for `name`, asked from the library `library` when
    // that is given.
    std::string probe(const fs::path& program, const std::string& name,
                      const fs::path& library = {}) {
        testsupport::ProgramRun run{.environment = {{kProbeVariable, name}}};
        if (!library.empty()) {
            run.environment.emplace_back(kProbeLibraryVariable, library.string());
        }
        const testsupport::ProgramResult result = testsupport::runProgram(program.string(), run);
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

// A library installed in <prefix>/lib finds its modules in <prefix>/lib/tolvenix, also when
// the program that loaded it lives elsewhere; the program's own folders still come first.
TEST_F(InstalledLayoutTest, ALibraryFindsTheModulesInstalledBelowItsOwnFolder) {
    platform::SharedLibrary zlib;
    std::string error;
    ASSERT_TRUE(zlib.Open("libz.so.1", error)) << "zlib is needed as a library to copy: " << error;
    const std::string systemFolder =
        platform::folderOfLoadedModule(zlib.Symbol(kProbeLibrarySymbol, error));
    ASSERT_FALSE(systemFolder.empty()) << error;
    const fs::path library = prefix_ / "opt" / "lib" / "libz.so.1";
    fs::create_directories(library.parent_path());
    fs::copy_file(fs::path(systemFolder) / "libz.so.1", library);

    EXPECT_EQ(probe(bin_ / "probe", "libpart.so", library), "");
    const fs::path belowLibrary = library.parent_path() / "tolvenix" / "libpart.so";
    ASSERT_TRUE(testsupport::writeFile(belowLibrary, "below the library"));
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so", library), belowLibrary.string());
    const fs::path besideLibrary = library.parent_path() / "libpart.so";
    ASSERT_TRUE(testsupport::writeFile(besideLibrary, "beside the library"));
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so", library), besideLibrary.string());
    ASSERT_TRUE(testsupport::writeFile(bin_ / "libpart.so", "beside the program"));
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so", library), (bin_ / "libpart.so").string());
}

}  // namespace
