// explorer_launch - starts a Windows program as Explorer does, with no console
// and no standard handles, waits for it and ends with its exit code. For
// tests/scripts/windows_wine.sh, where wine would otherwise hand the program
// the Unix shell's streams.
//
//   explorer_launch PROGRAM.exe [ARGUMENT...]
#include <windows.h>

#include <cwchar>

int main() {
    // The command line as given, less this program's own name.
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line && (quoted || (*line != L' ' && *line != L'\t')); line++)
        if (*line == L'"') quoted = !quoted;
    while (*line == L' ' || *line == L'\t') line++;
    if (!*line) return 125;
    wchar_t* command = _wcsdup(line);
    // Explorer has no console that the program could attach to (wine may have
    // given this one the shell's).
    FreeConsole();
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = start.hStdOutput = start.hStdError = nullptr;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &start,
                        &process))
        return 126;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 127;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}
