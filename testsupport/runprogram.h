// Running a program from a test: its standard output and error apart, its exit code, with
// input fed in and a time-out after which it is killed.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// How to run the program.
struct ProgramRun {
    std::vector<std::string> arguments{};  // after argv[0], which is the program
    std::string input{};                   // written to its standard input, which is then closed
    std::vector<std::pair<std::string, std::string>> environment{};  // added or replacing
    std::vector<std::string> unsetEnvironment{};                     // removed
    std::string workingFolder{};                                     // empty: the test's own
    std::chrono::milliseconds timeout{60000};
};

// What it did.
struct ProgramResult {
    int exitCode = -1;   // its exit status; 128 + the signal number when a signal ended it
    std::string output;  // standard output
    std::string errors;  // standard error
    bool timedOut = false;
    bool started = false;  // false when it could not be started at all (exitCode then 127)
};

// Runs `program` (a path, or a name looked up on PATH) to its end, or until the time-out, when
// it and every process of its group are killed.
ProgramResult runProgram(const std::string& program, const ProgramRun& run = {});

}  // namespace testsupport
