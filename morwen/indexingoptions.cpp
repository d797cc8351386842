/*
 * Maps two integer settings to enum choices and back. Each pair of functions must use the same
 * numbers, or a setting changes on a round trip.
 */
#include "morwen/indexingoptions.h"

namespace morwen {

BinaryFilesChoice BinaryFilesChoiceFor(int binaryFiles) {
    if (binaryFiles == 1)
        return BinaryFilesChoice::kFilterText;
    if (binaryFiles == 3)
        return BinaryFilesChoice::kDoNotIndex;
    // Takes 2 and any unlisted number, so 0 comes back from BinaryFilesValue as 2.
    return BinaryFilesChoice::kIndexCompletely;
}

int BinaryFilesValue(BinaryFilesChoice choice) {
    switch (choice) {
        case BinaryFilesChoice::kFilterText:
            return 1;
        case BinaryFilesChoice::kDoNotIndex:
            return 3;
        case BinaryFilesChoice::kIndexCompletely:
            break;
    }
    return 2;
}

HyphensChoice HyphensChoiceFor(int hyphens) {
    switch (hyphens) {
        case 1:
            return HyphensChoice::kIgnore;
        case 2:
            return HyphensChoice::kSearchable;
        case 3:
            return HyphensChoice::kAsSpaces;
        default:
            // Takes 4 and any unlisted number, so 0 comes back from HyphensValue as 4.
            return HyphensChoice::kAllThree;
    }
}

int HyphensValue(HyphensChoice choice) {
    switch (choice) {
        case HyphensChoice::kAllThree:
            return 4;
        case HyphensChoice::kIgnore:
            return 1;
        case HyphensChoice::kAsSpaces:
            return 3;
        case HyphensChoice::kSearchable:
            break;
    }
    // kSearchable gets here through its break, matching case 2 in HyphensChoiceFor.
    return 2;
}

}  // namespace morwen
