/*
 * Looks up colour themes in one fixed table, by command or by paint-theme number, and steps
 * through it in a circle.
 */
#include "plexor/painttheme.h"

namespace {

// Row order is the Next order, so rows must stay sorted by paint theme.
constexpr PaintTheme kThemes[] = {
    {PlxCommand::ThemeFlat2, 0, 0, "Flat 2"}, {PlxCommand::ThemeFlat1, 1, 1, "Flat 1"},
    {PlxCommand::ThemeBlue, 2, 2, "Blue"},    {PlxCommand::ThemeNative, 3, 3, "Native"},
    {PlxCommand::ThemeTan, 4, 6, "Tan"},
};

}  // namespace

std::span<const PaintTheme> PaintTheme::All() {
    return kThemes;
}

const PaintTheme* PaintTheme::ForCommand(PlxCommand command) {
    for (const PaintTheme& theme : kThemes)
        if (theme.command == command)
            return &theme;
    return nullptr;
}

const PaintTheme* PaintTheme::ForPaintTheme(int paintTheme) {
    for (const PaintTheme& theme : kThemes)
        if (theme.paintTheme == paintTheme)
            return &theme;
    return nullptr;
}

const PaintTheme& PaintTheme::Next(int paintTheme) {
    const PaintTheme* current = ForPaintTheme(paintTheme);
    // Tan is the last row, so it wraps to Flat 2; this test also keeps the step below inside the
    // table. From Native (3) that step gives Tan, with paint theme 4 and pane theme 6.
    if (!current || current == &kThemes[std::size(kThemes) - 1])
        return kThemes[0];
    return current[1];
}
