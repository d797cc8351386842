/*
 * Runs a plain-text script, one command per line, against a search server and reports through the
 * callbacks of ScriptOutput. RunFile reads a whole file and passes its text to Run, which splits
 * each line into a command and the rest. "set" lines fill a settings map that lasts for one Run,
 * and later commands take their paths, filters and limits from it, so a setting has to stand above
 * the line that uses it. "option" lines go to the server's options instead. A bad line is reported
 * with its number and counted, and the script goes on with the next one.
 */
#include "tvxen600/api/batchscript.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/indexjob.h"
#include "engine/jobstatushandler.h"
#include "engine/options.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "engine/wordlistbuilder.h"
#include "platform/asciitext.h"

namespace tvxengine::detail {

namespace {

using platform::ascii::toLower;

std::string trim(std::string_view s) {
    return std::string(platform::ascii::trim(s, platform::ascii::isLineSpace));
}

// A value in double quotes loses them: set IndexPath "/a b" => /a b
std::string unquote(const std::string& s) {
    // The quotes go only if the closing one is the next quote after the opening one: "a" "b" stays
    // as it is, since the quote found from position 1 is not the last character. A pair with
    // nothing between gives an empty text, and a single quote character is too short to match.
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' && s.find('"', 1) == s.size() - 1
               ? s.substr(1, s.size() - 2)
               : s;
}

// Accepts a text only if all of it is one int. Base 0 lets the prefix choose the base, so "0x20"
// is 32 and "010" is 8. "12abc" stops after two characters and is refused, but value has already
// become 12 by then, so callers must go by the result.
bool parseNumber(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    size_t used = 0;
    try {
        value = std::stoi(text, &used, 0);
    } catch (const std::exception&) {
        // std::stoi throws both for a text without a number and for one outside the range of int.
        return false;
    }
    return used == text.size();
}

// Unlike parseNumber, this leaves value untouched when it returns false, so a caller's default
// survives.
bool parseBool(const std::string& text, bool& value) {
    const std::string v = toLower(text);
    if (v == "1" || v == "true" || v == "yes" || v == "on") {
        value = true;
        return true;
    }
    if (v == "0" || v == "false" || v == "no" || v == "off") {
        value = false;
        return true;
    }
    return false;
}

// Reports an index job's steps through the status output.
class StepReporter : public JobStatusHandler {
public:
    // Only a reference is kept, so the ScriptOutput must outlive the reporter. Run passes the
    // script's own output_ member and uses the reporter within a single "index" line.
    explicit StepReporter(const ScriptOutput& output) : output_(output) {}
    void ReceiveStep(int step) override {
        // The step number is the index, and the empty first entry keeps step 1 at position 1.
        // Steps that are not passed on still need their entry, or the names after them would
        // shift.
        static const char* const kNames[] = {"",
                                             "Opening index",
                                             "Creating index",
                                             "Checking files",
                                             "Indexing",
                                             "Storing words",
                                             "Merging words into index",
                                             "Compressing index",
                                             "Indexing complete",
                                             "Verifying index",
                                             "Merging indexes"};
        // The range test protects the access to kNames, so its upper limit of 10 has to grow with
        // the table. Two steps are left out even though they have names.
        if (output_.status && step > 0 && step <= 10 && step != kStepIndexingFile &&
            step != kStepStoringWords) {
            output_.status(step, kNames[step]);
        }
    }

private:
    const ScriptOutput& output_;
};

// Words on each side of the word of "listwords" when the line gives no range.
constexpr int kDefaultWordRange = 5;

// The kind of each setting a script may give.
enum class Kind { kText, kNumber, kFlag };

// Decides which names "set" accepts and how their values are checked. Keys must be in lower case,
// because "set" lowers the name before the lookup and the readers in Run ask for lower-case names.
const std::map<std::string, Kind>& settingKinds() {
    static const std::map<std::string, Kind> kinds = {
        {"indexpath", Kind::kText},
        {"toadddir", Kind::kText},
        {"toaddincludefilters", Kind::kText},
        {"toaddexcludefilters", Kind::kText},
        {"storedfields", Kind::kText},
        {"indexestomerge", Kind::kText},
        {"createrelativepaths", Kind::kFlag},
        {"indexestosearch", Kind::kText},
        {"request", Kind::kText},
        {"stemming", Kind::kFlag},
        {"phonic", Kind::kFlag},
        {"fuzziness", Kind::kNumber},
        {"naturallanguage", Kind::kFlag},
        {"maxfilestoretrieve", Kind::kNumber},
        {"autostoplimit", Kind::kNumber},
        {"timeoutseconds", Kind::kNumber},
        {"searchflags", Kind::kNumber},
        {"includefilters", Kind::kText},
        {"excludefilters", Kind::kText},
        {"outputlistname", Kind::kText},
        {"maxwords", Kind::kNumber},
        {"beforehit", Kind::kText},
        {"afterhit", Kind::kText},
        {"header", Kind::kText},
        {"footer", Kind::kText},
        {"contextheader", Kind::kText},
        {"fileheader", Kind::kText},
        {"filefooter", Kind::kText},
        {"wordsofcontext", Kind::kNumber},
        {"paragraphsofcontext", Kind::kNumber},
    };
    return kinds;
}

}  // namespace

BatchScript::BatchScript(Server& server, ScriptOutput output)
    : server_(server), output_(std::move(output)) {}

// Returns the number of errors Run counted, or 1 if the file cannot be read, which a caller cannot
// tell from a script with one error by the number alone.
int BatchScript::RunFile(const std::string& path) {
    // A folder opens like a file but reads as nothing: it is no more a script than a file that
    // cannot be opened.
    std::error_code ec;
    std::ifstream in;
    // With the error code this call does not throw. A missing path is simply no folder, and the
    // open that follows then fails.
    if (!std::filesystem::is_directory(path, ec)) {
        in.open(path, std::ios::binary);
    }
    std::ostringstream text;
    if (in.is_open()) {
        text << in.rdbuf();
    }
    // The input stream is tested, not the text stream: inserting an empty file sets the fail bit
    // on the text stream, yet an empty script is valid and gives 0 errors.
    if (!in.is_open() || in.bad()) {
        if (output_.error) {
            output_.error("Unable to open batch script " + path);
        }
        return 1;
    }
    return Run(text.str());
}

// Returns the number of errors, not of bad lines, since one "index" line can report several. The
// settings start empty on every call, while lastResults_ belongs to the object and stays from one
// call to the next.
int BatchScript::Run(const std::string& text) {
    std::map<std::string, std::string> settings;
    int errors = 0;
    int lineNumber = 0;
    std::istringstream lines(text);
    std::string raw;
    const auto say = [&](const std::string& message) {
        if (output_.message) {
            output_.message(message);
        }
    };
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // Counts the error even when no error callback is set, so the return value of Run holds
        // for silent callers too.
        const auto fail = [&](const std::string& what) {
            ++errors;
            if (output_.error) {
                output_.error("Line " + std::to_string(lineNumber) + ": " + what);
            }
        };
        const std::string line = trim(raw);
        // The line is already trimmed, so an indented # also starts a comment; a # further on is
        // part of the command. Skipped lines have been counted, which keeps the reported numbers
        // equal to those in the file.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // An unset setting reads as an empty text. find is used because operator[] would add an
        // empty entry to the map, which is also handed to Convert and Report.
        const auto get = [&](const char* name) {
            auto it = settings.find(name);
            return it == settings.end() ? std::string() : it->second;
        };
        // The result of parseNumber can be ignored here: "set" stores a number setting only after
        // the same check, so parsing fails only for an unset one, which then reads as 0. This
        // holds only for names listed as kNumber.
        const auto number = [&](const char* name) {
            int value = 0;
            parseNumber(get(name), value);
            return value;
        };
        const auto flag = [&](const char* name) {
            bool value = false;
            parseBool(get(name), value);
            return value;
        };
        // Falling back to indexpath lets a script build an index and search it without naming it
        // twice.
        const auto indexesToSearch = [&] {
            return get("indexestosearch").empty() ? get("indexpath") : get("indexestosearch");
        };
        // For "search apple pie" the blank is at 6, which gives the command "search" and the rest
        // "apple pie". Without a blank, npos makes the whole line the command.
        const size_t space = line.find_first_of(" \t");
        const std::string command = toLower(line.substr(0, space));
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        if (command == "echo") {
            say(rest);
        } else if (command == "clear") {
            // Only the settings go; options already saved and the results of the last search stay.
            settings.clear();
        } else if (command == "set") {
            const size_t gap = rest.find_first_of(" \t");
            const std::string name = toLower(rest.substr(0, gap));
            const std::string value =
                gap == std::string::npos ? "" : unquote(trim(rest.substr(gap)));
            const auto kind = settingKinds().find(name);
            int numberValue = 0;
            bool flagValue = false;
            // The order of these tests matters: kind may be read only after the lookup is known to
            // have succeeded. A refused value leaves the earlier one in place.
            if (name.empty()) {
                fail("\"set\" needs a setting name and a value");
            } else if (kind == settingKinds().end()) {
                fail("unknown setting \"" + rest.substr(0, gap) + "\"");
            } else if (kind->second == Kind::kNumber && !parseNumber(value, numberValue)) {
                fail("the setting " + rest.substr(0, gap) + " needs a number, not \"" + value +
                     "\"");
            } else if (kind->second == Kind::kFlag && !parseBool(value, flagValue)) {
                fail("the setting " + rest.substr(0, gap) + " needs yes or no, not \"" + value +
                     "\"");
            } else {
                // The checked text is stored, not the parsed value, so one map serves all kinds
                // and the readers parse again. A text setting may be empty, so "set request" alone
                // blanks it.
                settings[name] = value;
            }
        } else if (command == "option") {
            const size_t gap = rest.find_first_of(" \t");
            const std::string name = toLower(rest.substr(0, gap));
            const std::string value =
                gap == std::string::npos ? "" : unquote(trim(rest.substr(gap)));
            // Each "option" line works on its own options object, and Save is reached only if both
            // name and value were accepted.
            auto options = server_.NewOptions();
            int optionNumber = 0;
            const bool isNumber = parseNumber(value, optionNumber);
            bool known = true;
            bool needsNumber = true;
            // A number option is matched only if its value is a number. With "option hyphens abc"
            // every branch fails, and the last one finds that the name is known, so the message is
            // about the value and not the name.
            if (name == "binaryfiles" && isNumber) {
                options->SetBinaryFiles(optionNumber);
            } else if (name == "hyphens" && isNumber) {
                options->SetHyphens(optionNumber);
            } else if (name == "indexnumbers" && isNumber) {
                options->SetIndexNumbers(optionNumber);
            } else if (name == "maxwordlength" && isNumber) {
                options->SetMaxWordLength(optionNumber);
            } else if (name == "titlesize" && isNumber) {
                options->SetTitleSize(optionNumber);
            } else if (name == "maxstoredfieldsize" && isNumber) {
                options->SetMaxStoredFieldSize(optionNumber);
            } else if (name == "maxwordstoretrieve" && isNumber) {
                options->SetMaxWordsToRetrieve(optionNumber);
            } else if (name == "noisewordlist") {
                options->SetNoiseWordList(value);
                needsNumber = false;
            } else if (name == "alphabet") {
                options->SetAlphabet(value);
                needsNumber = false;
            } else if (name == "stemmingrulesfile") {
                options->SetStemmingRulesFile(value);
                needsNumber = false;
            } else if (name == "xmlignoretags") {
                options->SetXmlIgnoreTags(value);
                needsNumber = false;
            } else {
                // These names must match the number branches above. One missing here would be
                // reported as an unknown option whenever its value is not a number.
                known = name == "binaryfiles" || name == "hyphens" || name == "indexnumbers" ||
                        name == "maxwordlength" || name == "titlesize" ||
                        name == "maxstoredfieldsize" || name == "maxwordstoretrieve";
            }
            if (!known) {
                fail("unknown option \"" + rest.substr(0, gap) + "\"");
            } else if (needsNumber && !isNumber) {
                fail("the option " + rest.substr(0, gap) + " needs a number, not \"" + value +
                     "\"");
            } else {
                options->Save();
            }
        } else if (command == "index") {
            auto job = server_.NewIndexJob();
            std::istringstream words(toLower(rest));
            std::string action;
            bool ok = true;
            bool any = false;
            // The loop goes on after an unknown action so that all of them on the line are
            // reported; the job is then dropped before Execute, even if other actions were valid.
            while (words >> action) {
                any = true;
                if (action == "create") {
                    job->SetActionCreate(true);
                } else if (action == "add") {
                    job->SetActionAdd(true);
                } else if (action == "removedeleted") {
                    job->SetActionRemoveDeleted(true);
                } else if (action == "compress") {
                    job->SetActionCompress(true);
                } else if (action == "verify") {
                    job->SetActionVerify(true);
                } else if (action == "merge") {
                    job->SetActionMerge(true);
                } else {
                    fail("unknown index action \"" + action + "\"");
                    ok = false;
                }
            }
            if (!any) {
                fail(
                    "\"index\" needs at least one action (create, add, removedeleted, compress, "
                    "verify, merge)");
                ok = false;
            }
            if (!ok) {
                continue;
            }
            const bool relative = flag("createrelativepaths");
            job->SetIndexPath(get("indexpath"));
            job->SetToAddDir(get("toadddir"));
            job->SetToAddIncludeFilters(get("toaddincludefilters"));
            job->SetToAddExcludeFilters(get("toaddexcludefilters"));
            job->SetStoredFields(get("storedfields"));
            job->SetIndexesToMerge(get("indexestomerge"));
            job->SetCreateRelativePaths(relative);
            // The job gets only a pointer, so the reporter has to be alive for the whole of
            // Execute.
            StepReporter reporter(output_);
            job->SetStatusHandler(&reporter);
            job->Execute();
            // The list is held in a variable because calling Items() on a temporary in the loop
            // header could leave the loop reading a list that is already destroyed.
            const StringList jobErrors = job->Errors();
            for (const std::string& error : jobErrors.Items()) {
                fail(error);
            }
            say("Index " + job->IndexPath() + ": " + std::to_string(job->DocsIndexed()) +
                " documents, " + std::to_string(job->WordsInIndex()) + " words");
        } else if (command == "search") {
            auto job = server_.NewSearchJob();
            // A request on the line goes before the setting but does not change it, so a later
            // bare "search" uses the setting again.
            job->SetRequest(rest.empty() ? get("request") : rest);
            job->SetIndexesToSearch(indexesToSearch());
            job->SetStemming(flag("stemming"));
            job->SetPhonic(flag("phonic"));
            job->SetNaturalLanguage(flag("naturallanguage"));
            job->SetFuzziness(number("fuzziness"));
            job->SetMaxFilesToRetrieve(number("maxfilestoretrieve"));
            job->SetAutoStopLimit(number("autostoplimit"));
            job->SetTimeoutSeconds(number("timeoutseconds"));
            job->SetSearchFlags(number("searchflags"));
            job->SetIncludeFilters(get("includefilters"));
            job->SetExcludeFilters(get("excludefilters"));
            job->SetOutputListName(get("outputlistname"));
            job->Execute();
            const StringList jobErrors = job->Errors();
            for (const std::string& error : jobErrors.Items()) {
                fail(error);
            }
            auto results = job->Results();
            // Kept in the object so that the results outlast this line; the next search replaces
            // them.
            lastResults_ = results;
            say("Found " + std::to_string(results->Count()) + " documents with " +
                std::to_string(results->TotalHits()) + " hits for " + job->Request());
            for (int i = 0; i < results->Count(); ++i) {
                // Selects the document that DocName, DocHitCount and DocHits then describe, so it
                // has to come first.
                results->GetNthDoc(i);
                say("  " + results->DocName() + " (" + std::to_string(results->DocHitCount()) +
                    " hits: " + results->DocHits() + ")");
            }
        } else if (command == "words" || command == "listwords") {
            // listwords WORD [RANGE]: the word is the first piece, the range the second.
            std::istringstream pieces(rest);
            std::string word;
            std::string rangeText;
            std::string extra;
            // The third piece is read only to notice too much input: "listwords apple 3 x" puts
            // "x" in extra and is refused. "words" ignores the pieces and takes the whole rest as
            // its request.
            pieces >> word >> rangeText >> extra;
            int range = kDefaultWordRange;
            if (command == "listwords" && (word.empty() || !extra.empty())) {
                fail("\"listwords\" needs a word and, if wanted, a range");
                continue;
            }
            // Without a range the default stays. The test for an empty text is needed because
            // parseNumber refuses one.
            if (command == "listwords" && !rangeText.empty() && !parseNumber(rangeText, range)) {
                fail("the range of \"listwords\" needs a number, not \"" + rangeText + "\"");
                continue;
            }
            auto builder = server_.NewWordListBuilder();
            // Stays at -1 if the index does not open, so only errors are reported; a list of 0
            // words still prints its heading.
            int listed = -1;
            std::string heading;
            if (builder->OpenIndex(indexesToSearch()) == 0) {
                if (command == "words") {
                    const std::string request = rest.empty() ? get("request") : rest;
                    // The switches can only add bits to searchflags. "set stemming no" does not
                    // remove a stemming bit that searchflags already holds.
                    int flags = number("searchflags");
                    flags |= flag("stemming") ? kSearchStemming : 0;
                    flags |= flag("phonic") ? kSearchPhonic : 0;
                    // The flag only turns fuzzy matching on; the level itself goes to
                    // ListMatchingWords as a separate argument.
                    flags |= number("fuzziness") > 0 ? kSearchFuzzy : 0;
                    listed = builder->ListMatchingWords(request, number("maxwords"), flags,
                                                        number("fuzziness"));
                    heading = "Words matching " + request + ": ";
                } else {
                    listed = builder->ListWords(word, range);
                    heading = "Words around " + word + ": ";
                }
            }
            const StringList listErrors = builder->Errors();
            for (const std::string& error : listErrors.Items()) {
                fail(error);
            }
            if (listed >= 0) {
                say(heading + std::to_string(listed));
                for (int i = 0; i < listed; ++i) {
                    say("  " + builder->GetNthWord(i) + " (" +
                        std::to_string(builder->GetNthWordCount(i)) + " documents)");
                }
            }
        } else if (command == "convert" || command == "report" || command == "hits") {
            // These commands return their problems as texts, so that line numbers and counting
            // stay with fail. "hits" is not given the settings, so "set" lines have no effect on
            // it through this call.
            const std::vector<std::string> problems = command == "convert" ? Convert(rest, settings)
                                                      : command == "report" ? Report(rest, settings)
                                                                            : Hits(rest);
            for (const std::string& problem : problems) {
                fail(problem);
            }
        } else {
            // Quotes the command as it was written, not in lower case.
            fail("unknown command \"" + line.substr(0, space) + "\"");
        }
    }
    return errors;
}

}  // namespace tvxengine::detail
