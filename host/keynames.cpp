// keynames.cpp - the PC keyboard's keys by name and the key language (keynames.h).
#include "host/keynames.h"

#include <algorithm>
#include <charconv>

#include "files/lines.h"
#include "files/quote.h"
#include "platform/backend.h"
#include "platform/scancodes.h"

namespace {

// Translates between three forms of a key event: script text such as 26:+space, a KeyEvent holding
// a table index, and the signals a PC keyboard would cause. The table Keys drives it all: FindKey
// and KeyName map names to indexes, and KeyEventSignals expands an event by its key's kind.
// Decoding has no rules of its own; it searches for the event whose expansion equals the given
// signals, so a change in KeyEventSignals carries over to it. The script parsers collect events in
// a local list and append them to the caller's after the whole text has parsed.
enum KeyKind : uint8_t {
    KindPlain,
    KindExtended,     // sent with the E0 prefix
    KindPause,        // E1 1D 45 E1 9D C5 when pressed, nothing when released
    KindBreak,        // Ctrl+Pause: E0 46 and the BIOS's break; E0 C6 when released
    KindPrintScreen,  // E0 2A E0 37, released E0 B7 E0 AA
};

// make has no prefix, so it does not identify a key by itself: kp7 and home share 0x47 and differ
// in kind.
struct PcKey {
    const char* name;
    uint8_t make;
    KeyKind kind;
    // 0 is a real stroke, that of a key without a character such as f1; a key that stores nothing
    // has NoStroke.
    int16_t stroke;  // what the key stores alone, locks off
};

constexpr int16_t None = NoStroke;

// A US keyboard of a PC, with the enhanced keyboard's and the multimedia keys.
const PcKey Keys[] = {
    {"esc", ScanEscape, KindPlain, 27},
    {"1", 0x02, KindPlain, '1'},
    {"2", 0x03, KindPlain, '2'},
    {"3", 0x04, KindPlain, '3'},
    {"4", 0x05, KindPlain, '4'},
    {"5", 0x06, KindPlain, '5'},
    {"6", 0x07, KindPlain, '6'},
    {"7", 0x08, KindPlain, '7'},
    {"8", 0x09, KindPlain, '8'},
    {"9", 0x0A, KindPlain, '9'},
    {"0", 0x0B, KindPlain, '0'},
    {"minus", 0x0C, KindPlain, '-'},
    {"equals", 0x0D, KindPlain, '='},
    {"backspace", 0x0E, KindPlain, 8},
    {"tab", 0x0F, KindPlain, 9},
    {"q", 0x10, KindPlain, 'q'},
    {"w", 0x11, KindPlain, 'w'},
    {"e", 0x12, KindPlain, 'e'},
    {"r", 0x13, KindPlain, 'r'},
    {"t", 0x14, KindPlain, 't'},
    {"y", 0x15, KindPlain, 'y'},
    {"u", 0x16, KindPlain, 'u'},
    {"i", 0x17, KindPlain, 'i'},
    {"o", 0x18, KindPlain, 'o'},
    {"p", 0x19, KindPlain, 'p'},
    {"lbracket", 0x1A, KindPlain, '['},
    {"rbracket", 0x1B, KindPlain, ']'},
    {"enter", ScanEnter, KindPlain, 13},
    {"lctrl", ScanCtrl, KindPlain, None},
    {"a", 0x1E, KindPlain, 'a'},
    {"s", 0x1F, KindPlain, 's'},
    {"d", 0x20, KindPlain, 'd'},
    {"f", 0x21, KindPlain, 'f'},
    {"g", 0x22, KindPlain, 'g'},
    {"h", 0x23, KindPlain, 'h'},
    {"j", 0x24, KindPlain, 'j'},
    {"k", 0x25, KindPlain, 'k'},
    {"l", 0x26, KindPlain, 'l'},
    {"semicolon", 0x27, KindPlain, ';'},
    {"apostrophe", 0x28, KindPlain, '\''},
    {"grave", 0x29, KindPlain, '`'},
    {"lshift", ScanLeftShift, KindPlain, None},
    {"backslash", 0x2B, KindPlain, '\\'},
    {"z", 0x2C, KindPlain, 'z'},
    {"x", 0x2D, KindPlain, 'x'},
    {"c", 0x2E, KindPlain, 'c'},
    {"v", 0x2F, KindPlain, 'v'},
    {"b", 0x30, KindPlain, 'b'},
    {"n", 0x31, KindPlain, 'n'},
    {"m", 0x32, KindPlain, 'm'},
    {"comma", 0x33, KindPlain, ','},
    {"period", 0x34, KindPlain, '.'},
    {"slash", 0x35, KindPlain, '/'},
    {"rshift", ScanRightShift, KindPlain, None},
    {"kp*", 0x37, KindPlain, '*'},
    {"lalt", ScanAlt, KindPlain, None},
    {"space", ScanSpace, KindPlain, ' '},
    {"capslock", ScanCapsLock, KindPlain, None},
    {"f1", 0x3B, KindPlain, 0},
    {"f2", 0x3C, KindPlain, 0},
    {"f3", 0x3D, KindPlain, 0},
    {"f4", 0x3E, KindPlain, 0},
    {"f5", 0x3F, KindPlain, 0},
    {"f6", 0x40, KindPlain, 0},
    {"f7", 0x41, KindPlain, 0},
    {"f8", 0x42, KindPlain, 0},
    {"f9", 0x43, KindPlain, 0},
    {"f10", 0x44, KindPlain, 0},
    {"numlock", ScanNumLock, KindPlain, None},
    {"scrolllock", ScanScrollLock, KindPlain, None},
    {"kp7", 0x47, KindPlain, 0},
    {"kp8", 0x48, KindPlain, 0},
    {"kp9", 0x49, KindPlain, 0},
    {"kp-", 0x4A, KindPlain, '-'},
    {"kp4", 0x4B, KindPlain, 0},
    {"kp5", 0x4C, KindPlain, None},
    {"kp6", 0x4D, KindPlain, 0},
    {"kp+", 0x4E, KindPlain, '+'},
    {"kp1", 0x4F, KindPlain, 0},
    {"kp2", 0x50, KindPlain, 0},
    {"kp3", 0x51, KindPlain, 0},
    {"kp0", 0x52, KindPlain, 0},
    {"kp.", 0x53, KindPlain, 0},
    {"sysreq", 0x54, KindPlain, None},
    {"oem102", 0x56, KindPlain, '\\'},
    {"f11", 0x57, KindPlain, 0},
    {"f12", 0x58, KindPlain, 0},
    {"kpequals", 0x59, KindPlain, '='},
    {"f13", 0x64, KindPlain, None},
    {"f14", 0x65, KindPlain, None},
    {"f15", 0x66, KindPlain, None},
    {"f16", 0x67, KindPlain, None},
    {"f17", 0x68, KindPlain, None},
    {"f18", 0x69, KindPlain, None},
    {"f19", 0x6A, KindPlain, None},
    {"f20", 0x6B, KindPlain, None},
    {"f21", 0x6C, KindPlain, None},
    {"f22", 0x6D, KindPlain, None},
    {"f23", 0x6E, KindPlain, None},
    {"intl2", 0x70, KindPlain, None},
    {"intl1", 0x73, KindPlain, None},
    {"f24", 0x76, KindPlain, None},
    {"intl4", 0x79, KindPlain, None},
    {"intl5", 0x7B, KindPlain, None},
    {"intl3", 0x7D, KindPlain, None},
    {"kpenter", ScanEnter, KindExtended, 13},
    {"rctrl", ScanCtrl, KindExtended, None},
    {"kp/", 0x35, KindExtended, '/'},
    {"printscreen", ScanPrintScreen, KindPrintScreen, None},
    {"ralt", ScanAlt, KindExtended, None},
    {"pause", ScanNumLock, KindPause, None},
    {"ctrl-break", ScanScrollLock, KindBreak, None},
    {"home", 0x47, KindExtended, 0},
    {"up", 0x48, KindExtended, 0},
    {"pgup", 0x49, KindExtended, 0},
    {"left", 0x4B, KindExtended, 0},
    {"right", 0x4D, KindExtended, 0},
    {"end", 0x4F, KindExtended, 0},
    {"down", 0x50, KindExtended, 0},
    {"pgdn", 0x51, KindExtended, 0},
    {"insert", 0x52, KindExtended, 0},
    {"delete", 0x53, KindExtended, 0},
    {"lwin", 0x5B, KindExtended, None},
    {"rwin", 0x5C, KindExtended, None},
    {"menu", 0x5D, KindExtended, None},
    {"power", 0x5E, KindExtended, None},
    {"sleep", 0x5F, KindExtended, None},
    {"prevtrack", 0x10, KindExtended, None},
    {"nexttrack", 0x19, KindExtended, None},
    {"mute", 0x20, KindExtended, None},
    {"calculator", 0x21, KindExtended, None},
    {"play", 0x22, KindExtended, None},
    {"stop", 0x24, KindExtended, None},
    {"volumedown", 0x2E, KindExtended, None},
    {"volumeup", 0x30, KindExtended, None},
    {"webhome", 0x32, KindExtended, None},
    {"websearch", 0x65, KindExtended, None},
    {"bookmarks", 0x66, KindExtended, None},
    {"refresh", 0x67, KindExtended, None},
    {"webstop", 0x68, KindExtended, None},
    {"forward", 0x69, KindExtended, None},
    {"back", 0x6A, KindExtended, None},
    {"computer", 0x6B, KindExtended, None},
    {"mail", 0x6C, KindExtended, None},
    {"mediaselect", 0x6D, KindExtended, None},
};
// A key's number is its position in Keys, so inserting or moving a row renumbers the keys after
// it.
constexpr int KeyTableSize = int(sizeof Keys / sizeof Keys[0]);

// Other names a script may use.
struct KeyAlias {
    const char* alias;
    const char* name;
};
// The right-hand names must stand in Keys, since FindKey looks them up there.
const KeyAlias Aliases[] = {
    {"escape", "esc"}, {"return", "enter"}, {"ctrl", "lctrl"},        {"shift", "lshift"},
    {"alt", "lalt"},   {"pageup", "pgup"},  {"pagedown", "pgdn"},     {"break", "ctrl-break"},
    {"del", "delete"}, {"ins", "insert"},   {"prtsc", "printscreen"},
};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Folds ASCII letters only, whatever the locale.
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

void Put(KeySignals& out, KeySignalKind kind, uint8_t code, uint8_t ch = 0) { out.push_back({kind, code, ch}); }

}  // namespace

int KeyCount() { return KeyTableSize; }

int FindKey(std::string_view name) {
    // The loop goes on after a replacement, which is harmless as no replacement name is itself an
    // alias. "Escape" becomes "esc" and is found at index 0.
    for (const KeyAlias& a : Aliases)
        if (SameName(name, a.alias)) name = a.name;
    for (int i = 0; i < KeyTableSize; i++)
        if (SameName(name, Keys[i].name)) return i;
    return -1;
}

const char* KeyName(int key) { return key >= 0 && key < KeyTableSize ? Keys[key].name : "?"; }

int DefaultStroke(int key) { return key >= 0 && key < KeyTableSize ? Keys[key].stroke : NoStroke; }

KeySignals KeyEventSignals(const KeyEvent& e) {
    KeySignals out;
    // An unknown key number gives no signals.
    if (e.key >= KeyTableSize) return out;
    const PcKey& k = Keys[e.key];
    switch (k.kind) {
        // The sequence for Pause is complete at the press, six signals with both releases
        // included; its release therefore gives an empty list.
        case KindPause:
            if (e.press) {
                for (uint8_t b : {ScanPause, ScanCtrl, ScanNumLock, ScanPause}) Put(out, SignalCode, b);
                Put(out, SignalRelease, ScanCtrl);
                Put(out, SignalRelease, ScanNumLock);
            }
            return out;
        case KindPrintScreen:
            if (e.press) {
                // The enhanced keyboard's fake shift comes first.
                Put(out, SignalCode, ScanExtended);
                Put(out, SignalCode, ScanLeftShift);
            }
            break;
        default:
            break;
    }
    // For Print Screen this is the second prefix, after the one of the fake shift, so its press
    // comes to four signals.
    if (k.kind != KindPlain) Put(out, SignalCode, ScanExtended);
    if (!e.press) {
        Put(out, SignalRelease, k.make);
        // The fake shift comes up after the key, the reverse of the press order.
        if (k.kind == KindPrintScreen) {
            Put(out, SignalCode, ScanExtended);
            Put(out, SignalRelease, ScanLeftShift);
        }
        return out;
    }
    // A key that stores nothing still sets the scan code. Stroke 0 takes the other branch and is
    // stored, as for the arrow keys.
    if (e.stroke == NoStroke)
        Put(out, SignalCode, k.make);
    else
        Put(out, SignalStroke, k.make, uint8_t(e.stroke));
    // The break follows the scan code, so ctrl-break's press is prefix, code, break.
    if (k.kind == KindBreak) Put(out, SignalCtrlBreak, 0);
    return out;
}

// Finds the event by expanding each key's press and release until one gives exactly these signals.
// The frame in e is 0, for the caller to fill in. An empty list matches the release of Pause, the
// one event without signals.
bool KeyEventFromSignals(const KeySignals& signals, KeyEvent& e) {
    // The stroke, if any, is the one signal that stores a character.
    int16_t stroke = NoStroke;
    for (const KeySignal& s : signals)
        if (s.kind == SignalStroke) stroke = s.ch;
    for (int key = 0; key < KeyTableSize; key++)
        for (bool press : {true, false}) {
            // The stroke found above goes into the candidate, so a key matches with whatever
            // character it stored, for example a with 'A' while Shift is down.
            const KeyEvent candidate = {0, uint16_t(key), press, press ? stroke : int16_t(NoStroke)};
            if (KeyEventSignals(candidate) == signals) {
                e = candidate;
                return true;
            }
        }
    return false;
}

// Writes the stroke only where it differs from the key's own, because ParseKeyItem fills in that
// default: 'A' from the a key is 5:+a=65, a plain a is 5:+a. Reading the text back gives the same
// event.
std::string FormatKeyEvent(const KeyEvent& e) {
    std::string text = std::to_string(e.frame) + (e.press ? ":+" : ":-") + KeyName(e.key);
    if (e.press && e.stroke != DefaultStroke(e.key))
        // Appended piece by piece: GCC 12 warns (-Wrestrict) of "=" + std::string.
        text.append("=").append(e.stroke == NoStroke ? std::string("none") : std::to_string(e.stroke));
    return text;
}

static bool ParseWhole(std::string_view text, uint64_t max, uint64_t& value) {
    // Nineteen digits always fit 64 bits, so the conversion below cannot overflow, and max is
    // compared with the true value.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value <= max;
}

static bool ParseKeyItem(std::string_view item, KeyEvents& events, std::string& error) {
    const std::string quoted = Quoted(item);
    // A part named in a message comes with its item when that is short: one
    // message quotes no more than one long text.
    const std::string in = item.size() <= 40 ? " in " + quoted : "";
    const size_t colon = item.find(':');
    uint64_t frame = 0;
    // The limit is one below the largest frame because a key without + or - is released at frame +
    // 1, which must not wrap to 0.
    if (colon == std::string_view::npos || !ParseWhole(item.substr(0, colon), UINT32_MAX - 1, frame) || frame == 0) {
        error = "bad key event " + quoted + " (want FRAME:KEY, frames from 1)";
        return false;
    }
    std::string_view key = item.substr(colon + 1);
    char mode = 0;
    // No key name begins with + or -, so the sign can't be mistaken for part of one; kp+ and kp-
    // end with theirs.
    if (!key.empty() && (key[0] == '+' || key[0] == '-')) {
        mode = key[0];
        key.remove_prefix(1);
    }
    std::string_view strokeText;
    bool strokeGiven = false;
    // Key names hold no =, so the first one starts the stroke.
    if (const size_t eq = key.find('='); eq != std::string_view::npos) {
        strokeText = key.substr(eq + 1);
        key = key.substr(0, eq);
        strokeGiven = true;
    }
    const int k = FindKey(key);
    if (k < 0) {
        error = "unknown key " + Quoted(key) + in;
        return false;
    }
    int stroke = DefaultStroke(k);
    if (strokeGiven) {
        uint64_t ch = 0;
        // Refused even for =none: a release is always stored with NoStroke.
        if (mode == '-') {
            error = "a release stores no stroke in " + quoted;
            return false;
        }
        if (SameName(strokeText, "none"))
            stroke = NoStroke;
        else if (ParseWhole(strokeText, 255, ch))
            stroke = int(ch);
        else {
            error = "bad stroke " + Quoted(strokeText) + in + " (want 0 to 255 or none)";
            return false;
        }
    }
    const uint32_t f = uint32_t(frame);
    // Without a sign both the press and the release are added: 12:space is down at frame 12 and up
    // at 13.
    if (mode != '-') events.push_back({f, uint16_t(k), true, int16_t(stroke)});
    if (mode == '-') events.push_back({f, uint16_t(k), false, NoStroke});
    if (mode == 0) events.push_back({f + 1, uint16_t(k), false, NoStroke});
    return true;
}

// Appends events in written order, unsorted. When an item is bad, those before it are already in
// parsed, so a caller that needs all or nothing passes a list of its own.
bool ParseKeyEvents(std::string_view text, KeyEvents& parsed, std::string& error) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        // A comma is assumed past the end, so that the last item is handled like the others.
        const char c = i < text.size() ? text[i] : ',';
        if (c != ',' && c != '\n' && c != '\r') continue;
        std::string_view item = text.substr(start, i - start);
        start = i + 1;
        // Blanks around an item are free, so that files may be laid out freely.
        const size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
        // Empty items are skipped, so doubled commas, blank lines and a trailing comma do no harm.
        if (b == std::string_view::npos) continue;
        if (!ParseKeyItem(item.substr(b, e - b + 1), parsed, error)) return false;
    }
    return true;
}

bool ParseKeyScript(std::string_view text, KeyEvents& events, std::string& error) {
    KeyEvents parsed;
    if (!ParseKeyEvents(text, parsed, error)) return false;
    // The releases added at frame + 1 can put events out of order: 5:a,5:b is parsed as +a, -a,
    // +b, -b and becomes +a, +b at 5, then -a, -b at 6. A stable sort keeps the written order
    // within a frame.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    // Sorted among themselves only; events already in the caller's list stay in front.
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

bool ReadKeyScriptFile(const std::string& path, KeyEvents& events, std::string& error) {
    LineReader in;
    if (!OpenLines(in, path, KeyScriptLimits, error)) return false;
    KeyEvents parsed;
    std::string line;
    bool ok = true;
    // Each line is parsed and sorted by itself. A failure is collected in why, so that the file
    // and line number can go in front of it.
    while (ok && NextLine(in, line, error)) {
        std::string why;
        if (!ParseKeyScript(line, parsed, why)) {
            error = ShownName(path) + ": line " + std::to_string(in.number) + ": " + why;
            ok = false;
        }
    }
    CloseLines(in);
    // NextLine returns false at the end of the file as well as on a failure; the text in error
    // tells the two apart.
    if (!ok || !error.empty()) return false;
    // Lines may name frames in any order, so the whole file is sorted once more.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

// Counts the leading events that may go out together: up to the first release whose press is also
// pending before it. For +space, +a, -space, -a that is 2, so a press and its own release never
// share a batch. A release with no press before it holds nothing back, and an empty list gives 0.
size_t KeyEventsDueNow(const KeyEvents& pending) {
    for (size_t i = 0; i < pending.size(); i++) {
        if (pending[i].press) continue;
        for (size_t j = 0; j < i; j++)
            if (pending[j].press && pending[j].key == pending[i].key) return i;
    }
    return pending.size();
}

// Order matters here: a prefix must reach the keyboard before its code, and the break after the
// code that belongs to it.
void DeliverKeySignals(const KeySignals& signals) {
    for (const KeySignal& s : signals) {
        switch (s.kind) {
            case SignalCode:
                // false marks a code that stores no character, unlike the stroke below.
                KeyboardPress(s.code, 0, false);
                break;
            case SignalStroke:
                KeyboardPress(s.code, s.ch, true);
                break;
            case SignalRelease:
                KeyboardRelease(s.code);
                break;
            case SignalCtrlBreak:
                KeyboardCtrlBreak();
                break;
        }
    }
}

// Splits a run of signals into events, front to back. Pressing and releasing up gives four:
// lengths 4 and 3 match nothing, 2 gives the press, and the remaining two give the release. The
// events carry frame 0, and when a part matches no key those found before it remain in events.
bool KeyEventsFromSignals(const KeySignals& signals, KeyEvents& events) {
    // The longest event is Pause's six signals; the longest match wins.
    constexpr size_t Longest = 6;
    size_t at = 0;
    while (at < signals.size()) {
        bool found = false;
        // Limited to the signals left, and never 0, as an empty part would match Pause's release
        // and at would not advance.
        for (size_t n = std::min(Longest, signals.size() - at); n >= 1 && !found; n--) {
            KeyEvent e;
            const KeySignals part(signals.begin() + long(at), signals.begin() + long(at + n));
            if (KeyEventFromSignals(part, e)) {
                events.push_back(e);
                at += n;
                found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}
