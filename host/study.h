// study.h - study mode's overlay, without a display: which marks go over the
// picture for an aiming state, and which shots stop near a point of it.
//
//   StudyTableFromCsv(csvText, Study.shots);   // splash-atlas --csv's table
//   Study.aim = {StudySwinging, 37, 0};        // the program reads the game's aim
//   StudyMarks(Study, marks);                  // drawn by the window or the page
//   StudyPick(Study, 140, 180);                // a click: Study.picked, Study.pickText
//
// Every position is a pixel of the 320x200 picture; the host scales it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/convert.h"

// How a shot stops, and what else a mark can be.
enum StudyKind : uint8_t {
    StudyWater,   // a landing point in the water
    StudyWall,    // on any other colour, or at the right edge
    StudyOff,     // off the screen (drawn at the nearest edge)
    StudyPath,    // a pixel the current shot flies through
    StudyTarget,  // where the current shot stops
    StudyPicked,  // a shot the last click found
    StudyCursor,  // the point a gamepad's D-pad points at
    StudyKinds
};

struct StudyShot {
    uint16_t swingFrame;  // the angle's key in this swinging frame of the first swing, from 1
    uint8_t power;
    int16_t angle;        // degrees as the status line shows them
    int16_t column, row;  // where it stops; outside the picture for StudyOff
    StudyKind outcome;    // StudyWater, StudyWall or StudyOff
};

enum StudyPhase : uint8_t { StudyIdle, StudySwinging, StudyPowering, StudyFlying };

// What a key pressed now would do: fix the angle of swinging frame
// swingFrame (StudySwinging), or fire the power power at that angle
// (StudyPowering); StudyFlying is the shot of both in the air.
struct StudyAim {
    StudyPhase phase;
    uint16_t swingFrame;
    uint8_t power;
};

struct StudyMark {
    int16_t x, y;
    StudyKind kind;
};

struct StudyState {
    bool on;
    std::vector<StudyShot> shots;  // the table, swing frame then power ascending
    StudyAim aim;
    std::vector<int16_t> path;   // column, row pairs of the current shot's flight
    std::vector<size_t> picked;  // indexes into shots
    int16_t pickX, pickY;
    std::string pickText;  // one line: the picked shots, or that there is none
    // A gamepad's cursor: shown once the D-pad has moved it.
    bool cursorOn;
    int16_t cursorX, cursorY;
    uint16_t padHeldFrames;  // frames the D-pad has been held
    bool padPickHeld;
};
extern StudyState Study;

constexpr uint16_t StudySwingFrames = 256;
// A click finds the shots that stop within this many pixels of it.
constexpr int StudyPickRadius = 2;

// The table of splash-atlas --csv; false (shots left empty) when a line is
// not one of its lines.
bool StudyTableFromCsv(const std::string& csv, std::vector<StudyShot>& shots);

// The shot of a swinging frame (any swing: its phase in the first) and power;
// null when the table has none.
const StudyShot* StudyShotOf(const std::vector<StudyShot>& shots, uint32_t swingFrame, int power);

// Indexes of the shots that stop within radius pixels (the larger of the
// two distances) of x, y, nearest first, then by swing frame and power.
std::vector<size_t> StudyShotsNear(const std::vector<StudyShot>& shots, int x, int y, int radius);

// A click at x, y: the shots near it become state.picked, and pickText says them.
void StudyPick(StudyState& state, int x, int y);

// A gamepad in study mode, once a frame: the D-pad moves the cursor (a
// pixel a frame, three after a quarter of a second held), and a press of
// pick (Start, which the game leaves alone) picks the point under it as a
// click does; true when it did.
struct StudyPadInput {
    bool up, down, left, right, pick;
};
bool StudyPad(StudyState& state, const StudyPadInput& pad);

// The marks for state, in drawing order: the landing points of every power
// at the swinging frame's angle while it swings, else the path and the
// landing point of the current shot; then the picked shots and the pad's
// cursor. Nothing when off.
void StudyMarks(const StudyState& state, std::vector<StudyMark>& marks);

// The rectangles of window pixels that draw marks over the picture at pic:
// a landing point a little larger than its pixel, the path a dot in the
// middle of its pixel, the current and the picked shots a frame around
// theirs. Each is within pic.
struct StudyRect {
    PictureRect r;
    StudyKind kind;
};
void StudyRects(const std::vector<StudyMark>& marks, const PictureRect& pic, std::vector<StudyRect>& rects);

// An RGB colour per kind, for both hosts.
extern const uint8_t StudyColours[StudyKinds][3];
