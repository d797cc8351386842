// The web search server's cache of replies: what it gives back, what an index change drops, and
// its bounds.
#include "tvxsearch/replycache.h"

#include <gtest/gtest.h>

#include <string>

namespace tvxsearch {
namespace {

Reply replyOf(const std::string& body) {
    Reply reply;
    reply.contentType = "application/xml; charset=utf-8";
    reply.body = body;
    reply.repeatable = true;
    return reply;
}

TEST(ReplyCacheTest, GivesBackAReplyWhileItsIndexIsUnchanged) {
    ReplyCache cache(8, 1024 * 1024);
    Reply reply;
    EXPECT_FALSE(cache.find("q=apple", "/root/a", "s1", reply));
    cache.store("q=apple", "/root/a", "s1", replyOf("<apple/>"));
    ASSERT_TRUE(cache.find("q=apple", "/root/a", "s1", reply));
    EXPECT_EQ(reply.body, "<apple/>");
    EXPECT_EQ(reply.contentType, "application/xml; charset=utf-8");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(cache.hits(), 1u);

    // Another form, or the same form answered from another folder (the name now leads
    // elsewhere), is not this reply.
    EXPECT_FALSE(cache.find("q=apples", "/root/a", "s1", reply));
    EXPECT_FALSE(cache.find("q=apple", "/root/b", "s1", reply));
    EXPECT_EQ(cache.hits(), 1u);

    // Stored again under the same form: the new reply replaces the old one.
    cache.store("q=apple", "/root/a", "s1", replyOf("<apple again/>"));
    EXPECT_EQ(cache.entries(), 1u);
    ASSERT_TRUE(cache.find("q=apple", "/root/a", "s1", reply));
    EXPECT_EQ(reply.body, "<apple again/>");
}

// A lookup that finds its index changed drops every reply made from that index before the
// change, and no reply of another index.
TEST(ReplyCacheTest, AChangedIndexDropsItsReplies) {
    ReplyCache cache(8, 1024 * 1024);
    cache.store("q=1", "/root/a", "old", replyOf("a1"));
    cache.store("q=2", "/root/a", "old", replyOf("a2"));
    cache.store("q=3", "/root/b", "b", replyOf("b3"));
    Reply reply;
    EXPECT_FALSE(cache.find("q=1", "/root/a", "new", reply));
    EXPECT_EQ(cache.entries(), 1u) << "the replies of the old index stayed";
    EXPECT_FALSE(cache.find("q=2", "/root/a", "old", reply));
    ASSERT_TRUE(cache.find("q=3", "/root/b", "b", reply));
    EXPECT_EQ(reply.body, "b3");

    // A reply made from the index as it is now is kept as usual.
    cache.store("q=1", "/root/a", "new", replyOf("a1 new"));
    ASSERT_TRUE(cache.find("q=1", "/root/a", "new", reply));
    EXPECT_EQ(reply.body, "a1 new");
}

// At its most entries, the reply used longest ago goes first.
TEST(ReplyCacheTest, KeepsAtMostItsEntriesDroppingTheOneUsedLongestAgo) {
    ReplyCache cache(3, 1024 * 1024);
    Reply reply;
    for (const char* key : {"q=1", "q=2", "q=3"}) {
        cache.store(key, "/i", "s", replyOf(key));
    }
    ASSERT_TRUE(cache.find("q=1", "/i", "s", reply));  // now used last
    cache.store("q=4", "/i", "s", replyOf("q=4"));
    EXPECT_EQ(cache.entries(), 3u);
    EXPECT_TRUE(cache.find("q=1", "/i", "s", reply));
    EXPECT_FALSE(cache.find("q=2", "/i", "s", reply)) << "the one used longest ago stayed";
    EXPECT_TRUE(cache.find("q=3", "/i", "s", reply));
    EXPECT_TRUE(cache.find("q=4", "/i", "s", reply));
}

TEST(ReplyCacheTest, KeepsAtMostItsBytes) {
    const size_t maxBytes = 64 * 1024;
    ReplyCache cache(1000, maxBytes);
    // Replies just inside an eighth of the bound are kept; the bytes stay within the bound
    // however many come.
    const std::string body(maxBytes / 8 - 1024, 'x');
    for (int i = 0; i < 100; ++i) {
        cache.store("q=" + std::to_string(i), "/i", "s", replyOf(body));
        EXPECT_LE(cache.bytes(), maxBytes);
    }
    EXPECT_GE(cache.entries(), 6u);
    EXPECT_LE(cache.entries(), 8u);
    Reply reply;
    EXPECT_TRUE(cache.find("q=99", "/i", "s", reply));
    EXPECT_FALSE(cache.find("q=0", "/i", "s", reply));

    // A reply larger than an eighth of the bound is not kept, and leaves the others alone.
    const size_t before = cache.entries();
    cache.store("q=large", "/i", "s", replyOf(std::string(maxBytes / 8 + 1, 'x')));
    EXPECT_FALSE(cache.find("q=large", "/i", "s", reply));
    EXPECT_EQ(cache.entries(), before);

    // Long keys count too: a form of 60 KB is not kept in a cache of 64 KB.
    cache.store(std::string(60 * 1024, 'k'), "/i", "s", replyOf("small"));
    EXPECT_FALSE(cache.find(std::string(60 * 1024, 'k'), "/i", "s", reply));
}

TEST(ReplyCacheTest, ACacheOfNoEntriesKeepsNothing) {
    ReplyCache cache(0, 1024 * 1024);
    cache.store("q=1", "/i", "s", replyOf("one"));
    Reply reply;
    EXPECT_FALSE(cache.find("q=1", "/i", "s", reply));
    EXPECT_EQ(cache.entries(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace tvxsearch
