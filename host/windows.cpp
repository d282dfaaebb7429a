// windows.cpp - the Windows programs' own needs (host/windows.h).
#include "host/windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/consolelines.h"

std::wstring WideText(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string Utf8Text(const wchar_t* text) {
    if (!text || !*text) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

std::string ProgramFolder() {
    // Paths may be longer than MAX_PATH; grow until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() > 32768) return std::string();
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::string();
    path.erase(slash + 1);
    return Utf8Text(path.c_str());
}

static bool IsFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string PicturesFolder() {
    PWSTR known = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &known) == S_OK && IsFolder(known))
        folder = Utf8Text(known);
    CoTaskMemFree(known);
    if (!folder.empty()) return folder;
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    if (profile && IsFolder(profile)) return Utf8Text(profile);
    return std::string();
}

static bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// ---------------------------------------------------------------- console output in whole lines

// A console shows each write as it comes, and the C library writes a line
// in pieces: a character's bytes split between two writes show as two wrong
// characters. So output bound for a console goes into a pipe, and a thread
// hands it on in whole lines (files/consolelines.h) as UTF-16, which shows
// the same in any console code page.
struct ConsoleLines {
    HANDLE console;  // where the lines go; null when no stream is a console
    HANDLE read;     // the pipe's end that the thread reads
    HANDLE thread;
    bool out, err;  // standard output, standard error go through the pipe
};
static ConsoleLines Lines;

static void ShowOnConsole(std::string_view text) {
    if (text.empty()) return;
    const std::wstring wide = WideText(std::string(text));
    DWORD written = 0;
    for (size_t at = 0; at < wide.size(); at += written)
        if (!WriteConsoleW(Lines.console, wide.data() + at, DWORD(wide.size() - at), &written, nullptr) || !written)
            return;
}

static DWORD WINAPI PassLines(void*) {
    std::string pending;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(Lines.read, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        pending.append(buffer, n);
        const size_t shown = ConsoleChunk(pending, false);
        ShowOnConsole(std::string_view(pending).substr(0, shown));
        pending.erase(0, shown);
    }
    ShowOnConsole(pending);
    return 0;
}

static void StartConsoleLines() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    const bool outConsole = IsConsole(out), errConsole = IsConsole(err);
    if (!outConsole && !errConsole) return;
    // A handle of its own: the streams' ones close as the pipe takes their place.
    HANDLE console = nullptr, read = nullptr, write = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), outConsole ? out : err, GetCurrentProcess(), &console, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return;
    if (!CreatePipe(&read, &write, nullptr, 0)) {
        CloseHandle(console);
        return;
    }
    const int fd = _open_osfhandle(intptr_t(write), _O_BINARY);
    if (fd < 0) {
        CloseHandle(console);
        CloseHandle(read);
        CloseHandle(write);
        return;
    }
    Lines = {console, read, nullptr, outConsole, errConsole};
    // Both streams through the one pipe keep their order.
    if (outConsole && _dup2(fd, 1) == 0) {
        SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(_get_osfhandle(1)));
        // As a console's was: every write on its way at once.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    if (errConsole && _dup2(fd, 2) == 0) SetStdHandle(STD_ERROR_HANDLE, HANDLE(_get_osfhandle(2)));
    _close(fd);
    Lines.thread = CreateThread(nullptr, 0, PassLines, nullptr, 0, nullptr);
    if (!Lines.thread) {
        // Without the thread nothing would read the pipe: back to the console.
        const int direct = _open_osfhandle(intptr_t(console), _O_BINARY);
        if (outConsole) _dup2(direct, 1);
        if (errConsole) _dup2(direct, 2);
        if (outConsole) SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(_get_osfhandle(1)));
        if (errConsole) SetStdHandle(STD_ERROR_HANDLE, HANDLE(_get_osfhandle(2)));
        _close(direct);
        CloseHandle(read);
        Lines = {};
    }
}

// At exit, once everything is written: the pipe closed, the rest shown.
static void EndConsoleLines() {
    if (!Lines.thread) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (Lines.out) _close(1);
    if (Lines.err) _close(2);
    WaitForSingleObject(Lines.thread, 10000);
}

bool ConsoleOfItsOwn() {
    DWORD processes[2];
    if (!Lines.console && !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) return false;
    return GetConsoleProcessList(processes, 2) == 1;
}

void ShowMessage(const std::string& text, bool error) {
    MessageBoxW(nullptr, WideText(text).c_str(), L"Splash",
                MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

std::string LocalAppDataFolder() {
    PWSTR known = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &known) == S_OK && IsFolder(known))
        folder = Utf8Text(known);
    CoTaskMemFree(known);
    if (!folder.empty()) return folder;
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local && IsFolder(local)) return Utf8Text(local);
    return std::string();
}

bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

struct WindowsTimer {
    HANDLE timer;  // null: not made yet, or Windows has none
    bool tried;
};
static WindowsTimer Timer;

void SleepNs(int64_t ns) {
    if (ns <= 0) return;
    if (!Timer.tried) {
        Timer.tried = true;
        Timer.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    }
    if (Timer.timer) {
        LARGE_INTEGER due;
        due.QuadPart = -(ns + 99) / 100;  // relative, in 100 ns units
        if (SetWaitableTimer(Timer.timer, &due, 0, nullptr, nullptr, FALSE) &&
            WaitForSingleObject(Timer.timer, INFINITE) == WAIT_OBJECT_0)
            return;
    }
    // timeBeginPeriod(1) below makes this good to about a millisecond.
    Sleep(DWORD((ns + 999999) / 1000000));
}

// ---------------------------------------------------------------- for the process's life

static UINT ConsoleCodePage;

static void RestoreSystem() {
    timeEndPeriod(1);
    if (ConsoleCodePage) SetConsoleOutputCP(ConsoleCodePage);
}

// Before main: the console shows the programs' UTF-8 as it is, and sleeps and
// waits are timed to the millisecond, not to the default 15.6 ms.
// Files and the standard streams are binary, as on Linux: the same bytes
// in every trace, picture and table.
__attribute__((constructor)) static void PrepareSystem() {
    _fmode = _O_BINARY;
    for (int fd = 0; fd <= 2; fd++) _setmode(fd, _O_BINARY);
    timeBeginPeriod(1);
    const UINT previous = GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) ConsoleCodePage = previous;
    std::atexit(RestoreSystem);
    StartConsoleLines();
    std::atexit(EndConsoleLines);
}
