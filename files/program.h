// program.h - the program's name, set once by its main through
// CommandLineStart (files/cmdline.h): the first word of every line a program
// writes about itself, the run-time stops' own lines too.
#pragma once

// null until a command line is started.
extern const char* ProgramName;
