/*
 * Answers which module and section a code address lies in, from two flat tables filled beforehand.
 * load() has the dynamic loader call addModule() for the loaded modules; readSections() then
 * appends each module's sections from its file to the shared sections_, where the module keeps a
 * start index and a count. locate() picks the module by address range and searches only its run of
 * sections.
 */
#include "platform/elfmoduletable.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>

#include "platform/programpath.h"

namespace platform {

namespace {

// More section headers than any real module has; a larger count means a damaged file.
constexpr size_t kMaxSectionHeaders = 65536;

bool readExactly(int fd, void* buffer, size_t size, off_t offset) {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t n = ::pread(fd, out, size, offset);
        // pread() may deliver less than asked, hence the loop; an error or the file ending early
        // fails the whole read.
        if (n <= 0)
            return false;
        out += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

int ElfModuleTable::load() {
    modules_.clear();
    sections_.clear();
    ::dl_iterate_phdr(addModule, this);
    int readable = 0;
    // The files are read after dl_iterate_phdr() has returned, so its lock is not held meanwhile.
    // A module without readable sections stays in the table, but locate() gives section 0 for it.
    for (Module& module : modules_) {
        readSections(module);
        if (module.sectionCount > 0)
            ++readable;
    }
    return readable;
}

int ElfModuleTable::addModule(::dl_phdr_info* info, size_t, void* data) {
    auto* table = static_cast<ElfModuleTable*>(data);
    Module module = {};
    module.base = info->dlpi_addr;
    module.low = UINT64_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        uint64_t start = info->dlpi_addr + segment.p_vaddr;
        module.low = std::min<uint64_t>(module.low, start);
        module.high = std::max<uint64_t>(module.high, start + segment.p_memsz);
    }
    // Without a loadable segment low is still UINT64_MAX and high 0, so the module is left out.
    // Returning 0 tells the loader to go on to the next one.
    if (module.low >= module.high)
        return 0;
    // The loader lists the program first, without a name.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        module.path = info->dlpi_name;
    else if (table->modules_.empty())
        programFilePath(module.path);
    table->modules_.push_back(std::move(module));
    return 0;
}

void ElfModuleTable::readSections(Module& module) {
    module.firstSection = sections_.size();
    module.sectionCount = 0;
    // Only absolute paths are opened; a name such as linux-vdso.so.1 has no file behind it.
    if (module.path.empty() || module.path[0] != '/')
        return;
    int fd = ::open(module.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    Elf64_Ehdr header;
    std::vector<Elf64_Shdr> headers;
    bool ok = readExactly(fd, &header, sizeof header, 0) && header.e_ident[EI_MAG0] == ELFMAG0 &&
              header.e_ident[EI_MAG1] == ELFMAG1 && header.e_ident[EI_MAG2] == ELFMAG2 &&
              header.e_ident[EI_MAG3] == ELFMAG3 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
              header.e_shoff != 0 && header.e_shentsize == sizeof(Elf64_Shdr);
    if (ok) {
        size_t count = header.e_shnum;
        if (count == 0) {
            // Extended numbering: the real count is the null entry's size.
            Elf64_Shdr first;
            ok = readExactly(fd, &first, sizeof first, static_cast<off_t>(header.e_shoff));
            count = ok ? static_cast<size_t>(first.sh_size) : 0;
        }
        // A single header would be the null entry alone. The limit also bounds the buffer: 65536
        // headers of 64 bytes are 4 MiB.
        ok = ok && count > 1 && count <= kMaxSectionHeaders;
        if (ok) {
            headers.resize(count);
            ok = readExactly(fd, headers.data(), count * sizeof(Elf64_Shdr),
                             static_cast<off_t>(header.e_shoff));
        }
    }
    ::close(fd);
    if (!ok)
        return;
    for (size_t i = 1; i < headers.size(); ++i) {
        const Elf64_Shdr& section = headers[i];
        // Only allocated sections have addresses; thread-local zero-fill sections overlap
        // the ones after them and hold no code.
        if (!(section.sh_flags & SHF_ALLOC))
            continue;
        if ((section.sh_flags & SHF_TLS) && section.sh_type == SHT_NOBITS)
            continue;
        sections_.push_back({section.sh_addr, section.sh_size, static_cast<unsigned>(i)});
    }
    module.sectionCount = sections_.size() - module.firstSection;
}

ModuleLocation ElfModuleTable::locate(uint64_t address) const {
    ModuleLocation location;
    for (const Module& module : modules_) {
        if (address < module.low || address >= module.high)
            continue;
        uint64_t offset = address - module.base;
        for (size_t i = 0; i < module.sectionCount; ++i) {
            const Section& section = sections_[module.firstSection + i];
            // The start is compared first so that the subtraction cannot wrap, and no sum is
            // formed that could overflow. The end counts as inside: a section at 0x2000 of size
            // 0x5000 still takes offset 0x7000, as 0x5000 within it, even if a later entry starts
            // there.
            if (section.start <= offset && offset - section.start <= section.size) {
                location.section = section.number;
                location.offset = offset - section.start;
                // Points into the table, so it is valid only until the next load() or the table's
                // destruction.
                location.path = module.path.c_str();
                return location;
            }
        }
        return location;
    }
    return location;
}

}  // namespace platform
