// Built, never run: the headless backend's header must compile next to the
// window's system headers, which under X11 define KeyPress and KeyRelease as
// macros.
#include <SDL_syswm.h>

#include "host/headless.h"

#if !defined(KeyPress) || !defined(KeyRelease)
#error "SDL_syswm.h brought no X11 headers here: this check would show nothing"
#endif

static_assert(HeadlessKeyAction::Press != HeadlessKeyAction::Release);
static const HeadlessKeyEvent SpacePressed = {1, 0x39, ' ', HeadlessKeyAction::Press};
static_assert(KeyPress != KeyRelease);

uint32_t HeadlessBesideX11Frame() { return SpacePressed.frame; }
