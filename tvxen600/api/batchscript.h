// Runs batch scripts: a small line-oriented language that drives index and search jobs
// (docs/batch-scripts.md).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvxengine {
class SearchResults;
class Server;
}  // namespace tvxengine

namespace tvxengine::detail {

// Where a script's output goes.
struct ScriptOutput {
    std::function<void(const std::string&)> message;      // results, echo
    std::function<void(const std::string&)> error;        // "Line N: what went wrong"
    std::function<void(int, const std::string&)> status;  // job steps: number, text
};

// Runs scripts against one engine. Each line is one command; an error is reported with its
// line number and the script goes on with the next line.
class BatchScript {
public:
    BatchScript(Server& server, ScriptOutput output);

    // Runs the script file `path`; returns the number of errors (1 when it cannot be read).
    int RunFile(const std::string& path);
    // Runs the script text; returns the number of errors.
    int Run(const std::string& text);

private:
    using Settings = std::map<std::string, std::string>;
    // "convert N FORMAT FILE" and "report FROM TO FILE" on the results of the last search
    // (batchscriptoutput.cpp); each returns what went wrong, one text per error.
    std::vector<std::string> Convert(const std::string& arguments, const Settings& settings);
    std::vector<std::string> Report(const std::string& arguments, const Settings& settings);
    // "hits N": result N's hit positions, hit byte offsets and (for a PDF) highlight data.
    std::vector<std::string> Hits(const std::string& arguments);

    Server& server_;
    ScriptOutput output_;
    std::shared_ptr<SearchResults> lastResults_;  // of the last "search"
};

}  // namespace tvxengine::detail
