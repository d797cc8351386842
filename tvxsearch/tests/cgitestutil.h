// Running the real tvxsearch program as a CGI program in the tests, and reading its pages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

namespace tvxsearchtest {

// Copies the program to `folder`/cgi-bin/search, beside the settings the caller wrote there,
// builds its collection's index and returns the copy's path.
inline std::string installSearchProgram(const testsupport::TempFolder& folder) {
    const std::string program = (folder / "cgi-bin/search").string();
    std::filesystem::create_directories(folder / "cgi-bin");
    std::filesystem::copy_file(TVXSEARCH_PROGRAM, program,
                               std::filesystem::copy_options::overwrite_existing);
    const auto built = testsupport::runProgram(program, {.arguments = {"--build-index"}});
    EXPECT_EQ(built.exitCode, 0) << built.errors;
    return program;
}

// The CGI reply of `program` to a GET with `query`, as a web server would run it.
inline std::string cgiGet(const std::string& program, const std::string& query) {
    const auto run =
        testsupport::runProgram(program, {.environment = {{"REQUEST_METHOD", "GET"},
                                                          {"QUERY_STRING", query},
                                                          {"SCRIPT_NAME", "/cgi-bin/search"}}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return run.output;
}

// A listed document of a page made from the built-in template; the group is its link.
inline const std::regex& builtInItem() {
    static const std::regex item("<li class=\"hit\" value=\"[0-9]+\"><a href=\"([^\"]*)\">");
    return item;
}

// The links of the documents a results page lists, as the first group of `item` finds them.
inline std::set<std::string> listedLinks(const std::string& page,
                                         const std::regex& item = builtInItem()) {
    std::set<std::string> links;
    for (std::sregex_iterator it(page.begin(), page.end(), item), end; it != end; ++it) {
        links.insert((*it)[1].str());
    }
    return links;
}

// `text` with "&amp;" read back as "&" (a link taken from a page).
inline std::string unescapeAmpersands(std::string text) {
    for (size_t at; (at = text.find("&amp;")) != std::string::npos;) {
        text.replace(at, 5, "&");
    }
    return text;
}

}  // namespace tvxsearchtest
