// Which sample database velmora's connection dialog offers: a program of an installation (a
// prefix whose bin folder sits beside its private module folder, laid out here as cmake
// --install lays it out) takes the one installed under <prefix>/share/tolvenix/samples, even
// while the build tree that made it still holds its own; a program of the build tree takes the
// build's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/privatemodule.h"
#include "platform/programpath.h"
#include "testsupport/tempfolder.h"
#include "velmora/app/velmoraprogram.h"

namespace {

namespace fs = std::filesystem;

TEST(SampleDatabaseTest, AnInstalledProgramTakesTheInstalledSampleDatabase) {
    ASSERT_TRUE(fs::exists(VELMORA_SAMPLE_DATABASE))
        << "the build makes the sample database " << VELMORA_SAMPLE_DATABASE;
    testsupport::TempFolder folder("velmora-installed");
    const fs::path prefix = folder / "prefix";
    const fs::path bin = prefix / "bin";
    fs::create_directories(bin);
    fs::create_directories(platform::privateModuleFolder(bin.string()));
    const std::string installedPrefix = platform::installedPrefixOf(bin.string());
    ASSERT_EQ(installedPrefix, prefix.string()) << "the layout is no installation";
    const fs::path installed = prefix / "share/tolvenix/samples/database/sample.db";

    // Without the samples installed the program still names the installed file, which it
    // then says cannot be opened, rather than one of a build tree.
    EXPECT_EQ(VelmoraProgram::SampleDatabaseOf(installedPrefix), installed.string());
    fs::create_directories(installed.parent_path());
    fs::copy_file(VELMORA_SAMPLE_DATABASE, installed);
    EXPECT_EQ(VelmoraProgram::SampleDatabaseOf(installedPrefix), installed.string());
}

TEST(SampleDatabaseTest, AProgramOfTheBuildTreeTakesTheBuildsSampleDatabase) {
    std::string programFolder;
    ASSERT_EQ(platform::programFolder(programFolder), 0);
    EXPECT_EQ(platform::installedPrefixOf(programFolder), "") << "this test runs in a build tree";
    EXPECT_EQ(VelmoraProgram::SampleDatabaseOf(""), VELMORA_SAMPLE_DATABASE);
    EXPECT_EQ(VelmoraProgram::SampleDatabase(), VELMORA_SAMPLE_DATABASE);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
