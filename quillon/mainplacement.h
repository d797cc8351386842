// MainPlacement: the main window's saved position and size, in twips.
//
// The settings "MainLeft", "MainTop", "MainWidth" and "MainHeight" of the program's own
// application ("quillon", section "Settings") hold the text form of a single-precision number
// each; a missing or unreadable one gives its default (1000, 1000, 6500, 6500). Twips are
// 1,440 per inch of the screen's logical resolution, 15 per pixel at 96 dots per inch.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

struct MainPlacement {
    float left = 1000;
    float top = 1000;
    float width = 6500;
    float height = 6500;

    // The saved placement, or the defaults for what is missing.
    static MainPlacement Read();
    // Writes the four settings; false when the settings store refuses one.
    bool Write() const;

    bool operator==(const MainPlacement&) const = default;
};

// The shortest text that reads back as the same single-precision number: 1000 => "1000",
// 1234.5 => "1234.5".
std::string SingleText(float value);
// The number `text` holds in full (blanks around it allowed), or `fallback` when it is no
// number: "1000" => 1000, " 15.5 " => 15.5, "" => fallback, "12px" => fallback.
float ParseSingle(std::string_view text, float fallback);

// Twips to pixels at `dotsPerInch`, rounded to the nearest pixel: (1500, 96) => 100.
int TwipsToPixels(double twips, double dotsPerInch);
// Pixels to twips at `dotsPerInch`: (100, 96) => 1500.
double PixelsToTwips(int pixels, double dotsPerInch);

}  // namespace quillon
