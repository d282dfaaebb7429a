// window_gamepad.cpp - the game in its window, played with a gamepad: SDL's
// virtual game controller (SDL_JoystickAttachVirtual) presses its buttons at
// set frames, and the window takes them as it takes a real pad's.
//
//   test-window-gamepad DATA_DIR TRACE RECORDING
//
// A plays the first key (the angle), the right trigger the second (the
// power); a trigger pressed less than half way and Start do nothing; Back
// ends the game. The trace and the recording are written as splash --trace
// and --record write them; tests/scripts/window_gamepad.sh checks them.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game.h"
#include "game/trace.h"
#include "host/sdl/window.h"
#include "platform/platform.h"
#include "programs/replay.h"

struct PadScript {
    FILE* trace;
    std::string recordPath;
    GameRecord recording;
    SDL_Joystick* pad;
    bool failed;
};
static PadScript Script;

static void Fail(const char* what) {
    std::fprintf(stderr, "test-window-gamepad: %s: %s\n", what, SDL_GetError());
    Script.failed = true;
}

static void Button(SDL_GameControllerButton b, bool down) {
    if (Script.pad && SDL_JoystickSetVirtualButton(Script.pad, b, down ? 1 : 0) != 0) Fail("cannot press a button");
}

// A trigger's joystick axis runs over the whole range; released at its minimum.
static void Trigger(SDL_GameControllerAxis a, double level) {
    const int value = int(-32768 + level * 65535);
    if (Script.pad && SDL_JoystickSetVirtualAxis(Script.pad, a, Sint16(value)) != 0) Fail("cannot move a trigger");
}

static void Act(uint32_t frame) {
    switch (frame) {
        case 2: {
            const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                         SDL_CONTROLLER_BUTTON_MAX, 0);
            if (device < 0) return Fail("cannot attach a virtual controller");
            Script.pad = SDL_JoystickOpen(device);
            if (!Script.pad) return Fail("cannot open the virtual controller");
            Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
            Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
            break;
        }
        case 30:
            return Button(SDL_CONTROLLER_BUTTON_A, true);
        case 34:
            return Button(SDL_CONTROLLER_BUTTON_A, false);
        case 50:
            return Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3);
        case 54:
            return Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        case 60:
            return Button(SDL_CONTROLLER_BUTTON_START, true);
        case 64:
            return Button(SDL_CONTROLLER_BUTTON_START, false);
        case 80:
            return Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
        case 84:
            return Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        case 400:
            return Button(SDL_CONTROLLER_BUTTON_BACK, true);
        case 404:
            return Button(SDL_CONTROLLER_BUTTON_BACK, false);
        default:
            if (frame > 600) {
                // Back did not end the game.
                std::fputs("test-window-gamepad: the game goes on after Back\n", stderr);
                std::exit(1);
            }
    }
}

static void FrameDone(uint32_t frame) {
    char line[TraceLineMax + 1];
    size_t length = WriteTraceLine(line, frame);
    line[length++] = '\n';
    if (std::fwrite(line, 1, length, Script.trace) != length) Script.failed = true;
    Act(frame);
}

static uint8_t ProgramEnd(uint32_t lastFrame, uint8_t status) {
    Script.recording.frames = lastFrame;
    Script.recording.keys = Run.taken;
    const std::string text = FormatRecording(Script.recording);
    FILE* out = std::fopen(Script.recordPath.c_str(), "w");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
        Script.failed = true;
    if (std::fclose(Script.trace) != 0) Script.failed = true;
    if (Script.failed) {
        std::fputs("test-window-gamepad: failed (above), or an output could not be written\n", stderr);
        return 1;
    }
    return status;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: test-window-gamepad DATA_DIR TRACE RECORDING\n", stderr);
        return 2;
    }
    Script.trace = std::fopen(argv[2], "w");
    Script.recordPath = argv[3];
    if (!Script.trace || chdir(argv[1]) != 0) {
        std::perror("test-window-gamepad");
        return 2;
    }
    Script.recording.seed = 12345;
    Script.recording.data = DataFileHashes();
    RandomSeedFixed = true;
    RandomSeedValue = Script.recording.seed;
    Run.hooks = {FrameDone, ProgramEnd};
    RunGame();
}
