/*
 * Turns an index job's step numbers, counts and stop flags into window texts and the answer to the
 * job, each function working from its arguments alone, with no state kept between calls.
 */
#include "samplekit/jobstatustext.h"

#include "samplekit/demotext.h"

namespace samplekit {

std::optional<std::string> StepStatusText(int step) {
    switch (step) {
        case 2:
            return "Creating index";
        case 3:
            return "Checking files";
        case 5:
            return "Storing words";
        case 6:
            return "Merging";
        case 7:
            return "Compressing";
        case 8:
            return "Done";
        default:
            return std::nullopt;
    }
}

std::string DoneWithErrorsText(long long count, const std::string& first) {
    if (count == 1)
        return "Done, with an error: " + first;
    return "Done, with " + GroupedCount(count) + " errors; the first: " + first;
}

std::string FileInfoStatusText(const std::string& file, int percent) {
    return "Indexing " + file + (percent == 100 ? "... Done" : "...");
}

int AbortAnswer(bool stopRequested, bool stopImmediatelyRequested) {
    // Tested first, so that with both flags set the answer is -2 and not -1.
    if (stopImmediatelyRequested)
        return -2;
    return stopRequested ? -1 : 0;
}

std::string EngineVersionDigits(int major, int minor, int build) {
    // A number's sign-padded text without its first character: the sign or its space.
    const auto digits = [](int value) { return SignPadded(value).substr(1); };
    // For 6, 40 and -3 the padded texts " 6", " 40" and "-3" lose one character each, which gives
    // "6.40 (3)".
    return digits(major) + "." + digits(minor) + " (" + digits(build) + ")";
}

}  // namespace samplekit
