// trace.cpp - trace lines read back (trace.h).
#include "tests/support/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The number after "key": from at on; at moves past it.
double NumberAfter(const std::string& line, const char* key, size_t& at) {
    std::string quoted = "\"";
    quoted.append(key).append("\":");
    // Searching forward from at means keys must be asked for in the line's order; the closing
    // quote keeps "power" from matching "powerStep".
    const size_t k = line.find(quoted, at);
    if (k == std::string::npos) {
        ADD_FAILURE() << "no " << key << " in " << line;
        // at stays put, so the fields after a missing one can still be found.
        return 0;
    }
    // The 3 covers two quotes and the colon.
    const char* start = line.c_str() + k + std::strlen(key) + 3;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start) ADD_FAILURE() << "no number for " << key << " in " << line;
    at = size_t(end - line.c_str());
    return value;
}

}  // namespace

TraceFrame ParseTraceLine(const std::string& line) {
    TraceFrame t{};
    size_t at = 0;
    t.frame = int(NumberAfter(line, "frame", at));
    t.angle = NumberAfter(line, "angle", at);
    t.power = NumberAfter(line, "power", at);
    t.swing = int(NumberAfter(line, "swing", at));
    t.powerStep = NumberAfter(line, "powerStep", at);
    t.angleLocked = int(NumberAfter(line, "angleLocked", at));
    t.powerLocked = int(NumberAfter(line, "powerLocked", at));
    // Two brackets are required, so an empty list counts as no particles.
    const size_t p = line.find("\"p\":[[", at);
    if (p == std::string::npos) {
        ADD_FAILURE() << "no particles in " << line;
        return t;
    }
    // Five characters on, s is at the first particle's own bracket.
    const char* s = line.c_str() + p + 5;
    while (*s == '[') {
        std::array<double, 8> v{};
        s++;
        for (size_t i = 0; i < v.size(); i++) {
            char* end = nullptr;
            v[i] = std::strtod(s, &end);
            // Seven numbers end in a comma, the eighth in a bracket; a line cut short has its
            // terminating zero here, so s never passes it.
            const char want = i + 1 < v.size() ? ',' : ']';
            if (end == s || *end != want) {
                ADD_FAILURE() << "particle " << t.particles.size() << " cut short in " << line;
                return t;
            }
            s = end + 1;
        }
        t.particles.push_back(v);
        if (*s == ',') s++;
    }
    // The loop leaves s on the list's closing bracket.
    if (std::strcmp(s, "]}") != 0) ADD_FAILURE() << "the particles do not end the line " << line;
    return t;
}

std::string HexDouble(double v) {
    // The longest finite value, such as -0x1.fffffffffffffp+1023, takes 24 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}
