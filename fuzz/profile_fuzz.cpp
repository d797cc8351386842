// Reads arbitrary bytes as a profile (.ini) file through profileString and profileInt, with
// section and key names that the seeds use and names taken from the input's own first line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratchfolder.h"
#include "platform/profile.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = fuzz::writeScratchFile("input.ini", text);
    // "section=key" from the first line lets the fuzzer reach any name.
    const std::string_view first = text.substr(0, text.find('\n'));
    const size_t equals = first.find('=');
    const std::string ownSection(first.substr(0, equals));
    const std::string ownKey(equals == std::string_view::npos ? "" : first.substr(equals + 1));
    const std::string names[][2] = {
        {"tvxsearch", "Index"}, {"Options", "HomePage"}, {"", ""}, {ownSection, ownKey}};
    for (const auto& [section, key] : names) {
        const std::string value = platform::profileString(file, section, key, "\x01missing");
        check(value.size() <= size || value == "\x01missing");
        check(value.find('\n') == std::string::npos);
        const std::string cut = platform::profileString(file, section, key, "", 8);
        check(cut.size() <= 7 && value.compare(0, cut.size(), cut) == 0);
        check(platform::profileString(file, section, key, "x", 0).empty());
        check(platform::profileInt(file, section, key, -5) >= (value == "\x01missing" ? -5 : 0));
    }
    return 0;
}
