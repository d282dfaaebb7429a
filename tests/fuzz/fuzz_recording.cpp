// fuzz_recording.cpp - a recording's text, parsed from memory and read from a
// file line by line: both agree; what is accepted formats and parses back to
// the same record, its events in frame order within the frame count; what is
// refused says so in a short message with no raw byte of the input.
// The first byte picks --force (odd) or not; the rest is the text.
#include <cstdint>
#include <string>

#include "programs/replay.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/safe_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HarnessStart();
    return 0;
}

static bool Same(const GameRecord& a, const GameRecord& b) {
    return a.seed == b.seed && a.data == b.data && a.frames == b.frames && a.keys == b.keys;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool force = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    GameRecord r{}, fromFile{};
    std::string error, fileError;
    const bool ok = ParseRecording(text, r, error, force);
    const std::string path = WriteInput("game.rec", data + 1, size - 1);
    const bool fileOk = ReadRecordingFile(path, fromFile, fileError, force);
    Require(ok == fileOk, "the text and the file reader disagree: '" + error + "' / '" + fileError + "'");
    if (!ok) {
        RequireSafeMessage(error, 1200);
        RequireSafeMessage(fileError, 1200 + path.size());
        // The same words, of the file by its name: "PATH: line 2: ..." or "PATH is UTF-16 text: ...".
        const std::string subject = "the recording ";
        const bool same = fileError == path + ": " + error ||
                          (error.rfind(subject, 0) == 0 && fileError == path + " " + error.substr(subject.size()));
        Require(same, "the file reader's message is another: '" + error + "' / '" + fileError + "'");
        return 0;
    }
    Require(Same(r, fromFile), "the text and the file reader read other records");
    Require(r.frames >= 1 && r.frames <= RecordingMaxFrames, "a frame count out of range");
    for (size_t i = 0; i < r.keys.size(); i++) {
        Require(r.keys[i].frame >= 1 && r.keys[i].frame <= r.frames, "an event outside the frame count");
        Require(i == 0 || r.keys[i - 1].frame <= r.keys[i].frame, "events out of frame order");
    }
    GameRecord back{};
    std::string again;
    Require(ParseRecording(FormatRecording(r), back, again), "a formatted recording is refused: " + again);
    Require(Same(r, back), "a formatted recording reads back as another");
    return 0;
}
