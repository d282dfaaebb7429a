// program.cpp - the program's name (program.h), apart from the command line
// so that a program without one (the page's) links no CLI11.
#include "files/program.h"

const char* ProgramName;
