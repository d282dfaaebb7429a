// keynames.h - the keys of a PC keyboard by name, and the key language of
// scripts and recordings.
//
// A key event is one press or release of a named key in one frame. It stands
// for the exact signals the keyboard and BIOS give the machine (scan codes,
// prefixes, the stroke stored), so that a script, a recording and the window
// all feed the keyboard the same way:
//
//   KeyEvents events; std::string error;
//   if (!ParseKeyScript("26:space, 40:+lshift, 41:+a=65, 43:-a", events, error)) ...
//   for (const KeyEvent& e : events) DeliverKeySignals(KeyEventSignals(e));
//   FormatKeyEvent(events[2]);   // "41:+a=65"
//
// The language, items separated by commas or line ends, names without regard
// to case:
//   F:KEY      a tap: pressed before frame F, released before frame F + 1
//   F:+KEY     pressed (a further press of a held key is a typematic repeat)
//   F:-KEY     released
//   =N / =none after +KEY: the stroke stores character code N (0 an
//              extended key), or no stroke; without it the key stores what it
//              types without Shift, Ctrl or Alt, locks off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/lines.h"

// One thing the keyboard does. A press sets the last scan code and, when it
// types, stores a stroke; a release sets make + ReleaseBit.
enum KeySignalKind : uint8_t {
    SignalCode,       // a scan code that types nothing (prefixes, shift keys)
    SignalStroke,     // a scan code and the stroke (ch, code)
    SignalRelease,    // code is the make code
    SignalCtrlBreak,  // the BIOS empties its buffer and stores the break
};

struct KeySignal {
    KeySignalKind kind;
    uint8_t code;
    uint8_t ch;
    bool operator==(const KeySignal&) const = default;
};
using KeySignals = std::vector<KeySignal>;

// Hands the signals to the keyboard controller and BIOS buffer (backend.h).
void DeliverKeySignals(const KeySignals& signals);

// ---------------------------------------------------------------- keys

constexpr int NoStroke = -1;

struct KeyEvent {
    uint32_t frame;  // delivered before this frame's game reads the keyboard (frames from 1)
    uint16_t key;    // index into the key table (FindKey)
    bool press;
    int16_t stroke;  // presses: character code stored, or NoStroke
    bool operator==(const KeyEvent&) const = default;
};
using KeyEvents = std::vector<KeyEvent>;

// The key's index for a name (without regard to case), or -1.
int FindKey(std::string_view name);
// The key's name as written in scripts and recordings.
const char* KeyName(int key);
// What a press of the key stores when nothing else is said.
int DefaultStroke(int key);
// Number of keys in the table.
int KeyCount();

// The signals of one event, in the order the keyboard sends them.
KeySignals KeyEventSignals(const KeyEvent& e);
// The event whose signals these are (frame left 0); false when none is.
bool KeyEventFromSignals(const KeySignals& signals, KeyEvent& e);

// "F:+KEY", "F:+KEY=N", "F:+KEY=none" or "F:-KEY".
std::string FormatKeyEvent(const KeyEvent& e);
// Appends the events of a script; false with a message naming the bad item.
// Events come out sorted by frame, those of one frame in the order written
// (a tap's release joins the next frame where it was written).
bool ParseKeyScript(std::string_view text, KeyEvents& events, std::string& error);
// The same items in the order written, unsorted (a recording's line, whose
// order is checked).
bool ParseKeyEvents(std::string_view text, KeyEvents& events, std::string& error);

// A key script file is read line by line within these limits (a script of
// one long line of items is allowed).
constexpr size_t KeyScriptMaxLine = 64 * 1024;
constexpr size_t KeyScriptMaxSize = 4 * 1024 * 1024;
constexpr LineLimits KeyScriptLimits = {KeyScriptMaxLine, KeyScriptMaxSize};
// The script in the file at path ("-": standard input), appended as
// ParseKeyScript does; false with a message naming the file and the line.
bool ReadKeyScriptFile(const std::string& path, KeyEvents& events, std::string& error);

// How many of the pending events (oldest first) the keyboard takes now: all
// of them up to a release of a key pressed among those taken, which waits for
// the next frame, as a tap's does.
size_t KeyEventsDueNow(const KeyEvents& pending);

// The events of signals that hold several in a row (every key coming up at
// once); false when a part of them is no event of the table.
bool KeyEventsFromSignals(const KeySignals& signals, KeyEvents& events);
