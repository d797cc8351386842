// The program icon of halvane (a magnifying glass over a page), drawn at the sizes a window
// and the task bar ask for, so that no image file has to travel with the program.
#pragma once

#include <QIcon>

// The icon with its 16, 32 and 48 pixel images.
QIcon halvaneIcon();
