// sdl_pads.cpp - SDL's game controllers as Space and Escape (sdl_pads.h).
#include "host/sdl/sdl_pads.h"

#include <algorithm>
#include <vector>

// Keeps the open game controllers and turns their state into key signals. PadsStart brings SDL's
// controller support up, and PadsEvent then opens and closes pads as SDL reports them. After each
// event it handles, it reads all open pads afresh through PadsLevels and hands the merged levels
// to GamepadChanged with the caller's keys. The list in Pads is shared by all of these, and
// PadsStop empties it.
struct HostPads {
    bool started;
    std::vector<SDL_GameController*> open;
};
static HostPads Pads;

// SDL's buttons as the controls of gamepad.h.
struct PadButton {
    SDL_GameControllerButton button;
    PadControl control;
};
// The two triggers are not here: SDL reports them as axes, which PadsLevels reads through
// TriggerLevel.
static const PadButton PadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadA},
    {SDL_CONTROLLER_BUTTON_B, PadB},
    {SDL_CONTROLLER_BUTTON_X, PadX},
    {SDL_CONTROLLER_BUTTON_Y, PadY},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadRightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, PadBack},
    {SDL_CONTROLLER_BUTTON_START, PadStart},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadLeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadRightStick},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadRight},
    {SDL_CONTROLLER_BUTTON_GUIDE, PadGuide},
};

// May be called again: it does nothing once started, and after a failure it tries anew.
void PadsStart() {
    if (Pads.started) return;
    // Without it the window simply has no pads.
    Pads.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool PadsOpen() { return !Pads.open.empty(); }

static SDL_JoystickID InstanceOf(SDL_GameController* c) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
}

static void Add(int deviceIndex) {
    // A device index shifts as pads come and go, so pads are told apart by instance id. One
    // already open is not added twice, or its levels would be read twice and its handle held
    // twice.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : Pads.open)
        if (InstanceOf(c) == id) return;
    // A pad that SDL cannot open is left out, so the list holds no null.
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) Pads.open.push_back(c);
}

static void Remove(SDL_JoystickID id) {
    for (size_t i = 0; i < Pads.open.size(); i++)
        if (InstanceOf(Pads.open[i]) == id) {
            // Closed before it leaves the list, which has the only copy of the handle kept here.
            SDL_GameControllerClose(Pads.open[i]);
            Pads.open.erase(Pads.open.begin() + long(i));
            return;
        }
}

// A trigger's axis runs from 0 to 32767.
static uint16_t TriggerLevel(SDL_GameController* c, SDL_GameControllerAxis axis) {
    const int value = SDL_GameControllerGetAxis(c, axis);
    // Scales to 0..PadFull: 32767 gives PadFull itself, 16384 about half. The product is taken in
    // 64 bits so that it cannot overflow.
    return value <= 0 ? 0 : uint16_t(int64_t(value) * PadFull / SDL_JOYSTICK_AXIS_MAX);
}

// The caller's array must have room for PadControlCount levels. Pads are merged by the highest
// level, so a button held on one pad stays down whatever the others do.
void PadsLevels(uint16_t level[PadControlCount]) {
    // The pads as they are now, all of them at once.
    std::fill(level, level + PadControlCount, uint16_t(0));
    for (SDL_GameController* c : Pads.open) {
        for (const PadButton& b : PadButtons)
            if (SDL_GameControllerGetButton(c, b.button)) level[b.control] = PadFull;
        const uint16_t left = TriggerLevel(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        const uint16_t right = TriggerLevel(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        if (left > level[PadLeftTrigger]) level[PadLeftTrigger] = left;
        if (right > level[PadRightTrigger]) level[PadRightTrigger] = right;
    }
}

// False means the event was not a pad's, and nothing was changed.
bool PadsEvent(const SDL_Event& e, HostKeys& keys, GamepadKeys& pad, int64_t atNs, KeySignals& out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // SDL gives a device index when a pad is added but an instance id when one is removed,
            // hence the different parameters of Add and Remove.
            Add(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Remove(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            break;
        default:
            return false;
    }
    uint16_t level[PadControlCount];
    // Read after Add or Remove, so a button held on a pad just unplugged falls to 0 here, and
    // GamepadChanged gets to see it.
    PadsLevels(level);
    GamepadChanged(pad, level, keys, atNs, out);
    return true;
}

void PadsStop() {
    for (SDL_GameController* c : Pads.open) SDL_GameControllerClose(c);
    // Without this PadsLevels would go on reading closed handles, and PadsOpen would still answer
    // true.
    Pads.open.clear();
}
