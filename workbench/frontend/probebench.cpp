// Program entry of the workbench: the command line, then the main sequence.
#include "frontend/command_line.h"

int main(int argc, char** argv) { return ProbebenchMain(argc, argv); }
