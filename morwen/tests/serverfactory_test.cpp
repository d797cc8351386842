// The engine's Server made through the two C functions a program finds by name in the engine
// library it loaded at run time.
#include "engine/serverfactory.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/server.h"
#include "platform/sharedlibrary.h"

namespace {

TEST(ServerFactoryTest, TheLibraryLoadedByItsNameMakesAndDestroysServers) {
    platform::SharedLibrary engine;
    std::string error;
    ASSERT_TRUE(engine.Open("libtvxen600.so.6", error)) << error;
    const auto create =
        reinterpret_cast<tvxNewServerFunction>(engine.Symbol("tvxNewServer", error));
    ASSERT_NE(create, nullptr) << error;
    const auto destroy =
        reinterpret_cast<tvxDeleteServerFunction>(engine.Symbol("tvxDeleteServer", error));
    ASSERT_NE(destroy, nullptr) << error;

    tvxengine::Server* first = create();
    tvxengine::Server* second = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->MajorVersion(), 6);
    EXPECT_FALSE(first->Initialized());
    first->SetHomeDir("/one");
    EXPECT_EQ(second->HomeDir(), "") << "each Server is its own engine";
    destroy(first);
    destroy(second);
    destroy(nullptr);
}

}  // namespace
