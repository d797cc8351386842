// Loading libraries at run time.
#include "platform/sharedlibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace {

TEST(SharedLibraryTest, LoadsALibraryAndFindsItsSymbols) {
    platform::SharedLibrary math;
    std::string error;
    ASSERT_TRUE(math.Open("libm.so.6", error)) << error;
    using Cosine = double (*)(double);
    const auto cosine = reinterpret_cast<Cosine>(math.Symbol("cos", error));
    ASSERT_NE(cosine, nullptr) << error;
    EXPECT_EQ(cosine(0.0), 1.0);
    // A failed lookup gives null and puts the symbol's name into the error text.
    EXPECT_EQ(math.Symbol("no_such_symbol_here", error), nullptr);
    EXPECT_NE(error.find("no_such_symbol_here"), std::string::npos) << error;
}

TEST(SharedLibraryTest, AMissingLibraryIsNamedInTheError) {
    platform::SharedLibrary missing;
    std::string error;
    EXPECT_FALSE(missing.Open("/nowhere/libmissing.so", error));
    EXPECT_NE(error.find("libmissing.so"), std::string::npos) << error;
    // Asking for a symbol after a failed Open must give null as well.
    EXPECT_EQ(missing.Symbol("x", error), nullptr);
}

TEST(SharedLibraryTest, TellsTheFolderOfTheModuleHoldingAnAddress) {
    // readlink writes no terminating zero, so the zeroed array and the byte held back from its
    // size end the string.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // A static variable lies in the program's own image, so its address leads to the executable; a
    // local one would lie on the stack.
    static int inThisProgram = 0;
    // The program itself is named as it was started (maybe relative to the working folder).
    EXPECT_EQ(std::filesystem::canonical(platform::folderOfLoadedModule(&inThisProgram)),
              std::filesystem::path(self).parent_path());
    platform::SharedLibrary math;
    std::string error;
    ASSERT_TRUE(math.Open("libm.so.6", error));
    // The folder found from the address of cos must hold the library that was opened.
    const std::string folder = platform::folderOfLoadedModule(math.Symbol("cos", error));
    EXPECT_TRUE(std::filesystem::exists(folder + "/libm.so.6")) << folder;
    EXPECT_EQ(platform::folderOfLoadedModule(nullptr), "");
}

}  // namespace
