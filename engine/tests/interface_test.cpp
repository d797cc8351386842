// The exported functions carry the names of the ordinal table, and the records their sizes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/tvxfunctions.h"

namespace {

TEST(EngineInterfaceTest, EveryOrdinalNamesAnExportedFunction) {
    std::set<int> ordinals;
    for (const tvxFunctionOrdinal& row : tvxFunctionOrdinals) {
        EXPECT_TRUE(ordinals.insert(row.ordinal).second) << row.ordinal << " twice";
        EXPECT_NE(dlsym(RTLD_DEFAULT, row.name), nullptr) << row.name;
    }
    EXPECT_EQ(ordinals, (std::set<int>{203, 208, 210, 212, 213, 214, 218, 221, 226, 227}));
    // Linking takes the addresses, so the functions are part of the library we link.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "tvxInitialize"), reinterpret_cast<void*>(&tvxInitialize));
}

TEST(EngineInterfaceTest, RecordsKeepTheirSizes) {
    EXPECT_EQ(sizeof(tvxInitInfo), 1092u);
    EXPECT_EQ(sizeof(EngineOptionsRecord), 6988u);
    EXPECT_EQ(sizeof(tvxVersionRecord), 12u);
}

}  // namespace
