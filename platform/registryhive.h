// The keys and values of one registry root (HKEY_CURRENT_USER, ...) in memory, read from and
// written as REGEDIT4 text:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Tolvenix Corp.\plexor]
//   @="default value"
//   "Path"="C:\\Data\\\"x\""        => Path = C:\Data\"x"
//   "Count"=dword:0000002a          => Count = 42
//   "Blob"=hex:01,02,ff,\           => Blob = 01 02 ff 10 (a line ending in "\" goes on)
//     10
//   "Expand"=hex(2):41,00           => type 2 kept with its bytes
//
// Key paths inside a hive are relative to its root, with "\" between names ("" is the root);
// empty names in a path are skipped, so "\Software\\X\" is "Software\X". Key and value names
// compare without regard to ASCII case and keep the case they were first given. Lines beginning
// with ";" are comments; "\r\n" line ends are accepted. Strings know only the escapes \\ and \";
// a backslash before any other character stays as it is. A string holding a line break or NUL
// is written as hex(1) with a NUL terminator, which reads back as the same string.
//
// A text that is not a whole hive is refused, never read in part: a missing "REGEDIT4" line, a
// key line without its "]", a string without its closing quote, a "\" continuation at the end
// of the text, a binary list ending in ",", a value before any key, a key of another root, a
// "[-key]" or "-" deletion entry, or any other line that is not a key, value or comment.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registryvalue.h"

namespace platform {

// A named value of a key; the empty name is the key's default value ("@").
struct RegistryNamedValue {
    std::string name;
    RegistryValue value;
};

// One root's keys and values. Copyable; no file access of its own.
class RegistryHive {
public:
    // `rootName` is the full root name that every key line of the text begins with, such as
    // "HKEY_CURRENT_USER".
    explicit RegistryHive(std::string rootName);

    const std::string& rootName() const { return rootName_; }

    // Replaces the hive's contents with the keys of `text`. An empty or blank text is an empty
    // hive. Returns true, or false with the hive emptied and `error` set to
    // "line N: <problem>".
    bool parse(std::string_view text, std::string& error);

    // The REGEDIT4 text of the hive, keys in order of their lower-case paths.
    std::string format() const;

    // True when the key exists (the root always does).
    bool hasKey(std::string_view path) const;

    // The path of an existing key with the case of its stored names; empty when absent.
    std::string storedPath(std::string_view path) const;

    // Creates the key and its missing parents. Returns false when a name cannot be stored in
    // the text (it holds a line break or NUL).
    bool createKey(std::string_view path);

    // Removes the key with all its subkeys and values. False when absent or for the root.
    bool deleteKey(std::string_view path);

    // The value, or nullptr when the key or the value is absent.
    const RegistryValue* findValue(std::string_view path, std::string_view name) const;

    // Sets the value of an existing key. False when the key is absent or the name holds a line
    // break or NUL.
    bool setValue(std::string_view path, std::string_view name, const RegistryValue& value);

    // Removes a value. False when the key or the value is absent.
    bool deleteValue(std::string_view path, std::string_view name);

    // The names of the key's direct subkeys in lower-case order; empty for an absent key.
    std::vector<std::string> subkeyNames(std::string_view path) const;

    // The key's values in the order they were first set; empty for an absent key.
    std::vector<RegistryNamedValue> values(std::string_view path) const;

    // Splits a key path into its names, skipping empty ones: "\a\\b\" => {"a", "b"}.
    static std::vector<std::string> splitPath(std::string_view path);

    // True when `name` can be written to the text as a key or value name.
    static bool isStorableName(std::string_view name);

private:
    struct Key {
        std::string path;  // with the stored case of each name
        std::vector<RegistryNamedValue> values;
    };

    static std::string lowerCase(std::string_view text);
    static std::string joinPath(const std::vector<std::string>& names);
    Key* findKey(std::string_view path);
    const Key* findKey(std::string_view path) const;
    Key* addKey(const std::vector<std::string>& names);
    static void putValue(Key& key, std::string_view name, const RegistryValue& value);
    bool parseLines(std::string_view text, std::string& error);

    std::string rootName_;
    std::map<std::string, Key> keys_;  // by lower-case path; the root is "" and always present
};

}  // namespace platform
