/*
 * Keeps the window's place between runs as four text settings and converts between twips and
 * pixels. Read sends each setting through ParseSingle, and Write makes the text with SingleText.
 * Both rest on the charconv functions, which ignore the locale, so the decimal sign is a point on
 * any system.
 */
#include "quillon/mainplacement.h"

#include <charconv>
#include <cmath>

#include "platform/asciitext.h"
#include "samplekit/demosettings.h"

namespace quillon {

namespace {

// The placement is saved under the program's own name, apart from the shared settings.
constexpr const char* kProgramTitle = "quillon";
constexpr double kTwipsPerInch = 1440.0;

float ReadKey(const char* key, float fallback) {
    return ParseSingle(
        samplekit::DemoSettings::GetSetting(kProgramTitle, samplekit::kSettingsSection, key, ""),
        fallback);
}

}  // namespace

MainPlacement MainPlacement::Read() {
    MainPlacement placement;
    // The member's default goes in as the fallback, so one unreadable setting leaves the other
    // three in force.
    placement.left = ReadKey("MainLeft", placement.left);
    placement.top = ReadKey("MainTop", placement.top);
    placement.width = ReadKey("MainWidth", placement.width);
    placement.height = ReadKey("MainHeight", placement.height);
    return placement;
}

bool MainPlacement::Write() const {
    bool written = true;
    // SaveSetting stands to the left of &&, so it runs for all four values even after one was
    // refused.
    for (const auto& [key, value] :
         {std::pair{"MainLeft", left}, std::pair{"MainTop", top}, std::pair{"MainWidth", width},
          std::pair{"MainHeight", height}})
        written = samplekit::DemoSettings::SaveSetting(kProgramTitle, samplekit::kSettingsSection,
                                                       key, SingleText(value)) &&
                  written;
    return written;
}

std::string SingleText(float value) {
    char text[32];
    // to_chars writes no closing zero; result.ptr marks the end of the text.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

float ParseSingle(std::string_view text, float fallback) {
    text = platform::ascii::trim(text, platform::ascii::isCSpace);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12px" parses as 12 but stops before the end, so it is refused; isfinite refuses "inf" and
    // "nan", which from_chars reads.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return fallback;
    return value;
}

int TwipsToPixels(double twips, double dotsPerInch) {
    // 6500 twips at 96 dots per inch are 433.33 pixels, so 433; PixelsToTwips turns these into
    // 6495, not 6500.
    return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

double PixelsToTwips(int pixels, double dotsPerInch) {
    return dotsPerInch > 0 ? pixels * kTwipsPerInch / dotsPerInch : 0;
}

}  // namespace quillon
