// fuzz_link.cpp - the page's recording reader: the bytes a link inflates to
// (or a dropped file holds), as the page hands them to the game, NULs and
// all. The page's reader is the file reader's: the same verdict and the same
// record for the same bytes; its messages are short, hold no raw byte and
// are the native ones less their offer of --force, which the page has not.
#include <cstdint>
#include <string>

#include "programs/replay.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/safe_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HarnessStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    GameRecord page{}, file{};
    std::string error, fileError;
    const bool ok = ParseRecording(bytes, page, error, false, true);
    const std::string path = WriteInput("link.rec", data, size);
    const bool fileOk = ReadRecordingFile(path, file, fileError);
    Require(ok == fileOk, "the page and the file reader disagree: '" + error + "' / '" + fileError + "'");
    if (!ok) {
        RequireSafeMessage(error, 1200);
        // The native words less what they say of --force.
        GameRecord native{};
        std::string nativeError;
        Require(!ParseRecording(bytes, native, nativeError), "the native reader takes what the page refuses");
        const bool same = nativeError == error || nativeError == error + "; --force plays what there is" ||
                          nativeError == error + "; --force plays it without the events past its end";
        Require(same,
                "the page's message is not the native one without --force: '" + error + "' / '" + nativeError + "'");
        return 0;
    }
    Require(page.seed == file.seed && page.data == file.data && page.frames == file.frames && page.keys == file.keys,
            "the page and the file reader read other records");
    return 0;
}
