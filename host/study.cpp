// study.cpp - study mode's overlay logic (study.h).
#include "host/study.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

StudyState Study;

// Apart from the channel's blues and the ball's red; the path darker than
// the landing points so that they show on it.
const uint8_t StudyColours[StudyKinds][3] = {
    {255, 230, 60}, {255, 80, 210}, {225, 225, 225}, {120, 255, 120}, {255, 255, 255}, {255, 140, 0},
};

static bool Field(const char*& p, std::string& out) {
    const char* end = std::strpbrk(p, ",\n");
    if (!end) end = p + std::strlen(p);
    out.assign(p, size_t(end - p));
    p = *end == ',' ? end + 1 : end;
    return !out.empty();
}

static bool WholeNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && value >= low && value <= high;
}

bool StudyTableFromCsv(const std::string& csv, std::vector<StudyShot>& shots) {
    shots.clear();
    static const char Header[] = "swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome\n";
    if (csv.compare(0, sizeof Header - 1, Header) != 0) return false;
    const char* p = csv.c_str() + sizeof Header - 1;
    while (*p) {
        std::string f[10];
        for (std::string& field : f)
            if (!Field(p, field)) return shots.clear(), false;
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
    if (swingFrame == 0) return nullptr;
    const uint16_t phase = uint16_t((swingFrame - 1) % StudySwingFrames + 1);
    auto at = std::lower_bound(
        shots.begin(), shots.end(), std::make_pair(phase, power), [](const StudyShot& s, std::pair<uint16_t, int> key) {
            return s.swingFrame < key.first || (s.swingFrame == key.first && s.power < key.second);
        });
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
    constexpr size_t Listed = 12;
    for (size_t i = 0; i < n && i < Listed; i++) {
        const StudyShot& s = state.shots[state.picked[i]];
        state.pickText += (i ? "; " : ": ") + std::string("swing frame ") + std::to_string(s.swingFrame) + " (angle " +
                          std::to_string(s.angle) + ") power " + std::to_string(s.power);
    }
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
}
