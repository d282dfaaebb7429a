// windows_gui.cpp - standard output and error of the window's program, which
// Windows starts without a console.
//
// Started with standard handles (a redirection, or a Unix shell under wine),
// it writes to them. Started from a console, it writes to that console, so
// that --help, --version and errors print there. Started from Explorer, what
// it writes is kept, and shown in a message box as it ends.
//
// The C library's streams are set up before any of this code runs, and
// streams that began without a handle cannot be reopened. So in the last two
// cases the program runs itself again, with handles to the console or to a
// temporary file, and ends with that run's exit code.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "files/consolelines.h"
#include "host/windows.h"

static bool UsableHandle(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

static HANDLE ConsoleOutput(SECURITY_ATTRIBUTES& inherited) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       OPEN_EXISTING, 0, nullptr);
}

static HANDLE KeptOutput(SECURITY_ATTRIBUTES& inherited) {
    wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"spl", 0, path)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// What the run wrote, as standard error showed it: the lines, without the CR
// of a CR LF; at most 64 KiB.
static std::string KeptText(HANDLE kept) {
    std::string text(65536, '\0');
    DWORD read = 0;
    if (SetFilePointer(kept, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(kept, text.data(), DWORD(text.size()), &read, nullptr))
        read = 0;
    text.resize(read);
    std::string shown;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown += text[i];
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown;
}

__attribute__((constructor)) static void FindOutput() {
    if (UsableHandle(STD_OUTPUT_HANDLE) || UsableHandle(STD_ERROR_HANDLE)) return;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE out = ConsoleOutput(inherited);
    const bool console = out != INVALID_HANDLE_VALUE;
    if (!console) out = KeptOutput(inherited);
    if (out == INVALID_HANDLE_VALUE) return;  // nowhere to write: run on without

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nullptr;
    start.hStdOutput = start.hStdError = out;
    std::wstring command = GetCommandLineW();
    wchar_t program[32768];
    const DWORD n = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    PROCESS_INFORMATION run = {};
    if (n == 0 || n >= std::size(program) ||
        !CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &run)) {
        CloseHandle(out);
        return;  // run on here, unheard
    }
    CloseHandle(run.hThread);
    WaitForSingleObject(run.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(run.hProcess, &code);
    if (!console) {
        // Columns for a console's fixed-width font do not line up in a box.
        const std::string text = WithoutColumns(KeptText(out));
        if (!text.empty())
            MessageBoxW(nullptr, WideText(text).c_str(), L"Splash",
                        MB_OK | MB_SETFOREGROUND | (code != 0 ? MB_ICONERROR : MB_ICONINFORMATION));
    }
    ExitProcess(code);
}
