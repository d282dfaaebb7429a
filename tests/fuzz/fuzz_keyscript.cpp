// fuzz_keyscript.cpp - a key script, parsed from memory and read from a file
// line by line: both agree; each event accepted formats and parses back to
// itself; the events are in frame order; a refusal is a short, safe message.
#include <algorithm>
#include <cstdint>
#include <string>

#include "files/lines.h"
#include "host/keynames.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/safe_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HarnessStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    KeyEvents events, fromFile;
    std::string error, fileError;
    const std::string path = WriteInput("keys.txt", data, size);
    const bool fileOk = ReadKeyScriptFile(path, fromFile, fileError);
    // A file's byte-order mark is dropped, and UTF-16 refused, before its items are read.
    const size_t firstEnd = std::min(text.find('\n'), text.size());
    std::string first = text.substr(0, firstEnd), why;
    if (!FirstLineIsUtf8(first, path, why)) {
        Require(!fileOk && fileError == why, "UTF-16 read as a key script: " + fileError);
        RequireSafeMessage(fileError, 1200 + path.size());
        return 0;
    }
    text = first + text.substr(firstEnd);
    const bool ok = ParseKeyScript(text, events, error);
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
