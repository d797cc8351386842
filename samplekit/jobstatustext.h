// What the sample programs' index windows show from their jobs' status callbacks, and how
// they answer the job's question whether to stop.
#pragma once

#include <optional>
#include <string>

namespace samplekit {

// The status text of a step of an index job (IndexJob::Step): "Creating index" (2),
// "Checking files" (3), "Storing words" (5), "Merging" (6), "Compressing" (7), "Done" (8);
// nothing for any other step, which leaves the status as it was.
std::optional<std::string> StepStatusText(int step);

// What an index window says after a run that went to its end with errors in its job's Errors
// (files or folders the engine could not read, documents it could not index):
//   (1, "Not indexed /d/x.pdf: damaged") => "Done, with an error: Not indexed /d/x.pdf: damaged"
//   (3, "Unable to read /d/y: ...") => "Done, with 3 errors; the first: Unable to read /d/y: ..."
std::string DoneWithErrorsText(long long count, const std::string& first);

// "Indexing <file>..." while a document is read, "Indexing <file>... Done" at 100 percent.
std::string FileInfoStatusText(const std::string& file, int percent);

// CheckForAbort's answer: -2 (stop at once) when an immediate stop was asked for, else -1
// (stop, keeping the work done) when a stop was asked for, else 0 (go on).
int AbortAnswer(bool stopRequested, bool stopImmediatelyRequested);

// The engine's version as the data source samples show it: each number's digits without a
// sign, "6.0 (12)" for 6, 0 and 12.
std::string EngineVersionDigits(int major, int minor, int build);

}  // namespace samplekit
