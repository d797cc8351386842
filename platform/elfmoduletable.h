// The loaded modules (the program and its shared libraries) with their ELF sections, for
// naming a code address as module, section and offset inside a signal handler.
//
// load() asks the dynamic loader for the loaded modules (dl_iterate_phdr, which takes the
// loader's lock and so cannot run in a signal handler) and reads each module file's section
// headers. After that, locate() only reads the table: it allocates nothing and takes no lock.
// Modules loaded later (dlopen) are not in the table; their addresses locate to nothing.
//
// Sections are numbered as in the file's section header table, where 0 is the null entry, so
// the first real section is 1. An address's offset is its distance from the module's load
// base; the section holding it is the first allocated section with
//   start <= offset <= start + size
// and the result names the offset within that section:
//   program loaded at 0x5555'5555'4000, .text (section 16) at 0x2000 of size 0x5000,
//   address 0x5555'5555'6010  =>  section 16, offset 0x10, path "/usr/bin/plexor"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct dl_phdr_info;

namespace platform {

// Where a code address lies: section number 0, offset 0 and an empty path when unknown.
struct ModuleLocation {
    unsigned section = 0;
    uint64_t offset = 0;
    const char* path = "";
};

// A snapshot of the loaded modules and their sections.
class ElfModuleTable {
public:
    // Takes the snapshot, replacing any earlier one. Returns the number of modules whose
    // sections could be read. Not for signal handlers.
    int load();

    // Finds the module and section holding `address`; async-signal-safe.
    ModuleLocation locate(uint64_t address) const;

private:
    struct Section {
        uint64_t start;
        uint64_t size;
        unsigned number;
    };
    struct Module {
        uint64_t base;
        uint64_t low;
        uint64_t high;
        std::string path;
        size_t firstSection;
        size_t sectionCount;
    };

    static int addModule(::dl_phdr_info* info, size_t size, void* table);
    void readSections(Module& module);

    std::vector<Module> modules_;
    std::vector<Section> sections_;
};

}  // namespace platform
