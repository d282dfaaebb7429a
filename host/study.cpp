// study.cpp - study mode's overlay logic (study.h).
#include "host/study.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Works out which shots stop where and turns that into shapes a host can draw. A CSV table becomes
// state.shots, a click or pad press becomes state.picked, and StudyMarks joins these with the
// current aim into marks on the picture, which StudyRects scales to the window. StudyShotOf
// searches by halves, so the table must be sorted by swing frame, then power. state.picked holds
// indexes into state.shots, so it must be emptied or picked anew whenever the table is replaced.
StudyState Study;

// Apart from the channel's blues and the ball's red, and none of them a
// colour that a palette of 6-bit entries can make, so that a mark never
// looks like the game's own pixel.
const uint8_t StudyColours[StudyKinds][3] = {
    {255, 230, 60}, {255, 80, 210}, {225, 225, 225}, {120, 255, 120}, {250, 250, 250}, {255, 140, 0}, {80, 230, 255},
};

// Moves p past a comma but leaves it on a newline or the final zero, so the caller can tell where
// a line ended. A line with too few fields fails because the next call starts on its newline and
// finds nothing.
static bool Field(const char*& p, std::string& out) {
    const char* end = std::strpbrk(p, ",\n");
    if (!end) end = p + std::strlen(p);
    out.assign(p, size_t(end - p));
    p = *end == ',' ? end + 1 : end;
    return !out.empty();
}

// The number must fill the whole text. An empty text would pass as 0 where the range allows it,
// but Field has refused those already.
static bool WholeNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && value >= low && value <= high;
}

// All or nothing: one bad line empties the table again. The flight frames, x, y and colour need
// only be non-empty, as their values are not kept. A header with no lines after it succeeds with
// an empty table.
bool StudyTableFromCsv(const std::string& csv, std::vector<StudyShot>& shots) {
    shots.clear();
    static const char Header[] = "swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome\n";
    if (csv.compare(0, sizeof Header - 1, Header) != 0) return false;
    const char* p = csv.c_str() + sizeof Header - 1;
    while (*p) {
        std::string f[10];
        for (std::string& field : f)
            if (!Field(p, field)) return shots.clear(), false;
        // The tenth field must end its line, so a last line without a newline is refused too.
        if (*p != '\n') return shots.clear(), false;
        p++;
        long frame, column, row;
        StudyShot s{};
        if (!WholeNumber(f[0], 1, StudySwingFrames, frame) || !WholeNumber(f[6], -32768, 32767, column) ||
            !WholeNumber(f[7], -32768, 32767, row))
            return shots.clear(), false;
        // The power as fired is a whole number, written as one.
        long power;
        if (!WholeNumber(f[2], 0, 255, power)) return shots.clear(), false;
        char* end = nullptr;
        const double angle = std::strtod(f[1].c_str(), &end);
        // Written as a negated range so that a NaN, which fails both comparisons, is refused as
        // well.
        if (*end != 0 || !(angle > -1000 && angle < 1000)) return shots.clear(), false;
        s.angle = int16_t(std::nearbyint(angle));  // halves to even, as the status line
        if (f[9] == "water")
            s.outcome = StudyWater;
        else if (f[9] == "solid" || f[9] == "right-edge")
            s.outcome = StudyWall;
        else if (f[9] == "off-screen")
            s.outcome = StudyOff;
        else
            return shots.clear(), false;
        s.swingFrame = uint16_t(frame);
        s.power = uint8_t(power);
        s.column = int16_t(column);
        s.row = int16_t(row);
        shots.push_back(s);
    }
    return true;
}

const StudyShot* StudyShotOf(const std::vector<StudyShot>& shots, uint32_t swingFrame, int power) {
    // Without this, 0 - 1 would wrap round as unsigned and be taken for phase 256.
    if (swingFrame == 0) return nullptr;
    // Frames count from 1, so one is taken off before the remainder and put back after: 256 stays
    // 256 and 257 becomes 1.
    const uint16_t phase = uint16_t((swingFrame - 1) % StudySwingFrames + 1);
    auto at = std::lower_bound(
        shots.begin(), shots.end(), std::make_pair(phase, power), [](const StudyShot& s, std::pair<uint16_t, int> key) {
            return s.swingFrame < key.first || (s.swingFrame == key.first && s.power < key.second);
        });
    // The search gives the first shot not below the key, which may be a different one, so both
    // parts are compared. The pointer is into shots and lasts only until that vector changes.
    return at != shots.end() && at->swingFrame == phase && at->power == power ? &*at : nullptr;
}

static int Distance(const StudyShot& s, int x, int y) { return std::max(std::abs(s.column - x), std::abs(s.row - y)); }

std::vector<size_t> StudyShotsNear(const std::vector<StudyShot>& shots, int x, int y, int radius) {
    std::vector<size_t> near;
    for (size_t i = 0; i < shots.size(); i++)
        if (shots[i].outcome != StudyOff && Distance(shots[i], x, y) <= radius) near.push_back(i);
    std::stable_sort(near.begin(), near.end(),
                     [&](size_t a, size_t b) { return Distance(shots[a], x, y) < Distance(shots[b], x, y); });
    return near;
}

void StudyPick(StudyState& state, int x, int y) {
    state.pickX = int16_t(x);
    state.pickY = int16_t(y);
    state.picked = StudyShotsNear(state.shots, x, y, StudyPickRadius);
    const size_t n = state.picked.size();
    state.pickText = (n == 1 ? std::string("1 shot stops") : std::to_string(n) + " shots stop") + " near " +
                     std::to_string(x) + "," + std::to_string(y);
    constexpr size_t Listed = 8;
    for (size_t i = 0; i < n && i < Listed; i++) {
        const StudyShot& s = state.shots[state.picked[i]];
        state.pickText += (i ? "; " : ": ") + std::string("swing frame ") + std::to_string(s.swingFrame) + " (angle " +
                          std::to_string(s.angle) + ") power " + std::to_string(s.power);
    }
    // Only the text stops at eight; state.picked keeps them all for StudyMarks.
    if (n > Listed) state.pickText += "; ...";
}

// A point off the screen is drawn at its nearest edge.
static void Add(std::vector<StudyMark>& marks, int x, int y, StudyKind kind) {
    marks.push_back({int16_t(std::clamp(x, 0, 319)), int16_t(std::clamp(y, 0, 199)), kind});
}

void StudyMarks(const StudyState& state, std::vector<StudyMark>& marks) {
    marks.clear();
    if (!state.on) return;
    const StudyAim& aim = state.aim;
    if (aim.phase == StudySwinging) {
        for (int power = 2; power <= 30; power++)
            if (const StudyShot* s = StudyShotOf(state.shots, aim.swingFrame, power))
                Add(marks, s->column, s->row, s->outcome);
    } else if (aim.phase == StudyPowering || aim.phase == StudyFlying) {
        for (size_t i = 0; i + 1 < state.path.size(); i += 2) Add(marks, state.path[i], state.path[i + 1], StudyPath);
        if (state.path.size() >= 2) Add(marks, state.path[state.path.size() - 2], state.path.back(), StudyTarget);
    }
    for (size_t i : state.picked) Add(marks, state.shots[i].column, state.shots[i].row, StudyPicked);
    if (state.cursorOn) Add(marks, state.cursorX, state.cursorY, StudyCursor);
}

bool StudyPad(StudyState& state, const StudyPadInput& pad) {
    const int dx = (pad.right ? 1 : 0) - (pad.left ? 1 : 0), dy = (pad.down ? 1 : 0) - (pad.up ? 1 : 0);
    if (dx || dy) {
        // The first push shows the cursor in the middle and moves it in the same call, so a push
        // right lands on 161,100.
        if (!state.cursorOn) {
            state.cursorOn = true;
            state.cursorX = 160;
            state.cursorY = 100;
        }
        // The count is read before it grows, so the first 18 frames of a hold move one pixel each
        // and the 19th moves three.
        const int step = state.padHeldFrames >= 18 ? 3 : 1;
        // The cap keeps the 16-bit count from wrapping to 0, which would drop a long hold back to
        // the slow step.
        state.padHeldFrames = uint16_t(std::min(state.padHeldFrames + 1, 1000));
        state.cursorX = int16_t(std::clamp(state.cursorX + dx * step, 0, 319));
        state.cursorY = int16_t(std::clamp(state.cursorY + dy * step, 0, 199));
    } else {
        state.padHeldFrames = 0;
    }
    const bool pressed = pad.pick && !state.padPickHeld;
    // Noted before the return below, so a button already down when the cursor first appears does
    // not pick.
    state.padPickHeld = pad.pick;
    if (!pressed || !state.cursorOn) return false;
    StudyPick(state, state.cursorX, state.cursorY);
    return true;
}

// Pixel edges of picture column (or row) c on an axis of n window pixels for size picture pixels.
static int Edge(int c, int n, int size) { return int(int64_t(c) * n / size); }

static void Clip(std::vector<StudyRect>& rects, PictureRect r, const PictureRect& pic, StudyKind kind) {
    const int x0 = std::max(r.x, pic.x), y0 = std::max(r.y, pic.y);
    const int x1 = std::min(r.x + r.w, pic.x + pic.w), y1 = std::min(r.y + r.h, pic.y + pic.h);
    if (x1 > x0 && y1 > y0) rects.push_back({{x0, y0, x1 - x0, y1 - y0}, kind});
}

void StudyRects(const std::vector<StudyMark>& marks, const PictureRect& pic, std::vector<StudyRect>& rects) {
    rects.clear();
    if (pic.w <= 0 || pic.h <= 0) return;
    for (const StudyMark& m : marks) {
        // Both edges come from the same division, so neighbouring columns meet without gap or
        // overlap: in a picture 500 wide, column 0 starts at 0, column 1 at 1 and column 2 at 3.
        const int x0 = pic.x + Edge(m.x, pic.w, 320), x1 = pic.x + Edge(m.x + 1, pic.w, 320);
        const int y0 = pic.y + Edge(m.y, pic.h, 200), y1 = pic.y + Edge(m.y + 1, pic.h, 200);
        // In a picture smaller than 320x200 some columns or rows scale to nothing; their marks
        // still get one pixel.
        const int w = std::max(1, x1 - x0), h = std::max(1, y1 - y0);
        if (m.kind == StudyPath) {
            Clip(rects, {x0 + w / 4, y0 + h / 4, std::max(1, w / 2), std::max(1, h / 2)}, pic, m.kind);
        } else if (m.kind == StudyCursor) {
            // A cross three picture pixels each way, half a pixel thick.
            const int lx = std::max(1, w / 2), ly = std::max(1, h / 2);
            Clip(rects, {x0 - 3 * w, y0 + (h - ly) / 2, 7 * w, ly}, pic, m.kind);
            Clip(rects, {x0 + (w - lx) / 2, y0 - 3 * h, lx, 7 * h}, pic, m.kind);
        } else if (m.kind == StudyTarget || m.kind == StudyPicked) {
            // Two picture pixels out from the mark, a line of half a pixel.
            const int lx = std::max(1, w / 2), ly = std::max(1, h / 2);
            const int bx = x0 - 2 * w, by = y0 - 2 * h, bw = 5 * w, bh = 5 * h;
            Clip(rects, {bx, by, bw, ly}, pic, m.kind);
            Clip(rects, {bx, by + bh - ly, bw, ly}, pic, m.kind);
            Clip(rects, {bx, by, lx, bh}, pic, m.kind);
            Clip(rects, {bx + bw - lx, by, lx, bh}, pic, m.kind);
        } else {
            // A quarter more on each side: a width of 4 becomes 6, starting one pixel earlier.
            Clip(rects, {x0 - w / 4, y0 - h / 4, w + w / 2, h + h / 2}, pic, m.kind);
        }
    }
}
