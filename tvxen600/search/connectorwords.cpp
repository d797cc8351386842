/*
 * Parses the option that gives the connectors their words. readConnectorWords cuts the text into
 * entries, finds the list for the name before the equals sign through Of, and appends the folded
 * words after it to that list. A faulty entry or word adds an error and parsing goes on; going
 * past the word limit ends it, and the words read until then are returned.
 */
#include "tvxen600/search/connectorwords.h"

#include "platform/asciitext.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

using platform::ascii::isCSpace;

bool isWordSeparator(char c) {
    return isCSpace(c) || c == ',';
}

}  // namespace

const std::vector<std::string>* ConnectorWords::Of(const std::string& connector) const {
    // The overload called here only compares names and returns an address, so nothing is changed
    // through the cast.
    return const_cast<ConnectorWords*>(this)->Of(connector);
}

std::vector<std::string>* ConnectorWords::Of(const std::string& connector) {
    if (connector == "and") {
        return &andWords;
    }
    if (connector == "or") {
        return &orWords;
    }
    if (connector == "not") {
        return &notWords;
    }
    if (connector == "w") {
        return &withinWords;
    }
    if (connector == "contains") {
        return &containsWords;
    }
    return nullptr;
}

ConnectorWords readConnectorWords(const std::string& option, std::vector<std::string>& errors) {
    ConnectorWords words;
    // Counts the accepted words of all connectors together; a repeated word counts again, a
    // refused one does not.
    size_t count = 0;
    size_t start = 0;
    while (start < option.size()) {
        size_t end = option.find_first_of(";\n", start);
        if (end == std::string::npos) {
            end = option.size();
        }
        const std::string_view entry =
            platform::ascii::trim(std::string_view(option).substr(start, end - start), isCSpace);
        // Moved on before the checks below, since each of them may continue with the next entry.
        start = end + 1;
        if (entry.empty()) {
            continue;
        }
        const auto refuse = [&](const std::string& why) {
            errors.push_back("BooleanConnectors: \"" + std::string(entry) + "\" " + why);
        };
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            refuse("is not \"connector=words\"");
            continue;
        }
        std::string name =
            platform::ascii::toLower(platform::ascii::trim(entry.substr(0, equals), isCSpace));
        // Of knows this connector only as "w", so both spellings fill the same list.
        if (name == "within") {
            name = "w";
        }
        std::vector<std::string>* list = words.Of(name);
        if (list == nullptr) {
            refuse("names no connector: use and, or, not, within or contains");
            continue;
        }
        const std::string_view listText = entry.substr(equals + 1);
        size_t pos = 0;
        while (pos < listText.size()) {
            while (pos < listText.size() && isWordSeparator(listText[pos])) {
                ++pos;
            }
            size_t wordEnd = pos;
            while (wordEnd < listText.size() && !isWordSeparator(listText[wordEnd])) {
                ++wordEnd;
            }
            // Only separators were left, as after the comma in "and=plus,".
            if (wordEnd == pos) {
                break;
            }
            const std::string word(listText.substr(pos, wordEnd - pos));
            pos = wordEnd;
            // Drops this word alone; the rest of the entry is still read.
            if (word.size() > 64 || word.find_first_of("()\"/") != std::string::npos) {
                refuse("holds a word that is too long or has ( ) \" or /: " + word);
            } else if (++count > kMaxConnectorWords) {
                refuse("goes past " + std::to_string(kMaxConnectorWords) + " words");
                return words;
            } else {
                list->push_back(foldText(word));
            }
        }
    }
    return words;
}

}  // namespace tvxengine::detail
