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
// of that path would (loaded first, one of its functions as the caller's address). With
// kProbeEngineVariable set, it loads that library first as the program's engine library and
// prints, after what it found and a "|", the prefix of the installation it runs from.
constexpr const char* kProbeVariable = "TOLVENIX_PRIVATE_MODULE_PROBE";
constexpr const char* kProbeLibraryVariable = "TOLVENIX_PRIVATE_MODULE_PROBE_LIBRARY";
constexpr const char* kProbeEngineVariable = "TOLVENIX_PRIVATE_MODULE_PROBE_ENGINE";
constexpr const char* kProbeLibrarySymbol = "zlibVersion";
// The engine library's name, which the fake engines of the tests (copies of zlib) are given.
constexpr const char* kEngineLibrary = "libtvxen600.so.6";
[[maybe_unused]] const bool probeRun = [] {
    const char* name = std::getenv(kProbeVariable);
    if (name == nullptr) {
        return false;
    }
    const auto load = [](const char* library) {
        platform::SharedLibrary* loaded = new platform::SharedLibrary;  // kept until the end
        std::string error;
        const void* address =
            loaded->Open(library, error) ? loaded->Symbol(kProbeLibrarySymbol, error) : nullptr;
        if (address == nullptr) {
            std::fputs(error.c_str(), stderr);
            std::_Exit(3);
        }
        return address;
    };
    std::string found;
    if (const char* engine = std::getenv(kProbeEngineVariable)) {
        load(engine);
    }
    if (const char* library = std::getenv(kProbeLibraryVariable)) {
        found = platform::findPrivateModule(name, load(library));
    } else {
        found = platform::findPrivateModule(name);
    }
    if (std::getenv(kProbeEngineVariable) != nullptr) {
        found += "|" + platform::installationPrefix();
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

    // A copy of zlib named as the engine library, in the library folder of an installation in
    // `prefix` (the folder above the private module folder of <prefix>/bin).
    fs::path fakeEngine(const fs::path& prefix) {
        platform::SharedLibrary zlib;
        std::string error;
        EXPECT_TRUE(zlib.Open("libz.so.1", error))
            << "zlib is needed as a library to copy: " << error;
        const std::string systemFolder =
            platform::folderOfLoadedModule(zlib.Symbol(kProbeLibrarySymbol, error));
        const fs::path libraryFolder =
            fs::path(platform::privateModuleFolder((prefix / "bin").string()))
                .lexically_normal()
                .parent_path();
        fs::create_directories(libraryFolder / "tolvenix");
        std::error_code failure;
        fs::copy_file(fs::path(systemFolder) / "libz.so.1", libraryFolder / kEngineLibrary,
                      failure);
        EXPECT_FALSE(failure) << failure.message();
        return libraryFolder / kEngineLibrary;
    }

    // What the program at `program` finds for `name`, asked from the library `library` when
    // that is given.
    std::string probe(const fs::path& program, const std::string& name,
                      const fs::path& library = {}, const fs::path& engine = {}) {
        testsupport::ProgramRun run{.environment = {{kProbeVariable, name}}};
        if (!library.empty()) {
            run.environment.emplace_back(kProbeLibraryVariable, library.string());
        }
        if (!engine.empty()) {
            run.environment.emplace_back(kProbeEngineVariable, engine.string());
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

// A copy of an installed program outside its installation (a collection's cgi-bin/search)
// takes the modules of the installation whose engine library it runs on.
TEST_F(InstalledLayoutTest, ACopiedProgramFindsTheModulesBelowItsEngineLibrary) {
    const fs::path engine = fakeEngine(prefix_.path());
    const fs::path copy = prefix_ / "collection" / "cgi-bin" / "search";
    fs::create_directories(copy.parent_path());
    fs::copy_file(bin_ / "probe", copy);
    const std::string prefix = prefix_.string();

    EXPECT_EQ(probe(copy, "libpart.so", {}, engine), "|" + prefix);
    const fs::path module = engine.parent_path() / "tolvenix" / "libpart.so";
    ASSERT_TRUE(testsupport::writeFile(module, "installed"));
    EXPECT_EQ(probe(copy, "libpart.so", {}, engine), module.string() + "|" + prefix);
    // Without the engine loaded there is no installation to take it from.
    EXPECT_EQ(probe(copy, "libpart.so"), "");
    // A module beside the copy still comes first.
    ASSERT_TRUE(testsupport::writeFile(copy.parent_path() / "libpart.so", "beside"));
    EXPECT_EQ(probe(copy, "libpart.so", {}, engine),
              (copy.parent_path() / "libpart.so").string() + "|" + prefix);
}

// An installed program keeps to the modules of its own installation, whichever engine
// library it has loaded.
TEST_F(InstalledLayoutTest, AnInstalledProgramKeepsToItsOwnInstallation) {
    fs::create_directories(installed_);
    testsupport::TempFolder other{"tolvenix-other-prefix"};
    const fs::path engine = fakeEngine(other.path());
    ASSERT_TRUE(testsupport::writeFile(engine.parent_path() / "tolvenix" / "libpart.so", "other"));
    EXPECT_EQ(probe(bin_ / "probe", "libpart.so", {}, engine), "|" + prefix_.string());
}

TEST(InstallationPrefixTest, AProgramOfTheBuildTreeBelongsToNoInstallation) {
    const fs::path program = thisProgram();
    EXPECT_EQ(platform::installedPrefixOf(program.parent_path().string()), "");
    EXPECT_EQ(platform::installationPrefix(), "");
    EXPECT_EQ(platform::installedPrefixOf("relative/bin"), "");
}

}  // namespace
