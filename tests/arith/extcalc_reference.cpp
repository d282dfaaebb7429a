// extcalc_reference - what extcalc must answer, from other hands: the x87
// for add, sub, mul and div, MPFR for sin and cos, glibc's strtold and
// printf("%La") for reading and writing.
//   extcalc_reference --lines N SEED   random lines of every operation and class
//   extcalc_reference --answer         the answers to the lines on standard input
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "tests/arith/random_extended.h"
#include "tests/arith/trig_reference.h"
#include "tests/arith/x87_bits.h"

namespace {

const char* const Ops[] = {"add", "sub", "mul", "div", "sin", "cos"};

int Lines(long count, uint64_t seed) {
    randomext::Source s{seed | 1};
    for (long i = 0; i < count; i++) {
        const int op = randomext::Below(s, 6);
        const ExtendedBits a = randomext::Operand(s);
        if (op >= 4) {
            std::printf("%s %La\n", Ops[op], Hard(a));
        } else {
            std::printf("%s %La %La\n", Ops[op], Hard(a), Hard(randomext::Partner(s, a)));
        }
    }
    return 0;
}

int Answer() {
    std::string line, op, a, b;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        words >> op >> a >> b;
        // strtold reads "-nan" as the x87's default NaN and "nan" as its positive twin.
        const long double x = std::strtold(a.c_str(), nullptr);
        const long double y = b.empty() ? 0 : std::strtold(b.c_str(), nullptr);
        long double r;
        if (op == "add")
            r = x + y;
        else if (op == "sub")
            r = x - y;
        else if (op == "mul")
            r = x * y;
        else if (op == "div")
            r = x / y;
        else if (x != x)  // fsin and fcos hand a NaN on as it is
            r = x;
        else if (x - x != 0)  // and make the default NaN of an infinity
            r = Hard(extended::DefaultNaN);
        else
            r = Hard(reference::SinCos(Bits(x), op == "cos"));
        std::printf("%La\n", r);
        b.clear();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--lines") == 0)
        return Lines(std::atol(argv[2]), std::strtoull(argv[3], nullptr, 10));
    if (argc == 2 && std::strcmp(argv[1], "--answer") == 0) return Answer();
    std::fprintf(stderr, "usage: %s --lines N SEED | --answer\n", argv[0]);
    return 2;
}
