// sdl.cpp - the PC's screen and keyboard in a window, at the VGA's own 70.086 Hz.
//
// Everything runs on the game's one thread. A read of the status port that
// would see the retrace bit unchanged sleeps until it changes (pacing.h),
// handling the window's events meanwhile, so key events become scan codes and
// BIOS strokes as they arrive, as the keyboard interrupt made them. The read
// that sees a retrace begin puts VideoMemory, which ShowBuffer has just filled,
// on the screen.
//
// Two ways to the screen, chosen once when the first window opens:
//   window surface - the picture is scaled on the CPU into the window's own
//                    pixels (SDL_GetWindowSurface, no GPU), and only the rows
//                    that changed since the last frame are redrawn and sent.
//   renderer       - SDL's accelerated renderer scales the picture on the GPU.
// The renderer is used when the user names one (SDL_RENDER_DRIVER) or when the
// accelerated renderer runs on real graphics hardware. A software rasteriser
// (llvmpipe and the like) behind OpenGL costs several times the CPU of the
// window surface at 70 Hz, so without a GPU the window surface is used.
//
// The 320x200 picture is shown at 4:3, centred with black borders, scaled as
// host/convert.h lays it out. The keys become the PC's as
// host/sdl/sdl_keys.h maps them, and wait for the frame's delivery point
// (host/run.h), and so do a gamepad's (host/sdl/sdl_pads.h);
// Ctrl+F5 and Ctrl+Alt+F5 save what the screen shows (host/sdl/capture.h).
#include <SDL.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>  // on Windows it would bring windows.h, whose names clash with the PC's
#endif
#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/quote.h"
#include "host/convert.h"
#include "host/pacing.h"
#include "host/run.h"
#include "host/sdl/capture.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_pads.h"
#include "host/sdl/window.h"
#include "host/study.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#ifdef _WIN32
#include "host/windows.h"
#endif

WindowConfig WindowSetup;

// ---------------------------------------------------------------- state

enum PresentPath : uint8_t { PathUndecided, PathSurface, PathRenderer };

struct HostWindow {
    bool videoUp;
    PresentPath path;
    SDL_Window* window;
    // window surface
    SDL_Surface* surface;  // null when it has to be fetched again (after a resize)
    SDL_Surface* staging;  // 32-bit picture when the window's pixels are of another kind
    // renderer
    SDL_Renderer* renderer;
    SDL_Texture* frame;     // 320x200, streaming
    SDL_Texture* scaled;    // whole multiple of 320x200, render target; null when not needed
    SDL_PixelFormat* argb;  // the streaming texture's pixels
    // layout for the current window size
    bool layoutValid;
    bool fill;                // Ctrl+F11: the largest 4:3 picture, not whole factors
    int sdlWidth, sdlHeight;  // the window's size as SDL gave it when laid out
    WindowPicture layout;
    std::vector<PictureRect> runs;
    // colours
    uint32_t lut[256];
    bool lutValid;
    uint32_t lutWrites;  // Vga.colourWrites when lut was built
    uint32_t lutFormat;
    // the frame last put on screen, to find the rows that changed
    uint8_t shown[ScreenBytes];
    bool redrawAll;
    bool quitRequested;
    // what the screen shows, for the captures
    uint8_t onScreen[ScreenBytes];
    uint32_t onScreenFrame;  // 0: nothing shown yet
    int64_t titleUntilNs;    // when the title stops telling of a capture; 0: it does not
    int64_t pumpedNs;        // when the events were last taken
    bool studyShown;         // the last frame shown had study mode's marks over it
    std::vector<StudyMark> studyMarks;
    std::vector<StudyRect> studyRects;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* x11;  // the X server's connection, to sleep on when the window is X11's
    ::Window x11Window;
#endif
};
static HostWindow Host;

// ---------------------------------------------------------------- keyboard

struct HostKeyboard {
    HostKeys held;
    GamepadKeys pad;     // what the gamepads hold of it
    KeySignals signals;  // what the last event sent, reused
    // For the latency figures: when the strokes that no KeyWaiting has found
    // yet arrived, and those that were found and wait for their frame.
    std::vector<int64_t> unseen;
    std::vector<int64_t> seen;
};
static HostKeyboard Keys;

static void ToggleFullscreen();
static void ToggleScaling();
static void Capture(KeyCommand command, uint16_t mods);
static void TitleBackWhenDue(int64_t now);

// When SDL queued an event, on ClockNs's clock. SDL stamps events in whole
// milliseconds of its own tick count.
static int64_t EventNs(uint32_t timestamp, int64_t now) {
    const uint32_t age = SDL_GetTicks() - timestamp;
    return age > 10000 ? now : now - int64_t(age) * 1000000;  // a stamp from the future counts as now
}

static void KeyDown(const SDL_KeyboardEvent& e, int64_t now) {
    if (e.repeat) return;  // the keyboard repeats at its own pace
    const int64_t at = EventNs(e.timestamp, now);
    const KeyOutcome o = SdlKeyDown(Keys.held, e.keysym.scancode, e.keysym.mod, at, Keys.signals);
    RunQueueSignals(Keys.signals);
    if (o.command == KeyCommandFullscreen) ToggleFullscreen();
    if (o.command == KeyCommandScaling) ToggleScaling();
    if (o.command == KeyCommandScreenshot || o.command == KeyCommandGifRecording)
        Capture(o.command, SdlMods(e.keysym.mod));
    if (o.command == KeyCommandStudy) {
        Study.on = !Study.on;
        Host.redrawAll = true;
    }
    if (o.typed && Stats.enabled) Keys.unseen.push_back(at);
}

static void KeyUp(const SDL_KeyboardEvent& e) {
    SdlKeyUp(Keys.held, e.keysym.scancode, Keys.signals);
    RunQueueSignals(Keys.signals);
}

static void ReleaseKeys() {
    ReleaseAllKeys(Keys.held, Keys.signals);
    RunQueueSignals(Keys.signals);
}

static void KeyRepeats(int64_t now) {
    TypematicRepeats(Keys.held, now, SdlMods(uint16_t(SDL_GetModState())), Keys.signals);
    RunQueueSignals(Keys.signals);
}

// ---------------------------------------------------------------- layout and colours

// The window's size in pixels as the X server has it. Without a window
// manager a switch to full screen changes nothing but SDL's idea of the size,
// and a picture laid out for that would be cut off.
static void RealWindowSize(int& w, int& h) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(SPLASH_XLIB)
    XWindowAttributes a;
    if (Host.x11 && XGetWindowAttributes(Host.x11, Host.x11Window, &a) && a.width > 0 && a.height > 0) {
        w = std::min(w, a.width);
        h = std::min(h, a.height);
    }
#else
    (void)w;
    (void)h;
#endif
}

// Lays the picture out in the part of the window's w x h pixels that shows.
static void Layout(int w, int h) {
    Host.sdlWidth = w;
    Host.sdlHeight = h;
    RealWindowSize(w, h);
    if (Host.path == PathSurface) {
        LayOutPicture(Host.layout, w, h, Host.fill);
    } else {
        Host.layout.width = w;
        Host.layout.height = h;
        Host.layout.picture = Host.fill ? FitPicture(w, h) : WholePicture(w, h);
    }
    Host.layoutValid = true;
    Host.redrawAll = true;
}

static void InvalidateLayout() {
    Host.surface = nullptr;
    Host.layoutValid = false;
    Host.redrawAll = true;
}

static void UpdateLut(const SDL_PixelFormat* format) {
    if (Host.lutValid && Host.lutWrites == Vga.colourWrites && Host.lutFormat == format->format) return;
    uint8_t rgb[768];
    ColourTableRgb(rgb);
    for (int i = 0; i < 256; i++) Host.lut[i] = SDL_MapRGB(format, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    Host.lutValid = true;
    Host.lutWrites = Vga.colourWrites;
    Host.lutFormat = format->format;
    Host.redrawAll = true;
}

// 32-bit pixels whose channels are each one byte can be blended as they are.
static bool BytewiseFormat(const SDL_PixelFormat* f) {
    if (f->BytesPerPixel != 4) return false;
    for (uint32_t mask : {f->Rmask, f->Gmask, f->Bmask, f->Amask})
        if (mask != 0 && mask != 0xFF && mask != 0xFF00 && mask != 0xFF0000 && mask != 0xFF000000) return false;
    return true;
}

// ---------------------------------------------------------------- presenting

static SDL_Rect ToSdl(const PictureRect& r) { return {r.x, r.y, r.w, r.h}; }

// Study mode's marks for the frame going on screen, in window pixels; the
// whole picture is drawn again while they show and once after.
static bool StudyOverlay() {
    Host.studyRects.clear();
    if (Study.on) {
        if (WindowSetup.studyLook) WindowSetup.studyLook();
        // The D-pad moves study mode's cursor and Start picks: neither is the game's.
        uint16_t level[PadControlCount];
        PadsLevels(level);
        const auto held = [&level](PadControl c) { return GamepadHeld(c, level[c]); };
        if (StudyPad(Study, {held(PadUp), held(PadDown), held(PadLeft), held(PadRight), held(PadStart)}))
            std::fprintf(stderr, "splash: %s\n", Study.pickText.c_str());
        StudyMarks(Study, Host.studyMarks);
        StudyRects(Host.studyMarks, Host.layout.picture, Host.studyRects);
    }
    const bool redraw = Study.on || Host.studyShown;
    Host.studyShown = Study.on;
    return redraw;
}

static void PresentSurface() {
    if (!Host.surface) {
        Host.surface = SDL_GetWindowSurface(Host.window);
        if (!Host.surface) return;
        if (Host.staging) SDL_FreeSurface(Host.staging);
        Host.staging = nullptr;
        if (!BytewiseFormat(Host.surface->format)) {
            Host.staging =
                SDL_CreateRGBSurfaceWithFormat(0, Host.surface->w, Host.surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!Host.staging) {
                Host.surface = nullptr;
                return;
            }
        }
        Layout(Host.surface->w, Host.surface->h);
    }
    SDL_Surface* target = Host.staging ? Host.staging : Host.surface;
    UpdateLut(target->format);
    if (StudyOverlay()) Host.redrawAll = true;

    ChangedRows changed;
    FindChangedRows(VideoMemory, Host.shown, Host.redrawAll, changed);
    if (changed.x0 >= changed.x1) return;  // the screen shows this frame already

    // Nothing counts as shown until it is in the window's pixels.
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    DrawPicture(Host.layout, VideoMemory, changed, Host.lut, static_cast<uint8_t*>(target->pixels), target->pitch,
                Host.redrawAll, SDL_MapRGB(target->format, 0, 0, 0), Host.runs);
    for (const StudyRect& m : Host.studyRects) {
        const uint8_t* c = StudyColours[m.kind];
        const uint32_t colour = SDL_MapRGB(target->format, c[0], c[1], c[2]);
        for (int y = m.r.y; y < m.r.y + m.r.h && y < target->h; y++)
            for (int x = m.r.x; x < m.r.x + m.r.w && x < target->w; x++)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * target->pitch)[x] =
                    colour;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    for (int y = 0; y < ScreenHeight; y++)
        if (changed.row[y]) std::memcpy(Host.shown + y * ScreenWidth, VideoMemory + y * ScreenWidth, ScreenWidth);

    std::vector<SDL_Rect> rects;
    rects.reserve(Host.runs.size() + 1);
    if (Host.redrawAll)
        rects.push_back({0, 0, Host.layout.width, Host.layout.height});
    else
        for (const PictureRect& r : Host.runs) rects.push_back(ToSdl(r));
    if (Host.staging)
        for (SDL_Rect r : rects) {
            SDL_Rect to = r;
            SDL_BlitSurface(Host.staging, &r, Host.surface, &to);
        }
    const bool sent = SDL_UpdateWindowSurfaceRects(Host.window, rects.data(), int(rects.size())) == 0;
    Host.redrawAll = !sent;
    if (!sent) Host.surface = nullptr;  // resized under us: fetch it again next time
}

static void DestroyTextures() {
    if (Host.scaled) SDL_DestroyTexture(Host.scaled);
    if (Host.frame) SDL_DestroyTexture(Host.frame);
    Host.scaled = nullptr;
    Host.frame = nullptr;
}

static bool MakeTextures() {
    DestroyTextures();
    Host.frame = SDL_CreateTexture(Host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                   ScreenHeight);
    if (!Host.frame) return false;
    SDL_SetTextureScaleMode(Host.frame, SDL_ScaleModeNearest);
    // Whole factors on the GPU with sharp pixels, then a linear stretch of the rest.
    const PictureRect& pic = Host.layout.picture;
    const int kx = std::max(1, pic.w / ScreenWidth), ky = std::max(1, pic.h / ScreenHeight);
    if ((kx * ScreenWidth != pic.w || ky * ScreenHeight != pic.h) && SDL_RenderTargetSupported(Host.renderer)) {
        Host.scaled = SDL_CreateTexture(Host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        kx * ScreenWidth, ky * ScreenHeight);
        if (Host.scaled) SDL_SetTextureScaleMode(Host.scaled, SDL_ScaleModeLinear);
    }
    Host.redrawAll = true;
    return true;
}

static void PresentRenderer() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(Host.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (!Host.layoutValid || w != Host.sdlWidth || h != Host.sdlHeight || !Host.frame) {
        Layout(w, h);
        if (!MakeTextures()) return;
    }
    if (!Host.argb) {
        Host.argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
        if (!Host.argb) return;  // out of memory: the next frame tries again
    }
    UpdateLut(Host.argb);
    if (StudyOverlay()) Host.redrawAll = true;
    if (!Host.redrawAll && std::memcmp(VideoMemory, Host.shown, ScreenBytes) == 0) return;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(Host.frame, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < ScreenHeight; y++) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
        ConvertRow(VideoMemory + y * ScreenWidth, out, ScreenWidth, Host.lut);
    }
    SDL_UnlockTexture(Host.frame);
    std::memcpy(Host.shown, VideoMemory, ScreenBytes);
    SDL_Texture* picture = Host.frame;
    if (Host.scaled && SDL_SetRenderTarget(Host.renderer, Host.scaled) == 0) {
        SDL_RenderCopy(Host.renderer, Host.frame, nullptr, nullptr);
        SDL_SetRenderTarget(Host.renderer, nullptr);
        picture = Host.scaled;
    }
    const SDL_Rect to = ToSdl(Host.layout.picture);
    SDL_SetRenderDrawColor(Host.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Host.renderer);
    SDL_RenderCopy(Host.renderer, picture, nullptr, &to);
    for (const StudyRect& m : Host.studyRects) {
        const uint8_t* c = StudyColours[m.kind];
        const SDL_Rect r = ToSdl(m.r);
        SDL_SetRenderDrawColor(Host.renderer, c[0], c[1], c[2], 255);
        SDL_RenderFillRect(Host.renderer, &r);
    }
    SDL_RenderPresent(Host.renderer);
    Host.redrawAll = false;
}

static void TakeEvents();

// A click on the picture lists the shots that stop near its pixel, on
// standard error, and marks them.
static void StudyClick(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(Host.window, &w, &h);
    const PictureRect& pic = Host.layout.picture;
    if (w <= 0 || h <= 0 || pic.w <= 0 || pic.h <= 0) return;
    const int px = int((int64_t(x) * Host.layout.width / w - pic.x) * ScreenWidth / pic.w);
    const int py = int((int64_t(y) * Host.layout.height / h - pic.y) * ScreenHeight / pic.h);
    if (px < 0 || py < 0 || px >= ScreenWidth || py >= ScreenHeight) return;
    StudyPick(Study, px, py);
    std::fprintf(stderr, "splash: %s\n", Study.pickText.c_str());
    Host.redrawAll = true;
}

// A retrace begins: the frame goes on screen, unless nobody can see it.
static void FrameBegins() {
    if (!Host.window) return;
    StatsFrameShown(ClockNs());
    std::memcpy(Host.onScreen, VideoMemory, ScreenBytes);
    Host.onScreenFrame = RunCurrentFrame();
    GifAddFrame(Host.onScreen);
    const uint32_t flags = SDL_GetWindowFlags(Host.window);
    if (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
        Host.redrawAll = true;
    } else if (Host.path == PathRenderer) {
        PresentRenderer();
    } else {
        PresentSurface();
    }
    // Presenting reads the server's replies, and with them any events.
    TakeEvents();
    const int64_t now = ClockNs();
    TitleBackWhenDue(now);
    if (Stats.enabled) {
        for (int64_t t : Keys.seen) Stats.latencyNs.push_back(now - t);
        Keys.seen.clear();
    }
}

// ---------------------------------------------------------------- events

static void HandleEvent(const SDL_Event& e, int64_t now) {
    switch (e.type) {
        case SDL_KEYDOWN:
            KeyDown(e.key, now);
            break;
        case SDL_KEYUP:
            KeyUp(e.key);
            break;
        case SDL_QUIT:
            Host.quitRequested = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (Study.on && e.button.button == SDL_BUTTON_LEFT) StudyClick(e.button.x, e.button.y);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Host.quitRequested = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    InvalidateLayout();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    Host.redrawAll = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ReleaseKeys();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            Host.redrawAll = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            DestroyTextures();
            break;
        default:
            if (PadsEvent(e, Keys.held, Keys.pad, now, Keys.signals)) RunQueueSignals(Keys.signals);
            break;
    }
}

static void PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, ClockNs());
    Host.pumpedNs = ClockNs();
    KeyRepeats(Host.pumpedNs);
}

// Whether the window may have events: on X11 the connection is asked, which
// costs less than a round of SDL's pump; elsewhere always.
static bool EventsWaiting() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Host.x11) {
        if (QLength(Host.x11) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        pollfd connection = {ConnectionNumber(Host.x11), POLLIN, 0};
        return poll(&connection, 1, 0) != 0;
    }
#endif
    return true;
}

// Takes the window's events when there are any, and ten times a second in any
// case: SDL turns signals into events only while it pumps. A gamepad's
// events come only from a pump: then every frame pumps.
static void TakeEvents() {
    if (PadsOpen() || EventsWaiting() || ClockNs() - Host.pumpedNs > 100000000)
        PumpEvents();
    else
        KeyRepeats(ClockNs());
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Sleeps on the X server's connection until t or until it has something to say.
static void WaitOnX11(int64_t t) {
    for (;;) {
        const int64_t now = ClockNs();
        if (now >= t) return;
        // Events already read from the connection would not wake the poll.
        if (QLength(Host.x11) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            PumpEvents();
            continue;
        }
        pollfd connection = {ConnectionNumber(Host.x11), POLLIN, 0};
        const timespec timeout = {time_t((t - now) / 1000000000), long((t - now) % 1000000000)};
        const int ready = ppoll(&connection, 1, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            SleepUntilNs(t);  // the connection is gone; the next pump will say so
            return;
        }
        if (ready != 0) PumpEvents();  // events, or a signal that SDL turns into one
    }
}
#endif

// Sleeps until t, taking the window's events as they come.
static void WaitUntil(int64_t t) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Host.window && Host.x11) {
        WaitOnX11(t);
        return;
    }
#endif
    for (;;) {
        const int64_t now = ClockNs();
        if (now >= t) return;
        // The last millisecond is slept precisely; SDL waits in whole ones.
        const int64_t ms = (t - now) / 1000000 - 1;
        if (!Host.window || ms < 1) {
            SleepUntilNs(t);
            return;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(ms))) HandleEvent(e, ClockNs());
    }
}

// ---------------------------------------------------------------- the window

[[noreturn]] static void NoDisplay(std::string why) {
    for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "splash: no display to open a window on (%s); splash-headless runs without one\n",
                 why.c_str());
    Stats.enabled = false;  // that line is all there is to say
    ExitProgram(1);
}

// Why no driver could open a display, as the user can mend it.
static std::string MissingDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return std::string("cannot reach DISPLAY ") + display;
    return "DISPLAY is not set";
}

// A driver worth trying: one that shows something (evdev is the dummy with a
// keyboard), and Wayland only where a compositor could be (libwayland complains on
// standard error when it has no runtime folder to look in).
static bool DriverWorthTrying(const char* name) {
    for (const char* blind : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(name, blind) == 0) return false;
    if (std::strcmp(name, "wayland") == 0) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return (runtime && *runtime) || (wayland && wayland[0] == '/');
    }
    return true;
}

#ifndef _WIN32
// A closed terminal (SIGHUP) ends the game as SDL's SIGINT and SIGTERM do:
// as the close button, at the next Escape test.
static volatile sig_atomic_t HangupArrived;

static void Hangup(int) { HangupArrived = 1; }

// Taken as SDL takes its signals, only when no one else has (nohup ignores it).
static void EndOnHangup() {
    struct sigaction now = {};
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction ours = {};
    ours.sa_handler = Hangup;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &ours, nullptr);
}
#endif

static void StartVideo() {
    if (Host.videoUp) return;
    // Sharp pixels on a scaled display: the window is sized in the screen's
    // own pixels, which Windows would otherwise stretch (the manifest says
    // the same; the hint also covers a program started without it).
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (std::getenv("SDL_VIDEODRIVER")) {
        // The user's choice, offscreen and dummy included.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) NoDisplay(std::string("SDL: ") + SDL_GetError());
    } else {
        // SDL would fall back silently to a driver that shows nothing.
        bool up = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers() && !up; i++) {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || !DriverWorthTrying(name)) continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
            up = SDL_Init(SDL_INIT_VIDEO) == 0;
        }
        if (!up) NoDisplay(MissingDisplay());
    }
    Host.videoUp = true;
#ifndef _WIN32
    EndOnHangup();
#endif
    PadsStart();
}

// An accelerated renderer on graphics hardware, not a rasteriser on the CPU.
static bool RendererOnHardware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return std::strcmp(info.name, "software") != 0;
    using GetStringFunction = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned GlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software", "SwiftShader"})
        if (std::strstr(name, software)) return false;
    return true;
}

static PresentPath ChoosePath() {
    if (std::getenv("SDL_RENDER_DRIVER")) return PathRenderer;
#if defined(__linux__)
    // No graphics device: any OpenGL is a rasteriser, and not worth starting to find out.
    if (access("/dev/dri", F_OK) != 0 && access("/dev/nvidiactl", F_OK) != 0) return PathSurface;
#endif
#if defined(_WIN32)
    // Wine's Direct3D runs on the host's OpenGL, a rasteriser as often as not,
    // and says it is hardware either way.
    if (RunningUnderWine()) return PathSurface;
#endif
    SDL_Window* probe = SDL_CreateWindow("Splash", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = probe ? SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    const bool hardware = renderer && RendererOnHardware(renderer);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (probe) SDL_DestroyWindow(probe);
    return hardware ? PathRenderer : PathSurface;
}

static void WindowSize(int& w, int& h) {
    w = 960;
    h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) DefaultWindowSize(usable.w, usable.h, w, h);
}

static void OpenWindow() {
    if (Host.window) return;
    StartVideo();
    if (Host.path == PathUndecided) Host.path = ChoosePath();
    // The window's own pixels, not a renderer behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int w, h;
    WindowSize(w, h);
    Host.window =
        SDL_CreateWindow("Splash", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!Host.window) NoDisplay(std::string("SDL: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(Host.window, ScreenWidth, 240);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(Host.window, &info) && info.subsystem == SDL_SYSWM_X11;
    Host.x11 = x11 ? info.info.x11.display : nullptr;
    Host.x11Window = x11 ? info.info.x11.window : 0;
#endif
    // Keys, not text: an input method must not catch them.
    SDL_StopTextInput();
    if (Host.path == PathRenderer) {
        Host.renderer = SDL_CreateRenderer(Host.window, -1, 0);
        if (!Host.renderer) Host.path = PathSurface;
    }
    InvalidateLayout();
}

static void CloseWindow() {
    ReleaseKeys();
    DestroyTextures();
    if (Host.renderer) SDL_DestroyRenderer(Host.renderer);
    if (Host.staging) SDL_FreeSurface(Host.staging);
    if (Host.window) SDL_DestroyWindow(Host.window);
    if (Host.argb) SDL_FreeFormat(Host.argb);
    Host.argb = nullptr;
    Host.renderer = nullptr;
    Host.staging = nullptr;
    Host.surface = nullptr;
    Host.window = nullptr;
    Host.layoutValid = false;
}

// ---------------------------------------------------------------- captures

// The title tells of the last capture for a few seconds, and that a GIF is
// being made while it is.
static void TellInTitle(const std::string& title) {
    if (Host.window) SDL_SetWindowTitle(Host.window, title.c_str());
    Host.titleUntilNs = ClockNs() + CaptureTitleNs;
}

static void TitleBackWhenDue(int64_t now) {
    if (Host.titleUntilNs == 0 || now < Host.titleUntilNs || !Host.window) return;
    Host.titleUntilNs = 0;
    const std::string title = GifRecording() ? CaptureTitle(CaptureRecording, GifPath()) : "Splash";
    SDL_SetWindowTitle(Host.window, title.c_str());
}

static void CaptureFailed(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "splash: %s\n", ShownPath(error).c_str());  // "cannot write PATH: REASON"
    TellInTitle(CaptureTitle(CaptureNotSaved, path, error));
    WindowSetup.captureFailed = true;
}

static void StopGif() {
    if (!GifRecording()) return;
    const std::string path = GifPath();
    std::string error;
    if (GifStop(error)) {
        std::fprintf(stderr, "splash: recording saved as %s\n", ShownName(ShownPath(path)).c_str());
        TellInTitle(CaptureTitle(CaptureSaved, path));
    } else {
        CaptureFailed(path, error);
    }
}

static void Capture(KeyCommand command, uint16_t mods) {
    std::string error;
    if (command == KeyCommandGifRecording && GifRecording()) {
        StopGif();
        return;
    }
    // The folder was there at the start (splash refuses one that is not); it is not made.
    const std::string folder = WindowSetup.capturesFolder.empty() ? "." : WindowSetup.capturesFolder;
    const std::string path = NewCapturePath(folder, command == KeyCommandScreenshot ? "png" : "gif");
    if (command == KeyCommandGifRecording) {
        if (GifStart(path, error)) {
            std::fprintf(stderr, "splash: recording into %s (%s stops)\n", ShownName(ShownPath(path)).c_str(),
                         CaptureKeyName(mods));
            TellInTitle(CaptureTitle(CaptureRecording, path));
            Host.titleUntilNs = 0;  // it says so until the GIF stops
        } else {
            CaptureFailed(path, error);
        }
        return;
    }
    if (Host.onScreenFrame == 0) std::memcpy(Host.onScreen, VideoMemory, ScreenBytes);
    if (WriteScreenshot(Host.onScreen, path, error)) {
        std::fprintf(stderr, "splash: frame %u saved as %s\n", unsigned(Host.onScreenFrame),
                     ShownName(ShownPath(path)).c_str());
        TellInTitle(CaptureTitle(CaptureSaved, path));
    } else {
        CaptureFailed(path, error);
    }
}

static void ToggleScaling() {
    Host.fill = !Host.fill;
    InvalidateLayout();
}

static void ToggleFullscreen() {
    if (!Host.window) return;
    const bool full = SDL_GetWindowFlags(Host.window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(Host.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    InvalidateLayout();
}

// ---------------------------------------------------------------- the platform operations

void SetGraphicsMode() {
    Vga.mode = ModeGraphics;
    std::memset(VideoMemory, 0, ScreenBytes);
    OpenWindow();
    StartRetraceTimer(ClockNs());
}

void SetTextMode() {
    Vga.mode = ModeText;
    CloseWindow();
}

uint8_t ReadDisplayStatus() {
    const int64_t now = ClockNs();
    const StatusRead r = ReadRetraceStatus(now);
    if (r.atNs > now) WaitUntil(r.atNs);
    if (r.began) FrameBegins();
    return r.status;
}

void BackendPollKeyboard(KeyboardAccess access) {
    if (WindowSetup.keyboardHeld) return;
    // The reads of one frame come within microseconds; one look at the
    // window's events serves them all.
    if (Host.window && ClockNs() - Host.pumpedNs > 500000) TakeEvents();
#ifndef _WIN32
    if (HangupArrived) Host.quitRequested = true;
#endif
    // The close button (or a signal) is Escape to the game.
    if (Host.quitRequested) RunRequestEnd();
    RunPoll(access);
    // The strokes this test finds; their frame is the next one shown.
    if (access == AccessBuffer && KeyboardStrokesWaiting() > 0 && !Keys.unseen.empty()) {
        Keys.seen.insert(Keys.seen.end(), Keys.unseen.begin(), Keys.unseen.end());
        Keys.unseen.clear();
    }
}

void ExitProgram(uint8_t status) {
    StopGif();
    status = RunProgramEnd(status);
    StatsReport("splash", true);
    CloseWindow();
    PadsStop();
    SDL_Quit();  // also after a failed start, which leaves some of SDL up
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
