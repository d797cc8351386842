// halvane: searches the indexes of a web search server listed in "TolvenixWeb.ilb".
#include "halvane/app/halvanemain.h"

int main(int argc, char** argv) {
    return halvaneMain(argc, argv);
}
