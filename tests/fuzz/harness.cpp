// harness.cpp - private folder, captured output and clean-up for the fuzz targets.
#include "tests/fuzz/harness.h"

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tests/fuzz/fuzz_backend.h"

// Runs a loader on one fuzz input at a time, with its output caught and the files it leaves open
// counted. WriteInput puts the bytes in a private folder; RunLoader points descriptors 1 and 2 at
// two memory files around the load, then reads back what was said and closes what was left. The
// one Harness record carries the folder, the saved streams and the lowest free descriptor between
// these steps, so HarnessStart must come before them. Require ends the process at the first check
// that fails.
struct HarnessState {
    std::string folder;
    std::string lastInput;
    int realOut, realErr;  // the process's own standard output and error
    int captureOut, captureErr;
    int firstFree;  // the lowest free descriptor when the input began
};
static HarnessState Harness = {"", "", -1, -1, -1, -1, -1};

// dup returns the lowest free number, so taking it and closing it at once reveals that number
// without keeping it.
static int LowestFreeDescriptor() {
    int fd = dup(STDIN_FILENO);
    Require(fd >= 0, "no descriptor left");
    close(fd);
    return fd;
}

// rmdir removes only an empty folder, so the input goes first. Only the last path is remembered,
// so a target must keep to one file name per process.
static void RemoveFolder() {
    if (!Harness.lastInput.empty()) unlink(Harness.lastInput.c_str());
    if (!Harness.folder.empty()) rmdir(Harness.folder.c_str());
}

void HarnessStart() {
    if (!Harness.folder.empty()) return;
    // Memory-backed when the machine has it: an input per run is written.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/splash-fuzz-XXXXXX" : "/tmp/splash-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("splash fuzz: mkdtemp");
        std::abort();
    }
    Harness.folder = pattern;
    std::atexit(RemoveFolder);
    // Numbers from 100 up keep the saved streams out of the low range that CloseLeftFiles scans.
    Harness.realOut = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 100);
    Harness.realErr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 100);
    Harness.captureOut = memfd_create("splash-fuzz-out", MFD_CLOEXEC);
    Harness.captureErr = memfd_create("splash-fuzz-err", MFD_CLOEXEC);
    if (Harness.realOut < 0 || Harness.realErr < 0 || Harness.captureOut < 0 || Harness.captureErr < 0) {
        std::perror("splash fuzz: capture files");
        std::abort();
    }
    // A sanitizer finding in the middle of a load must still be seen.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(Harness.realErr)));
}

// abort runs no atexit handlers, so the folder is removed here as well. During a capture
// descriptor 2 is a memory file, hence the saved stream; it is still -1 in a target that never
// called HarnessStart.
void Require(bool ok, const std::string& what) {
    if (ok) return;
    std::string line = "splash fuzz: " + what + "\n";
    if (write(Harness.realErr >= 0 ? Harness.realErr : STDERR_FILENO, line.data(), line.size()) < 0) {
    }
    RemoveFolder();  // the fuzzer keeps the input itself
    std::abort();
}

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::string path = Harness.folder + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "cannot write the input file " + path);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An input
    // of size 0 leaves an empty file.
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        Require(n > 0, "cannot write the input file " + path);
        done += size_t(n);
    }
    close(fd);
    Harness.lastInput = path;
    return path;
}

void BeginCapture() {
    // Text still buffered from before would otherwise be counted as the loader's.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd : {Harness.captureOut, Harness.captureErr}) {
        // Truncating does not move the file offset; without the seek the next output would start
        // after a gap of zero bytes.
        Require(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0, "cannot reset a capture file");
    }
    dup2(Harness.captureOut, STDOUT_FILENO);
    dup2(Harness.captureErr, STDERR_FILENO);
    Harness.firstFree = LowestFreeDescriptor();
}

static std::string ReadCapture(int fd) {
    struct stat info;
    Require(fstat(fd, &info) == 0, "cannot read a capture file");
    std::string text(size_t(info.st_size), '\0');
    // The shared offset stands at the end of what was written, so the read names offset 0 itself.
    Require(pread(fd, text.data(), text.size(), 0) == ssize_t(text.size()), "cannot read a capture file");
    return text;
}

CapturedOutput EndCapture() {
    // The flush must come before the streams are switched back, or buffered output would miss the
    // capture.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(Harness.realOut, STDOUT_FILENO);
    dup2(Harness.realErr, STDERR_FILENO);
    return {ReadCapture(Harness.captureOut), ReadCapture(Harness.captureErr)};
}

int CloseLeftFiles() {
    // New descriptors take the lowest free numbers. FileClose touches only
    // those that the file service opened itself.
    int closed = 0;
    for (int fd = Harness.firstFree; fd < Harness.firstFree + 64; fd++) {
        DosFile file{fd};
        if (FileClose(file) == DosOk) closed++;
    }
    // With firstFree 7, a file left at 7 is closed above and 7 is free again; a foreign descriptor
    // at 7 stays open, the lowest free number is then 8, and the check fails.
    Require(LowestFreeDescriptor() == Harness.firstFree, "a descriptor the file service does not know was left open");
    return closed;
}

bool IsFileStop(uint8_t status) {
    return (status >= DosFileNotFound && status <= DosAccessDenied) || status == DosReadPastEnd ||
           (status >= DosDeviceError && status <= DosDeviceError + 12);
}

static bool IsHexDigits(const std::string& text, size_t at, size_t count) {
    for (size_t i = at; i < at + count; i++)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F'))) return false;
    return true;
}

// For status 100 and segment 0x3100 the start is "Runtime error 100 at 3100:", 26 characters, so
// out must have 33: four upper-case hex digits and ".\r\n" follow. The size is compared first,
// which keeps IsHexDigits inside the text.
bool IsReport(const std::string& out, uint8_t status, uint16_t segment) {
    char head[40], seg[8];
    std::snprintf(head, sizeof head, "Runtime error %03u at ", unsigned(status));
    std::snprintf(seg, sizeof seg, "%04X:", unsigned(segment));
    const std::string start = std::string(head) + seg;  // "Runtime error NNN at SSSS:"
    return out.size() == start.size() + 7 && out.compare(0, start.size(), start) == 0 &&
           IsHexDigits(out, start.size(), 4) && out.compare(start.size() + 4, 3, ".\r\n") == 0;
}

std::string AsConsoleShowsIt(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c == '\xE1' ? std::string("\xC3\x9F") : std::string(1, c);
    return shown;
}

// A stop arrives as a ProgramStop exception, so the process lives on for the next input. A load
// that returns keeps stopped false and status 0; other exceptions are not caught here.
LoaderRun RunLoader(void (*load)(const std::string&), const std::string& path) {
    LoaderRun run{false, 0, {}, 0};
    BeginCapture();
    try {
        load(path);
    } catch (const ProgramStop& stop) {
        run.stopped = true;
        run.status = stop.status;
    }
    run.said = EndCapture();
    run.filesLeft = CloseLeftFiles();
    return run;
}
