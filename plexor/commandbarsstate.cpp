/*
 * Carries the toolbar state between CommandBarsState and the current user's registry, under the
 * key the profile gives for its section. Read takes each value on its own, so a missing or
 * unusable one does not cost the others, while Write stops at the first failure. The toolbar's
 * commands pass through FormatCommands on the way out and ParseCommands on the way in.
 */
#include "plexor/commandbarsstate.h"

#include <charconv>

#include "platform/registry.h"
#include "plexor/cplxprofile.h"

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;
using platform::RegistryValueType;

namespace {

const char kSection[] = "CommandBars";
constexpr int kLargestCommand = 65535;

}  // namespace

bool CommandBarsState::Read(const CPlxProfile& profile, CommandBarsState& state) {
    // Reset first, so that a failed open leaves the defaults and nothing from an earlier read.
    state = CommandBarsState();
    RegistryKey key;
    if (key.open(RegistryRoot::kCurrentUser, profile.SectionKey(kSection)) != RegistryStatus::kOk)
        return false;
    RegistryValue value;
    if (key.readValue("Layout", value) == RegistryStatus::kOk &&
        value.type == RegistryValueType::kBinary)
        state.layout = value.data;
    if (key.readValue("Standard", value) == RegistryStatus::kOk &&
        value.type == RegistryValueType::kString)
        state.hasToolbar = ParseCommands(value.data, state.toolbarCommands);
    if (!state.hasToolbar)
        state.toolbarCommands.clear();
    if (key.readValue("Options", value) == RegistryStatus::kOk && value.isDword()) {
        state.hasOptions = true;
        state.options = static_cast<int>(value.dword());
    }
    // An empty "Standard" text parses to an empty list and counts as read; an empty layout does
    // not.
    return !state.layout.empty() || state.hasToolbar || state.hasOptions;
}

bool CommandBarsState::Write(CPlxProfile& profile) const {
    RegistryKey key;
    // The values are written in order without rollback: if "Standard" fails, the new "Layout"
    // stays and "Options" is not touched.
    return key.create(RegistryRoot::kCurrentUser, profile.SectionKey(kSection)) ==
               RegistryStatus::kOk &&
           key.writeValue("Layout", RegistryValue::fromBinary(layout)) == RegistryStatus::kOk &&
           key.writeValue("Standard", RegistryValue::fromString(FormatCommands(toolbarCommands))) ==
               RegistryStatus::kOk &&
           key.writeValue("Options", RegistryValue::fromDword(static_cast<uint32_t>(options))) ==
               RegistryStatus::kOk;
}

std::string CommandBarsState::FormatCommands(const std::vector<int>& commands) {
    std::string text;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(commands[i]);
    }
    return text;
}

bool CommandBarsState::ParseCommands(std::string_view text, std::vector<int>& commands) {
    std::vector<int> parsed;
    if (!text.empty()) {
        const char* position = text.data();
        const char* const end = text.data() + text.size();
        while (true) {
            int number = 0;
            // from_chars skips no spaces, so "1, 2" fails. After a trailing comma, as in "1,", it
            // finds no digits and fails too.
            const auto [next, error] = std::from_chars(position, end, number);
            if (error != std::errc() || next == position || number < 0 || number > kLargestCommand)
                return false;
            parsed.push_back(number);
            if (next == end)
                break;
            if (*next != ',')
                return false;
            position = next + 1;
        }
    }
    // Assigned only once the whole text is accepted; a rejected text leaves the caller's list
    // unchanged.
    commands = std::move(parsed);
    return true;
}
