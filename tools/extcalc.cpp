// extcalc - the game's arithmetic on the command line, for porting Splash and
// for reading traces. Each line of standard input is
//   OP A [B]      OP one of add sub mul div (two operands) or sin cos (one)
// with each operand a C hexadecimal floating constant as printf("%La") writes
// an x87 long double (0xc.90fdaa22168c235p-2, -0x0p+0, 0x0.000000000000001p-16385,
// inf, -inf, nan, -nan). Each answer is written the same way, one line per
// line read, in order. Blank lines are skipped. A line that cannot be read
// gets one line on standard error and no answer; the exit code is then 2.
//   extcalc < lines
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "files/cmdline.h"
#include "files/lines.h"
#include "files/outfile.h"
#include "tools/extcalc_line.h"

int main(int argc, char** argv) {
    CLI::App app;
    CommandLineStart(app, "extcalc",
                     "The game's arithmetic on the command line: each line of standard input is add|sub|mul|div A B "
                     "or sin|cos A, each operand as printf(\"%La\") writes an x87 long double; each answer is one "
                     "line on standard output.");
    CommandLineParse(app, argc, argv);
    std::ios::sync_with_stdio(false);
    std::string line, result, why, error;
    int status = 0;
    // Line by line from the stream, each line bounded: never the whole input.
    LineReader in;
    StartLines(in, STDIN_FILENO, "standard input", {ExtcalcMaxLine, 0});
    while (NextLine(in, line, error)) {
        const long number = in.number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (ExtcalcAnswer(line, result, why)) {
            std::cout << result << '\n';
        } else {
            std::cout.flush();
            std::fprintf(stderr, "extcalc: line %ld: %s\n", number, why.c_str());
            status = 2;
        }
    }
    if (!error.empty()) {
        std::cout.flush();
        std::fprintf(stderr, "extcalc: %s\n", error.c_str());
        status = 2;
    }
    std::cout.flush();
    if (!std::cout) OutputFailed(WriteFailure("the standard output", errno));
    FinishStandardOutput();
    return status;
}
