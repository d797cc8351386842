// Verify reads the whole index and reports damage in any of its tables, without writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;

class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 300; ++i) {
            std::string text;
            for (int w = 0; w < 200; ++w) {
                text += "word" + std::to_string((i * 7 + w * 13) % 5000) + " ";
            }
            folder.write("docs/d" + std::to_string(i) + ".txt", text);
        }
        auto job = Job();
        job->SetToAddDir((folder / "docs").string());
        job->SetActionCreate(true);
        job->SetActionAdd(true);
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    }

    std::unique_ptr<tvxengine::IndexJob> Job() {
        auto job = server.NewIndexJob();
        job->SetIndexPath((folder / "index").string());
        return job;
    }

    std::unique_ptr<tvxengine::IndexJob> Verify() {
        auto job = Job();
        job->SetActionVerify(true);
        job->Execute();
        return job;
    }

    // Every file of the index with its content and modification time.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> Files() const {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
        for (const auto& entry : fs::directory_iterator(folder / "index")) {
            files[entry.path().filename().string()] = {testsupport::readFile(entry.path()),
                                                       fs::last_write_time(entry.path())};
        }
        return files;
    }

    testsupport::TempFolder folder{"tvxen600-verify"};
    tvxengine::Server server;
};

class DamagedTableTest : public VerifyTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DamagedTableTest, DamageIsReported) {
    auto sound = Verify();
    EXPECT_EQ(sound->Errors().Text(), "");
    // Garbage over the end of every block of the table after the first, where a block keeps
    // its entries, so that the blocks in use (which ones depends on what the documents hold)
    // are hit.
    const fs::path table = folder / "index" / (GetParam() + ".glass");
    const auto size = fs::file_size(table);
    ASSERT_GT(size, 2 * 32768u) << table << " is too small to damage a block";
    {
        std::fstream file(table, std::ios::in | std::ios::out | std::ios::binary);
        const std::string garbage(4000, '\x5A');
        for (std::uintmax_t block = 32768; block + 32768 <= size; block += 32768) {
            file.seekp(static_cast<std::streamoff>(block + 32768 - 200 - garbage.size()));
            file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
        }
    }
    auto damaged = Verify();
    EXPECT_NE(damaged->Errors().Text().find("Index " + (folder / "index").string()),
              std::string::npos)
        << damaged->Errors().Text();
}

INSTANTIATE_TEST_SUITE_P(EveryTable, DamagedTableTest,
                         ::testing::Values("postlist", "termlist", "docdata", "position"),
                         [](const auto& testCase) { return testCase.param; });

TEST_F(VerifyTest, VerifyChangesNoFile) {
    const auto before = Files();
    auto job = Verify();
    EXPECT_EQ(job->Errors().Text(), "");
    EXPECT_EQ(Files(), before);
}

}  // namespace
