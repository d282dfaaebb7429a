// study_web.cpp - study mode in the page (web/study.js): the atlas's table in,
// each shown frame's marks and a click's shots out. Called between frames.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/study.h"
#include "programs/study_game.h"

static std::vector<int16_t> MarkWords;

extern "C" {

// The table of splash-atlas --csv for the game's data; 0 when it is not one.
EMSCRIPTEN_KEEPALIVE int SplashStudyTable(const char* csv) {
    Study.picked.clear();
    return StudyTableFromCsv(csv, Study.shots) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void SplashStudyOn(int on) { Study.on = on != 0; }

// The marks over the frame shown: their count, then x, y and kind of each.
EMSCRIPTEN_KEEPALIVE const int16_t* SplashStudyMarks() {
    StudyReadGame(Study);
    std::vector<StudyMark> marks;
    StudyMarks(Study, marks);
    MarkWords.assign(1, int16_t(marks.size()));
    for (const StudyMark& m : marks) MarkWords.insert(MarkWords.end(), {m.x, m.y, int16_t(m.kind)});
    return MarkWords.data();
}

// The pad's D-pad and Start as bits 0 to 4 (up, down, left, right, Start),
// once a shown frame: the pick's line when Start picked, else null.
EMSCRIPTEN_KEEPALIVE const char* SplashStudyPad(int bits) {
    const StudyPadInput pad{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
    return StudyPad(Study, pad) ? Study.pickText.c_str() : nullptr;
}

// A click at x, y of the picture: the line that lists the shots near it.
EMSCRIPTEN_KEEPALIVE const char* SplashStudyPick(int x, int y) {
    StudyPick(Study, x, y);
    return Study.pickText.c_str();
}
}
