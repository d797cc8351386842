// Found documents read again: the words stand where the index put them, whatever the options
// say by now.
#include "tvxen600/index/founddocument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/indexjob.h"
#include "engine/options.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/api/servercore.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::search;
using enginetest::TempFolder;
using tvxengine::Server;
using namespace tvxengine::detail;

class FoundDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = folder.Write("docs/a.txt", "alpha 123 first-class 4567 omega");
        index = folder.Path("index");
    }

    void SetOptions(int indexNumbers, int hyphens) {
        auto options = server.NewOptions();
        options->SetIndexNumbers(indexNumbers);
        options->SetHyphens(hyphens);
        options->Save();
    }

    void Index(bool create) {
        auto job = server.NewIndexJob();
        job->SetIndexPath(index);
        job->SetActionCreate(create);
        job->SetActionAdd(true);
        job->SetToAddDir(folder.Path("docs"));
        job->Execute();
        ASSERT_EQ(job->Errors().Count(), 0) << job->Errors().Item(0);
    }

    // The hit positions of `request`, and the words of the document at them.
    std::vector<std::string> WordsAtHits(const std::string& request) {
        auto found = search(server, index, request);
        EXPECT_EQ(found.results->Count(), 1) << request;
        if (found.results->Count() != 1) {
            return {};
        }
        found.results->GetNthDoc(0);
        FoundDocument doc;
        std::string why;
        const IndexReadingSettings current = readingSettingsOf(*server.Core()->Settings());
        EXPECT_TRUE(readFoundDocument(file, index, current, {}, doc, why)) << why;
        std::vector<std::string> words;
        for (const HitPlace& place : placeHits(doc, found.results->DocHitPositions())) {
            const Token& token = doc.bodyWords[place.word];
            words.push_back(doc.doc.text.substr(token.offset, token.length));
        }
        return words;
    }

    TempFolder folder;
    Server server;
    std::string file;
    std::string index;
};

TEST_F(FoundDocumentTest, HitsStayOnTheirWordsWhenTheOptionsChangeAfterIndexing) {
    SetOptions(0, tvxengine::kHyphensAsSpaces);
    Index(true);
    EXPECT_EQ(WordsAtHits("omega"), std::vector<std::string>{"omega"});
    // Numbers now take positions and hyphens join words: read with today's options the
    // document would hold "omega" one word later, and no "class" at all.
    SetOptions(1, tvxengine::kHyphensIgnore);
    EXPECT_EQ(WordsAtHits("omega"), std::vector<std::string>{"omega"});
    EXPECT_EQ(WordsAtHits("class"), std::vector<std::string>{"class"});
    // Adding to the index reads new documents as the index was built.
    folder.Write("docs/b.txt", "zulu 99 omega");
    Index(false);
    EXPECT_TRUE(search(server, index, "99").names.empty());
    EXPECT_EQ(search(server, index, "omega").names.size(), 2u);
    // A new index takes the options of its day.
    std::filesystem::remove(folder.Path("docs/b.txt"));
    Index(true);
    EXPECT_EQ(WordsAtHits("4567"), std::vector<std::string>{"4567"});
    EXPECT_EQ(WordsAtHits("omega"), std::vector<std::string>{"omega"});
}

TEST_F(FoundDocumentTest, WithoutAnIndexTheFallbackSettingsRead) {
    IndexReadingSettings reading;
    reading.breaker.indexNumbers = false;
    FoundDocument doc;
    std::string why;
    ASSERT_TRUE(readFoundDocument(file, "", reading, {{"note", "extra words"}}, doc, why));
    ASSERT_EQ(doc.bodyWords.size(), 4u);  // alpha first class omega (hyphens as spaces)
    ASSERT_EQ(doc.fieldWords.size(), 1u);
    ASSERT_EQ(doc.fieldWords[0].size(), 2u);
    const uint32_t extra = doc.fieldWords[0][1].position;
    const std::vector<HitPlace> places = placeHits(doc, {1, 4, 3000, extra});
    ASSERT_EQ(places.size(), 3u) << "a position no word holds is left out";
    EXPECT_EQ(places[2].field, 0);
    EXPECT_EQ(places[2].word, 1u);

    EXPECT_FALSE(readFoundDocument(folder.Path("docs/none.txt"), "", reading, {}, doc, why));
    EXPECT_EQ(why, "file not found");

    // Just inside and just outside the bound on what is read again (sparse files: no disk).
    const std::string big = folder.Write("docs/big.txt", "");
    std::filesystem::resize_file(big, kMaxFoundDocumentBytes);
    EXPECT_TRUE(readFoundDocument(big, "", reading, {}, doc, why)) << why;
    std::filesystem::resize_file(big, kMaxFoundDocumentBytes + 1);
    EXPECT_FALSE(readFoundDocument(big, "", reading, {}, doc, why));
    EXPECT_NE(why.find("larger than 64 MB"), std::string::npos) << why;
}

}  // namespace
