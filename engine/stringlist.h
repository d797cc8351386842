// An ordered list of texts handed out by the engine (errors, initialisation results).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tvxengine {

// A read-only list of UTF-8 texts. An index outside the list gives an empty text.
class StringList {
public:
    StringList() = default;
    explicit StringList(std::vector<std::string> items) : items_(std::move(items)) {}

    // Number of texts.
    int Count() const { return static_cast<int>(items_.size()); }

    // The text at `index` (0-based), or "" when there is none.
    std::string Item(int index) const {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : std::string();
    }

    // All texts, each followed by a line feed.
    std::string Text() const {
        std::string text;
        for (const std::string& item : items_) {
            text += item;
            text += '\n';
        }
        return text;
    }

    // The texts joined with `separator`, as the sample programs show an error list.
    std::string Join(const std::string& separator) const {
        std::string text;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (i > 0) {
                text += separator;
            }
            text += items_[i];
        }
        return text;
    }

    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

}  // namespace tvxengine
