// fuzz_extcalc.cpp - one line of extcalc's input: an answer is a constant that
// extcalc reads back exactly (adding -0 changes no value, NaN and -0
// included); a refusal is a short message with no raw byte of the line.
#include <cstdint>
#include <string>

#include "tests/fuzz/harness.h"
#include "tests/fuzz/safe_text.h"
#include "tools/extcalc_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > ExtcalcMaxLine) return 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::string result, why;
    if (!ExtcalcAnswer(line, result, why)) {
        RequireSafeMessage(why, 900);
        return 0;
    }
    std::string back, whyBack;
    Require(ExtcalcAnswer("add " + result + " -0x0p+0", back, whyBack), "an answer does not read back: " + whyBack);
    Require(back == result, "an answer reads back as another: " + result + " / " + back);
    return 0;
}
