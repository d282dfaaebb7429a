// fuzz_keyscript.cpp - a key script, parsed from memory and read from a file
// line by line: both agree; each event accepted formats and parses back to
// itself; the events are in frame order; a refusal is a short, safe message.
#include <cstdint>
#include <string>

#include "host/keynames.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/safe_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HarnessStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    KeyEvents events, fromFile;
    std::string error, fileError;
    const bool ok = ParseKeyScript(text, events, error);
    const std::string path = WriteInput("keys.txt", data, size);
    const bool fileOk = ReadKeyScriptFile(path, fromFile, fileError);
    // The file reader splits at line ends first; a line longer than its limit
    // is refused there alone.
    if (fileOk || fileError.find(" is longer than ") == std::string::npos)
        Require(ok == fileOk, "the text and the file reader disagree: '" + error + "' / '" + fileError + "'");
    if (!ok) {
        RequireSafeMessage(error, 1200);
        return 0;
    }
    if (fileOk) Require(events == fromFile, "the text and the file reader read other events");
    for (size_t i = 0; i < events.size(); i++) {
        const KeyEvent& e = events[i];
        Require(i == 0 || events[i - 1].frame <= e.frame, "events out of frame order");
        KeyEvents back;
        std::string again;
        Require(ParseKeyScript(FormatKeyEvent(e), back, again), "a formatted event is refused: " + again);
        Require(back.size() == 1 && back[0] == e, "a formatted event reads back as another: " + FormatKeyEvent(e));
    }
    return 0;
}
