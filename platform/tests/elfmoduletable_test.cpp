/*
 * Checks that ElfModuleTable turns an address into a module path, a section number and an offset
 * in that section. The expected values come from elsewhere: readelf gives the section's number,
 * linked address and size, and dl_iterate_phdr gives the distance by which the program was moved
 * when loaded. Adding the two gives the run-time address that locate is asked about. The second
 * test covers a shared library and addresses that belong to no module.
 */
#include "platform/elfmoduletable.h"

#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace platform {
namespace {

// A number of 0 means the section was not found, since ELF reserves section 0 and no real section
// has it.
struct SectionHeader {
    unsigned number = 0;
    uint64_t address = 0;
    uint64_t size = 0;
};

std::string programPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// The header of section `name` of the program file, as readelf reads it.
SectionHeader programSection(const std::string& name) {
    // The -W option keeps each section on one line, which the expression below depends on.
    std::string command = "readelf -SW '" + programPath() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    SectionHeader header;
    if (pipe == nullptr)
        return header;
    // The groups are number, name, address and size; type and file offset are skipped. From "[16]
    // .text PROGBITS 0000000000001080 001080 000123 00" it takes 16, .text, 0x1080 and 0x123.
    std::regex line(R"(^\s*\[\s*(\d+)\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s)");
    char text[512];
    std::cmatch match;
    while (std::fgets(text, sizeof text, pipe) != nullptr) {
        if (std::regex_search(text, match, line) && match[2] == name) {
            header.number = static_cast<unsigned>(std::stoul(match[1]));
            header.address = std::stoull(match[3], nullptr, 16);
            header.size = std::stoull(match[4], nullptr, 16);
        }
    }
    ::pclose(pipe);
    return header;
}

// The value is what must be added to a linked address to get the loaded one, and it is 0 for a
// program linked at a fixed address. The callback returns nonzero to stop after the first module.
uint64_t programLoadBase() {
    uint64_t base = 0;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uint64_t*>(out) = info->dlpi_addr;
            return 1;  // the program comes first
        },
        &base);
    return base;
}

__attribute__((noinline)) int codeInTheProgram(int x) {
    return x * 3 + 1;
}

TEST(ElfModuleTable, LocatesProgramCodeInItsTextSection) {
    ElfModuleTable table;
    ASSERT_GE(table.load(), 2) << "the program and at least the C library";
    const SectionHeader text = programSection(".text");
    ASSERT_NE(text.number, 0u);
    const uint64_t start = programLoadBase() + text.address;

    const struct {
        const char* name;
        uint64_t address;
        uint64_t offset;
    } cases[] = {
        {"first byte", start, 0},
        {"a function", reinterpret_cast<uint64_t>(&codeInTheProgram),
         reinterpret_cast<uint64_t>(&codeInTheProgram) - start},
        {"end of the section, which still counts as inside", start + text.size, text.size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleLocation where = table.locate(c.address);
        EXPECT_EQ(where.section, text.number);
        EXPECT_EQ(where.offset, c.offset);
        EXPECT_EQ(std::string(where.path), programPath());
    }
    ModuleLocation before = table.locate(start - 1);
    // Less-than also accepts 0, the number locate gives when no section holds the address.
    EXPECT_LT(before.section, text.number) << "the byte before .text is in an earlier section";
}

TEST(ElfModuleTable, LocatesLibraryCodeAndNothingElse) {
    ElfModuleTable table;
    table.load();
    ModuleLocation library = table.locate(reinterpret_cast<uint64_t>(&::getpid));
    EXPECT_NE(library.section, 0u);
    EXPECT_NE(std::string(library.path).find("libc.so"), std::string::npos) << library.path;

    int onTheStack = 0;
    // The cases are null, a low address, the stack, and the highest address, where any addition
    // would wrap round to a small number.
    for (uint64_t address :
         {uint64_t{0}, uint64_t{4096}, reinterpret_cast<uint64_t>(&onTheStack), ~uint64_t{0}}) {
        ModuleLocation nowhere = table.locate(address);
        EXPECT_EQ(nowhere.section, 0u) << address;
        EXPECT_EQ(nowhere.offset, 0u);
        // A miss gives an empty path and not a null pointer, so callers can print it without a
        // check.
        EXPECT_STREQ(nowhere.path, "");
    }
}

}  // namespace
}  // namespace platform
