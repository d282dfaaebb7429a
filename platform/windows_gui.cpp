// windows_gui.cpp - standard output and error of the window's program, which
// Windows starts without a console.
//
// Started with standard handles (a redirection, or a Unix shell under wine),
// it writes to them. Started from a console, it writes to that console, so
// that --help, --version and errors print there. Started from Explorer, what
// it writes is kept, and shown in a message box as it ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows.h"

struct GuiOutput {
    HANDLE kept;  // the file that keeps what is written; null when there is somewhere to write
};
static GuiOutput Gui;

static bool UsableHandle(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Standard output and error (descriptors 1 and 2 and their streams) to handle.
static void WriteTo(HANDLE handle) {
    const int fd = _open_osfhandle(intptr_t(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) return;
    _dup2(fd, 1);
    _dup2(fd, 2);
    if (fd > 2) _close(fd);
    SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(_get_osfhandle(1)));
    SetStdHandle(STD_ERROR_HANDLE, HANDLE(_get_osfhandle(2)));
    std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

static void ShowKept() {
    std::fflush(stdout);
    std::fflush(stderr);
    LARGE_INTEGER size;
    if (!Gui.kept || !GetFileSizeEx(Gui.kept, &size) || size.QuadPart <= 0) return;
    std::string text(size_t(size.QuadPart > 65536 ? 65536 : size.QuadPart), '\0');
    DWORD read = 0;
    SetFilePointer(Gui.kept, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(Gui.kept, text.data(), DWORD(text.size()), &read, nullptr) || read == 0) return;
    text.resize(read);
    // The same text as on standard error: the lines, without the CR of a CR LF.
    std::string shown;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown += text[i];
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    const bool error = shown.find("splash: ") != std::string::npos || shown.find("Runtime error") != std::string::npos;
    MessageBoxW(nullptr, WideText(shown).c_str(), L"Splash", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

__attribute__((constructor)) static void FindOutput() {
    if (UsableHandle(STD_OUTPUT_HANDLE) || UsableHandle(STD_ERROR_HANDLE)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            WriteTo(console);
            return;
        }
    }
    wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"spl", 0, path)) return;
    Gui.kept = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (Gui.kept == INVALID_HANDLE_VALUE) {
        Gui.kept = nullptr;
        return;
    }
    HANDLE writer;
    if (!DuplicateHandle(GetCurrentProcess(), Gui.kept, GetCurrentProcess(), &writer, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    WriteTo(writer);
    std::atexit(ShowKept);
}
