/*
 * Starts a program with split arguments and extra environment values, optionally feeds it input
 * and collects its output, and optionally waits for it to end. Both run() forms go through
 * start(), which clears the last result, builds the options and replaces process_. Return values
 * say whether these steps worked; the program's own result is in exitCode_.
 */
#include "common/dprocessrunner.h"

#include "common/textencoding.h"
#include "platform/process.h"
#include "platform/programpath.h"

namespace common {

DProcessRunner::DProcessRunner(std::string programPath, std::string arguments)
    : programPath_(std::move(programPath)), arguments_(std::move(arguments)) {
    platform::programFolder(workingFolder_);
}

DProcessRunner::~DProcessRunner() = default;

void DProcessRunner::addEnvironment(std::string name, std::string value) {
    // A repeated name replaces the earlier value in place, so each name is held once.
    for (auto& pair : environment_) {
        if (pair.first == name) {
            pair.second = std::move(value);
            return;
        }
    }
    environment_.emplace_back(std::move(name), std::move(value));
}

std::string DProcessRunner::commandLine() const {
    return "\"" + programPath_ + "\" " + arguments_;
}

std::vector<std::string> DProcessRunner::argumentVector() const {
    std::vector<std::string> argv{programPath_};
    for (std::string& word : platform::splitCommandWords(arguments_)) {
        argv.push_back(std::move(word));
    }
    return argv;
}

int DProcessRunner::run(bool wait) {
    return start(wait, false, {}, nullptr);
}

int DProcessRunner::run(bool wait, std::string_view input, DString& output) {
    output.clear();
    return start(wait, true, input, &output);
}

int DProcessRunner::start(bool wait, bool pipes, std::string_view input, DString* output) {
    started_ = false;
    exitCode_ = -1;
    processId_ = 0;
    platform::ProcessOptions options;
    options.program = programPath_;
    std::vector<std::string> argv = argumentVector();
    // Element 0 is the program path, which options.program already carries; it is always there, so
    // begin() + 1 is valid.
    options.arguments.assign(argv.begin() + 1, argv.end());
    options.workingFolder = workingFolder_;
    for (const auto& [name, value] : environment_) {
        options.extraEnvironment.emplace_back(utf8ToSystemCodePage(name),
                                              utf8ToSystemCodePage(value));
    }
    options.pipes = pipes;
    options.pipeSize = kPipeSize;

    process_ = std::make_unique<platform::Process>();
    platform::ProcessStatus status = process_->start(options);
    if (status == platform::ProcessStatus::kPipeFailed) {
        systemError_ = kPipeError;
        return -1;
    }
    if (status != platform::ProcessStatus::kOk) {
        systemError_ = process_->error();
        return -1;
    }
    started_ = true;
    systemError_ = 0;
    processId_ = process_->id();
    if (pipes) {
        std::string collected;
        // Runs even when wait is false. On failure the output gathered so far is still handed
        // over, started_ stays true and exitCode_ stays -1.
        int error = process_->exchange(input, collected, kPieceSize);
        output->assign(collected);
        if (error != 0) {
            systemError_ = error;
            return -1;
        }
    }
    return wait ? waitForExit() : 0;
}

int DProcessRunner::waitForExit() {
    if (!process_ || !started_)
        return -1;
    int code = -1;
    int error = process_->wait(code);
    if (error != 0) {
        systemError_ = error;
        return -1;
    }
    // A program that ends with code 3 makes this function return 0 and sets exitCode_ to 3.
    exitCode_ = code;
    return 0;
}

}  // namespace common
