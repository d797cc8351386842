/*
 * Runs one registry command: run() turns the arguments into a Switches record and hands it to
 * query(), add() or remove(), which work on the hives through RegistryKey. The helpers at the top
 * convert between stored bytes and the text that is typed or shown. Syntax is checked before a key
 * is opened or created, and a change that needs consent is settled before anything is overwritten
 * or deleted. Results and questions go to out_, errors to err_, and the int that each step returns
 * is the exit code, 0 or 1.
 */
#include "tvxreg/regcommand.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "platform/asciitext.h"

namespace tvxreg {

using platform::RegistryKey;
using platform::RegistryNamedValue;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;
using platform::RegistryValueType;

namespace {

// The numeric value of the type is the index, so the order of the names has to follow the enum. A
// number past the end of the table gives "REG_UNKNOWN".
const char* typeName(RegistryValueType type) {
    static const char* const kNames[] = {"REG_NONE",
                                         "REG_SZ",
                                         "REG_EXPAND_SZ",
                                         "REG_BINARY",
                                         "REG_DWORD",
                                         "REG_DWORD_BIG_ENDIAN",
                                         "REG_LINK",
                                         "REG_MULTI_SZ",
                                         "REG_RESOURCE_LIST",
                                         "REG_FULL_RESOURCE_DESCRIPTOR",
                                         "REG_RESOURCE_REQUIREMENTS_LIST",
                                         "REG_QWORD"};
    auto index = static_cast<size_t>(type);
    return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "REG_UNKNOWN";
}

std::string hexBytes(const std::string& bytes) {
    std::string text;
    // The bytes are taken as unsigned: a negative char would be widened to something like FFFFFFFF
    // and no longer fit the two digits that pair has room for.
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

// The data as the conventional tool shows it.
std::string dataText(const RegistryValue& value) {
    switch (value.type) {
        case RegistryValueType::kString:
        case RegistryValueType::kExpandString:
            // The text ends at the first NUL, so a stored terminator is not printed. Without a
            // NUL, find gives npos and substr takes the whole data.
            return value.data.substr(0, value.data.find('\0'));
        case RegistryValueType::kMultiString: {
            std::string text = value.data;
            // Closing NULs are dropped and those between strings are shown as a backslash and a
            // zero, so "one", NUL, "two", NUL, NUL prints as one\0two.
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            std::string shown;
            for (char c : text)
                shown += c == '\0' ? std::string("\\0") : std::string(1, c);
            return shown;
        }
        case RegistryValueType::kDword:
        case RegistryValueType::kQword:
            // The size of the data decides, not the type: 4 or 8 bytes are shown as a number, and
            // any other length falls back to a plain byte dump.
            if (value.data.size() == 4 || value.data.size() == 8) {
                unsigned long long number = 0;
                // The lowest byte is stored first, so the loop runs from the last byte down: 2A 01
                // 00 00 becomes 0x12a.
                for (size_t i = value.data.size(); i-- > 0;) {
                    number = (number << 8) | static_cast<unsigned char>(value.data[i]);
                }
                char text[24];
                std::snprintf(text, sizeof text, "0x%llx", number);
                return text;
            }
            return hexBytes(value.data);
        default:
            return hexBytes(value.data);
    }
}

std::string valueLine(const std::string& name, const RegistryValue& value) {
    return "    " + (name.empty() ? std::string("(Default)") : name) + "    " +
           typeName(value.type) + "    " + dataText(value) + "\n";
}

std::string shownName(const std::string& name) {
    return name.empty() ? "(Default)" : name;
}

// Reads /d for REG_DWORD: decimal, or hexadecimal after "0x".
bool parseDword(const std::string& text, uint32_t& number) {
    // An empty text counts as zero, which lets "add KEY /t REG_DWORD" without /d store 0.
    if (text.empty()) {
        number = 0;
        return true;
    }
    // A bare "0x" has no digits and is not taken as hexadecimal; it then fails as a decimal number
    // at the "x".
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    size_t start = hex ? 2 : 0;
    unsigned long long value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        // Checking after every digit keeps the value within 32 bits before the next
        // multiplication, so the 64-bit sum cannot wrap however long the text is. 4294967295
        // passes and 4294967296 is refused.
        if (value > 0xffffffffULL)
            return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

// Reads /d for REG_BINARY: pairs of hexadecimal digits, "01ff".
bool parseBinary(const std::string& text, std::string& bytes) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    // Each byte needs two digits, so "1ff" is refused and not padded. An empty text passes and
    // gives no bytes.
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]);
        int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The first digit of a pair is the high half: "1f" gives 1 * 16 + 15 = 31. If a later pair
        // is bad, bytes keeps what was read so far, so callers must use it only when the result is
        // true.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// Finds a value by name without regard to case, giving it with its stored name.
bool findValue(RegistryKey& key, const std::string& name, RegistryNamedValue& found) {
    std::vector<RegistryNamedValue> values;
    key.values(values);
    // The loop variable is not const because the match is moved out of the local list. Without a
    // match, found is left as it was.
    for (RegistryNamedValue& named : values) {
        if (platform::ascii::equalsIgnoringCase(named.name, name)) {
            found = std::move(named);
            return true;
        }
    }
    return false;
}

std::string keyText(RegistryRoot root, const std::string& path) {
    std::string text = platform::registryRootName(root);
    // The root itself is shown without a trailing backslash.
    if (!path.empty())
        text += "\\" + path;
    return text;
}

}  // namespace

// What run() read from the command line. The has... flags tell a switch that was left out from one
// given with an empty argument. An empty valueName stands for the default value, so /ve sets
// hasValueName and leaves the name empty.
struct RegCommand::Switches {
    std::string verb;
    RegistryRoot root = RegistryRoot::kCurrentUser;
    std::string subkey;
    bool hasValueName = false;
    std::string valueName;
    bool allValues = false;
    bool recursive = false;
    bool force = false;
    bool hasType = false;
    std::string type;
    bool hasData = false;
    std::string data;
};

RegCommand::RegCommand(std::istream& in, std::ostream& out, std::ostream& err, bool interactive)
    : in_(in), out_(out), err_(err), interactive_(interactive) {}

const char* RegCommand::usage() {
    // The raw string needs its own delimiter because the text contains a closing parenthesis
    // followed by a quote, as in "(Default)", which would end a plain one.
    return R"usage(Usage:
  tvxreg query  KEY [/v NAME | /ve] [/s]
  tvxreg add    KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]
  tvxreg delete KEY [/v NAME | /ve | /va] [/f]
  tvxreg --help

KEY     ROOT\Subkey, ROOT one of HKEY_CURRENT_USER (HKCU), HKEY_LOCAL_MACHINE (HKLM),
        HKEY_CLASSES_ROOT (HKCR); names are separated by "\" (quote KEY in the shell).
/v      the value NAME; /ve the default value (shown as "(Default)").
/va     delete every value of KEY, keeping its subkeys.
/s      query KEY and all its subkeys; with /v, only the keys that hold the value.
/t      REG_SZ (the default), REG_DWORD or REG_BINARY.
/d      the data: text for REG_SZ; a decimal or 0x-hexadecimal number for REG_DWORD;
        pairs of hexadecimal digits for REG_BINARY ("01ff"). /t or /d without /v sets the
        default value.
/f      change without asking. Overwriting an existing value and every delete ask
        "(Yes/No)?" first when tvxreg runs on a terminal. In a run without a terminal
        (a script, a pipe) nothing is asked: such a change is refused unless /f is given,
        with exit code 1 and the registry left as it was.

Hives: HKCU is $XDG_CONFIG_HOME/tolvenix/user.reg (default ~/.config/tolvenix/user.reg);
HKLM and HKCR are /etc/tolvenix/system.reg and /etc/tolvenix/classes.reg, which only their
owner may change. TOLVENIX_REGISTRY_DIR names one folder for all three instead (user.reg,
system.reg, classes.reg).

Exit code 0 on success, 1 on any error (written to standard error as "ERROR: ...").
)usage";
}

int RegCommand::success() {
    out_ << "The operation completed successfully.\n";
    return 0;
}

int RegCommand::syntaxError(const std::string& detail) {
    err_ << "ERROR: Invalid syntax." << (detail.empty() ? "" : " " + detail) << "\n"
         << "Type \"tvxreg --help\" for usage.\n";
    return 1;
}

// Turns a failed status into a message and exit code 1. The key has to be the object whose call
// failed, since the details come from its errorMessage(). kNotFound has a fixed text and does not
// use the key, so query() can pass it after a search that found nothing in a key that opened well.
int RegCommand::registryError(const RegistryKey& key, RegistryStatus status) {
    switch (status) {
        case RegistryStatus::kNotFound:
            err_ << "ERROR: The system was unable to find the specified registry key or value.\n";
            break;
        case RegistryStatus::kAccessDenied:
            err_ << "ERROR: Access is denied.\n" << key.errorMessage() << "\n";
            break;
        default:
            err_ << "ERROR: " << key.errorMessage() << "\n";
            break;
    }
    return 1;
}

bool RegCommand::confirm(const std::string& question) {
    for (;;) {
        // The flush puts the question on the screen before the program waits for input, as the
        // text does not end with a newline.
        out_ << question << " (Yes/No)? " << std::flush;
        std::string answer;
        // End of input counts as "no", so a closed stream neither confirms a change nor keeps the
        // loop going. Any other answer that is not understood, an empty line included, asks again.
        if (!std::getline(in_, answer))
            return false;
        answer = platform::ascii::toLower(answer);
        if (answer == "y" || answer == "yes")
            return true;
        if (answer == "n" || answer == "no")
            return false;
    }
}

// Checks run from the general to the particular: help, operation, KEY, then the switches. Each
// failure returns before the registry is touched.
int RegCommand::run(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return syntaxError();
    std::string verb = platform::ascii::toLower(arguments[0]);
    auto isHelp = [](const std::string& word) {
        return word == "--help" || word == "-h" || word == "/?" || word == "-?";
    };
    // Help is looked for before the operation is checked, so "query /?" prints the usage and so
    // does an unknown word followed by "--help", both with exit code 0.
    if (isHelp(verb) || (arguments.size() > 1 && isHelp(arguments[1]))) {
        out_ << usage();
        return 0;
    }
    if (verb != "query" && verb != "add" && verb != "delete") {
        return syntaxError("Unknown operation \"" + arguments[0] + "\".");
    }
    if (arguments.size() < 2)
        return syntaxError("KEY is missing.");

    Switches switches;
    switches.verb = verb;
    const std::string& key = arguments[1];
    size_t separator = key.find('\\');
    // Without a backslash separator is npos, so substr takes the whole argument as the root and
    // the subkey stays empty.
    if (!platform::parseRegistryRootName(key.substr(0, separator), switches.root)) {
        err_ << "ERROR: Invalid key name.\nType \"tvxreg --help\" for usage.\n";
        return 1;
    }
    if (separator != std::string::npos)
        switches.subkey = key.substr(separator + 1);

    for (size_t i = 2; i < arguments.size(); ++i) {
        std::string word = platform::ascii::toLower(arguments[i]);
        // A leading dash is read as a slash, so "-v" and "/v" are the same switch. Only this
        // lowered copy is changed; names and data are taken from the original argument.
        if (!word.empty() && word[0] == '-')
            word[0] = '/';
        bool hasNext = i + 1 < arguments.size();
        // The conditions also reject misuse: a repeated switch, one that does not belong to the
        // operation, or one whose argument is missing matches no branch and ends as "Unexpected".
        if (word == "/v" && hasNext && !switches.hasValueName) {
            switches.hasValueName = true;
            // The next argument is consumed unseen, so a value may itself be named "/f" without
            // being read as a switch.
            switches.valueName = arguments[++i];
        } else if (word == "/ve" && !switches.hasValueName) {
            switches.hasValueName = true;
        } else if (word == "/va" && verb == "delete" && !switches.allValues) {
            switches.allValues = true;
        } else if (word == "/s" && verb == "query" && !switches.recursive) {
            switches.recursive = true;
        } else if (word == "/f" && verb != "query" && !switches.force) {
            switches.force = true;
        } else if (word == "/t" && hasNext && verb == "add" && !switches.hasType) {
            switches.hasType = true;
            // Upper case lets "reg_dword" match the names that add() compares with.
            switches.type = platform::ascii::toUpper(arguments[++i]);
        } else if (word == "/d" && hasNext && verb == "add" && !switches.hasData) {
            switches.hasData = true;
            switches.data = arguments[++i];
        } else {
            return syntaxError("Unexpected \"" + arguments[i] + "\".");
        }
    }
    if (switches.allValues && switches.hasValueName)
        return syntaxError("/va goes without /v.");
    if (verb == "query")
        return query(switches);
    if (verb == "add")
        return add(switches);
    // Only "delete" is left here, since other operations were refused above.
    return remove(switches);
}

void RegCommand::printKey(RegistryKey& key, const std::string& shownKey) {
    std::vector<RegistryNamedValue> values;
    key.values(values);
    out_ << "\n" << shownKey << "\n";
    for (const RegistryNamedValue& named : values)
        out_ << valueLine(named.name, named.value);
}

// Walks the tree depth first, printing a key before its subkeys. With a value name only the keys
// that hold it are printed, and matches, shared by the whole walk, counts them; without one it
// stays untouched.
int RegCommand::queryRecursive(RegistryKey& key, const std::string& shownKey,
                               const Switches& switches, int& matches) {
    if (!switches.hasValueName) {
        printKey(key, shownKey);
    } else {
        RegistryNamedValue found;
        if (findValue(key, switches.valueName, found)) {
            out_ << "\n" << shownKey << "\n" << valueLine(found.name, found.value);
            ++matches;
        }
    }
    std::vector<std::string> names;
    key.subkeyNames(names);
    for (const std::string& name : names) {
        RegistryKey subkey;
        // A subkey that does not open is passed over and the walk goes on with the next name.
        if (key.openSubkey(name, subkey) == RegistryStatus::kOk) {
            queryRecursive(subkey, shownKey + "\\" + name, switches, matches);
        }
    }
    return 0;
}

int RegCommand::query(const Switches& switches) {
    RegistryKey key;
    RegistryStatus status = key.open(switches.root, switches.subkey);
    if (status != RegistryStatus::kOk)
        return registryError(key, status);
    // The heading uses the path as the opened key gives it, not as it was typed.
    std::string shownKey = keyText(switches.root, key.path());
    if (switches.recursive) {
        int matches = 0;
        queryRecursive(key, shownKey, switches, matches);
        if (switches.hasValueName) {
            out_ << "\nEnd of search: " << matches << " match(es) found.\n";
            // The summary line with its count is printed even when nothing matched; the error and
            // exit code 1 come after it.
            if (matches == 0)
                return registryError(key, RegistryStatus::kNotFound);
        } else {
            out_ << "\n";
        }
        return 0;
    }
    if (switches.hasValueName) {
        RegistryNamedValue found;
        if (!findValue(key, switches.valueName, found)) {
            return registryError(key, RegistryStatus::kNotFound);
        }
        out_ << "\n" << shownKey << "\n" << valueLine(found.name, found.value) << "\n";
        return 0;
    }
    printKey(key, shownKey);
    out_ << "\n";
    std::vector<std::string> names;
    // Without /s the subkeys are only listed by their full path, one level deep, and their values
    // are not read.
    key.subkeyNames(names);
    for (const std::string& name : names)
        out_ << shownKey << "\\" << name << "\n";
    return 0;
}

// The data is converted before the key is created, so a wrong type or number leaves no new key
// behind.
int RegCommand::add(const Switches& switches) {
    std::string type = switches.hasType ? switches.type : "REG_SZ";
    RegistryValue value;
    if (type == "REG_SZ") {
        value = RegistryValue::fromString(switches.data);
    } else if (type == "REG_DWORD") {
        uint32_t number = 0;
        if (!parseDword(switches.data, number)) {
            return syntaxError("Specify a number from 0 to 4294967295 for /d.");
        }
        value = RegistryValue::fromDword(number);
    } else if (type == "REG_BINARY") {
        std::string bytes;
        if (!parseBinary(switches.data, bytes)) {
            return syntaxError("Specify pairs of hexadecimal digits for /d.");
        }
        value = RegistryValue::fromBinary(bytes);
    } else {
        return syntaxError("Unknown type \"" + switches.type +
                           "\": use REG_SZ, REG_DWORD or "
                           "REG_BINARY.");
    }
    // KEY alone just creates the key. With /t or /d but no /v, valueName is empty and the default
    // value is written.
    bool setsValue = switches.hasValueName || switches.hasType || switches.hasData;

    RegistryKey key;
    RegistryStatus status = key.create(switches.root, switches.subkey);
    if (status != RegistryStatus::kOk)
        return registryError(key, status);
    if (!setsValue)
        return success();
    RegistryValue existing;
    // With /f the old value is not even read. Otherwise only a successful read leads to the
    // question; a value that is not there is written straight away.
    if (!switches.force && key.readValue(switches.valueName, existing) == RegistryStatus::kOk) {
        // Refusing here changes nothing, although create() has already run: a value that exists
        // means its key was there before.
        if (!interactive_) {
            err_ << "ERROR: Value " << shownName(switches.valueName)
                 << " exists. Add /f to overwrite it; tvxreg asks only on a terminal.\n";
            return 1;
        }
        if (!confirm("Value " + shownName(switches.valueName) + " exists, overwrite")) {
            out_ << "The operation was cancelled by the user.\n";
            return 1;
        }
    }
    status = key.writeValue(switches.valueName, value);
    if (status != RegistryStatus::kOk)
        return registryError(key, status);
    return success();
}

int RegCommand::remove(const Switches& switches) {
    if (platform::RegistryHive::splitPath(switches.subkey).empty()) {
        err_ << "ERROR: Invalid key name. A root key cannot be deleted.\n";
        return 1;
    }
    RegistryKey key;
    RegistryStatus status = key.open(switches.root, switches.subkey);
    if (status != RegistryStatus::kOk)
        return registryError(key, status);
    std::string shownKey = keyText(switches.root, key.path());
    RegistryValue existing;
    std::string question;
    if (switches.hasValueName) {
        // The value is looked up before the question, so a missing one is reported as an error and
        // the user is not asked about it.
        status = key.readValue(switches.valueName, existing);
        if (status != RegistryStatus::kOk)
            return registryError(key, status);
        question = "Delete the registry value " + shownName(switches.valueName);
    } else if (switches.allValues) {
        question = "Delete all values under the registry key " + shownKey;
    } else {
        question = "Permanently delete the registry key " + shownKey;
    }
    // Unlike add(), which asks only about an existing value, every deletion needs /f or a "yes".
    // Nothing has been removed up to this point.
    if (!switches.force) {
        if (!interactive_) {
            err_ << "ERROR: Add /f to delete without a question; tvxreg asks only on a "
                    "terminal.\n";
            return 1;
        }
        if (!confirm(question)) {
            out_ << "The operation was cancelled by the user.\n";
            return 1;
        }
    }
    if (switches.hasValueName) {
        status = key.deleteValue(switches.valueName);
    } else if (switches.allValues) {
        std::vector<RegistryNamedValue> values;
        key.values(values);
        for (const RegistryNamedValue& named : values) {
            status = key.deleteValue(named.name);
            // A value that is already gone counts as deleted, and the status is set back to kOk so
            // that it does not turn into an error below. Any other failure stops the loop; values
            // deleted before it stay deleted. A key without values keeps the kOk from open() and
            // succeeds.
            if (status != RegistryStatus::kOk && status != RegistryStatus::kNotFound)
                break;
            status = RegistryStatus::kOk;
        }
    } else {
        // A key is deleted from its root by its path, not through its own object. A failure is
        // reported right here because the message then belongs to root, while the check below asks
        // key.
        RegistryKey root;
        status = root.open(switches.root, "");
        if (status == RegistryStatus::kOk)
            status = root.deleteKey(key.path());
        if (status != RegistryStatus::kOk)
            return registryError(root, status);
    }
    if (status != RegistryStatus::kOk)
        return registryError(key, status);
    return success();
}

}  // namespace tvxreg
