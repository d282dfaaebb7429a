// web.cpp - the PC's screen and keyboard in a web page, at the VGA's 70.086 Hz.
//
// The game runs in a Web Worker (web/worker.js), one step per animation
// frame: the program's step (host/web/web_page.h) plays the frames due by the
// animation frame's timestamp (host/web/web_pacing.h) one after another, and
// the picture last shown is painted once, on the worker's OffscreenCanvas. A
// read of the status port begins the next retrace at once: the step decides
// when frames run. Key events, focus and visibility changes wait in a queue
// that the page posts to the worker until the game reads the keyboard or the
// retrace. The keys are the PC's
// (host/web/web_keys.h), and they reach the game through the run
// (host/run.h) as in the window: once a frame, a release whose press came in
// the same frame one frame later. The gamepads are polled once a frame
// (host/gamepad.h). What the keyboard takes is kept for a recording
// (Run.taken); a replay takes its keys from the recording.
//
// The page's side of the bargain, on the module object:
//   splashEvents     - [{kind, code, modifiers, at}], taken from the front
//   splashPaint(rgba, frames)  - put the 320x200 picture on the canvas
//   splashEnded(status)        - the game is about to exit with status
//   splashPads()     - the gamepads' controls now, or null when there are none
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/convert.h"
#include "host/gamepad.h"
#include "host/web/web_keys.h"
#include "host/web/web_pacing.h"
#include "host/web/web_page.h"
#include "platform/backend.h"
#include "platform/platform.h"

enum WebEventKind : int { EventNone, EventKeyDown, EventKeyUp, EventBlur, EventHide, EventShow };

// Takes the oldest event of the page's queue: its kind, KeyboardEvent.code,
// modifiers (WebModifier bits) and time in milliseconds.
EM_JS(int, WebTakeEvent, (char* code, int size, unsigned* modifiers, double* at), {
    const queue = Module.splashEvents;
    if (!queue || queue.length == 0) return 0;
    const e = queue.shift();
    stringToUTF8(e.code || "", code, size);
    HEAPU32[modifiers >> 2] = e.modifiers || 0;
    HEAPF64[at >> 3] = e.at;
    return e.kind;
});

// Puts the rectangle (x, y, w, h) of the 320x200 picture rgba on the canvas.
EM_JS(void, WebPaint, (const uint8_t* rgba, int x, int y, int w, int h, double frames), {
    if (Module.splashPaint) Module.splashPaint(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), x, y, w, h, frames);
});

// The level of each gamepad control (PadControl order, 0 to 1000) into
// levels; 0 when the page has no gamepads.
EM_JS(int, WebPadLevels, (uint16_t * levels, int count), {
    const pads = Module.splashPads ? Module.splashPads() : null;
    if (!pads) return 0;
    for (let i = 0; i < count; i++) HEAPU16[(levels >> 1) + i] = pads[i] || 0;
    return 1;
});

EM_JS(void, WebEnded, (int status), {
    if (Module.splashEnded) Module.splashEnded(status);
});

struct WebScreen {
    WebPacing pacing;
    WebKeyboard keys;
    int64_t framesBegun;
    bool inRetrace;                // the last status read saw the bit set
    bool unpainted;                // a frame went on screen since the last paint
    int top, bottom, left, right;  // what changed since the last paint; top > bottom for nothing
    uint8_t shown[ScreenBytes];    // the frame last put into rgba
    uint32_t lut[256];
    uint32_t lutWrites;  // Vga.colourWrites when lut was made
    bool lutMade;
    uint32_t rgba[ScreenBytes];
    uint32_t padsFrame;  // the frame whose gamepads have been looked at
};
static WebScreen Web;

struct WebKeys {
    KeySignals signals;  // reused
    GamepadKeys pad;
};
static WebKeys Keys;

static int64_t MsToNs(double ms) { return int64_t(ms * 1e6); }

static void TakeEvents() {
    char code[64];
    unsigned modifiers = 0;
    double at = 0;
    KeySignals& signals = Keys.signals;
    for (;;) {
        const int kind = WebTakeEvent(code, sizeof code, &modifiers, &at);
        if (kind == EventNone) break;
        switch (kind) {
            case EventKeyDown:
                WebKeyDown(Web.keys, code, modifiers, MsToNs(at), signals);
                break;
            case EventKeyUp:
                WebKeyUp(Web.keys, code, modifiers, signals);
                break;
            case EventBlur:
                WebReleaseAllKeys(Web.keys, signals);
                break;
            case EventHide:
                WebPacingHide(Web.pacing, MsToNs(at));
                break;
            case EventShow:
                WebPacingShow(Web.pacing, MsToNs(at));
                break;
            default:
                break;
        }
    }
    WebKeyRepeats(Web.keys, MsToNs(emscripten_get_now()), signals);
    RunQueueSignals(signals);
}

// The gamepads, once a frame, before its keys are delivered.
static void PollGamepads() {
    if (RunCurrentFrame() == Web.padsFrame) return;
    Web.padsFrame = RunCurrentFrame();
    uint16_t levels[PadControlCount];
    if (!WebPadLevels(levels, PadControlCount)) {
        GamepadRelease(Keys.pad, Web.keys.keys, Keys.signals);
    } else {
        GamepadChanged(Keys.pad, levels, Web.keys.keys, MsToNs(emscripten_get_now()), Keys.signals);
    }
    RunQueueSignals(Keys.signals);
}

static void NothingChanged() {
    Web.top = ScreenHeight;
    Web.bottom = -1;
    Web.left = ScreenWidth;
    Web.right = -1;
}

static void Changed(int top, int bottom, int left, int right) {
    Web.top = std::min(Web.top, top);
    Web.bottom = std::max(Web.bottom, bottom);
    Web.left = std::min(Web.left, left);
    Web.right = std::max(Web.right, right);
}

// The frame in video memory goes on screen: into the page's colours now, on
// the canvas when the game next waits. Only what changed is converted and
// painted: most of a frame is the same picture as the one before.
static void FrameBegins() {
    const bool coloursChanged = !Web.lutMade || Web.lutWrites != Vga.colourWrites;
    if (coloursChanged) {
        ColourTablePixels(Web.lut, 0, 8, 16);  // ImageData's bytes: red, green, blue, alpha
        Web.lutWrites = Vga.colourWrites;
        Web.lutMade = true;
        ConvertRow(VideoMemory, Web.rgba, ScreenBytes, Web.lut);
        std::memcpy(Web.shown, VideoMemory, ScreenBytes);
        Changed(0, ScreenHeight - 1, 0, ScreenWidth - 1);
    } else {
        for (int y = 0; y < ScreenHeight; y++) {
            const uint8_t* now = VideoMemory + y * ScreenWidth;
            uint8_t* before = Web.shown + y * ScreenWidth;
            if (std::memcmp(now, before, ScreenWidth) == 0) continue;
            int left = 0, right = ScreenWidth - 1;
            while (now[left] == before[left]) left++;
            while (now[right] == before[right]) right--;
            ConvertRow(now + left, Web.rgba + y * ScreenWidth + left, right - left + 1, Web.lut);
            std::memcpy(before + left, now + left, size_t(right - left + 1));
            Changed(y, y, left, right);
        }
    }
    Web.framesBegun++;
    Web.unpainted = true;
}

static void Paint() {
    const bool any = Web.top <= Web.bottom;
    WebPaint(reinterpret_cast<const uint8_t*>(Web.rgba), any ? Web.left : 0, any ? Web.top : 0,
             any ? Web.right - Web.left + 1 : 0, any ? Web.bottom - Web.top + 1 : 0, double(Web.framesBegun));
    NothingChanged();
    Web.unpainted = false;
}

void SetGraphicsMode() {
    Vga.mode = ModeGraphics;
    std::memset(VideoMemory, 0, ScreenBytes);
    Web.lutMade = false;  // the whole picture is painted first
    NothingChanged();
}

void SetTextMode() { Vga.mode = ModeText; }

uint8_t ReadDisplayStatus() {
    if (Web.inRetrace) {
        Web.inRetrace = false;  // every read sees the bit change, as the retrace clock gives it
        return 0;
    }
    TakeEvents();
    FrameBegins();
    Web.inRetrace = true;
    return StatusRetrace;
}

// The count follows the animation frames' timestamps, not the moment the
// game got round to asking.
int64_t WebFramesToPlay(double ms) {
    TakeEvents();
    return std::max(int64_t(0), WebFramesDue(Web.pacing, MsToNs(ms)) - Web.framesBegun);
}

void WebStepDone() {
    if (Web.unpainted) Paint();
}

void BackendPollKeyboard(KeyboardAccess access) {
    TakeEvents();
    PollGamepads();
    RunPoll(access);
}

void ExitProgram(uint8_t status) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (Web.unpainted) Paint();
    status = RunProgramEnd(status);
    WebEnded(status);
    std::exit(status);
}
