// The options dialog's radio choices and the engine's option values they stand for, both ways.
#pragma once

namespace morwen {

// The "Binary files" frame.
enum class BinaryFilesChoice { kFilterText, kIndexCompletely, kDoNotIndex };

// 1 => Filter text, 3 => Do not index, anything else => Index completely.
BinaryFilesChoice BinaryFilesChoiceFor(int binaryFiles);
// Filter text => 1, Index completely => 2, Do not index => 3.
int BinaryFilesValue(BinaryFilesChoice choice);

// The "Hyphens" frame.
enum class HyphensChoice { kAsSpaces, kSearchable, kIgnore, kAllThree };

// 1 => Ignore, 2 => Searchable, 3 => As spaces, anything else (4, and values the engine should
// not hold) => All three.
HyphensChoice HyphensChoiceFor(int hyphens);
// All three => 4, Ignore => 1, As spaces => 3, Searchable => 2.
int HyphensValue(HyphensChoice choice);

}  // namespace morwen
