// Reads arbitrary bytes as a REGEDIT4 hive text. A text that is refused leaves an empty hive; a
// text that is read writes back to a text that reads again into the same keys and values, and
// that text writes itself unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratchfolder.h"
#include "platform/registryhive.h"

using fuzz::check;
using platform::RegistryHive;

namespace {

// Every key and value of `a` is in `b` with the same data (names without regard to case).
void checkContained(const RegistryHive& a, const RegistryHive& b, const std::string& path,
                    int depth) {
    check(b.hasKey(path));
    for (const auto& named : a.values(path)) {
        const auto* other = b.findValue(path, named.name);
        check(other != nullptr && *other == named.value);
    }
    if (depth > 64)
        return;
    for (const std::string& name : a.subkeyNames(path))
        checkContained(a, b, path.empty() ? name : path + "\\" + name, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RegistryHive hive("HKEY_CURRENT_USER");
    std::string error;
    if (!hive.parse(text, error)) {
        check(!error.empty() && error.rfind("line ", 0) == 0);
        check(hive.subkeyNames("").empty() && hive.values("").empty());
        return 0;
    }
    const std::string written = hive.format();
    RegistryHive again("HKEY_CURRENT_USER");
    check(again.parse(written, error));
    checkContained(hive, again, "", 0);
    checkContained(again, hive, "", 0);
    check(again.format() == written);
    return 0;
}
