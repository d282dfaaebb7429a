// dos.cpp - the DOS services every build shares: files, heap, clock, console
// and standard output.
//
// File names are DOS names: looked up without regard to (ASCII) case, '/' or
// '\' between folders. Host failures come back as the codes a DOS program
// would have seen (HostErrorToDos below lists them); the file operations also
// keep the failure in the host's terms for ReportFileFault.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/hostfile.h"
#include "files/quote.h"
#include "platform/platform.h"

// Codes beyond the DosError names, as the run-time support reports them.
constexpr uint16_t DosInsufficientMemory = 8;
constexpr uint16_t DosInvalidHandle = 6;
constexpr uint16_t DosWriteFailed = 101;  // disk full while writing
constexpr uint16_t DosFileNotOpen = 103;

// Critical-error numbers of a failing device; the program sees 150 + these.
constexpr uint16_t DeviceWriteProtected = 0;
constexpr uint16_t DeviceNotReady = 2;
constexpr uint16_t DeviceDataError = 4;
constexpr uint16_t DeviceSeekError = 6;
constexpr uint16_t DeviceUnknownMedia = 7;
constexpr uint16_t DeviceWriteFault = 10;
constexpr uint16_t DeviceGeneralFailure = 12;

static uint16_t HostErrorToDos(int error) {
    switch (error) {
        case ENOENT:
            return DosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosPathNotFound;
        case EMFILE:
        case ENFILE:
            return DosTooManyFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
            return DosAccessDenied;
        case EBADF:
            return DosInvalidHandle;
        case ENOMEM:
            return DosInsufficientMemory;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return DosWriteFailed;
        case EROFS:
            return DosDeviceError + DeviceWriteProtected;
        case ENXIO:
        case ENODEV:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
        case ESTALE:
#endif
        case ETIMEDOUT:
            return DosDeviceError + DeviceNotReady;
        case EBADMSG:
            return DosDeviceError + DeviceDataError;  // checksum failure on the medium
        case ESPIPE:
            return DosDeviceError + DeviceSeekError;
#ifdef EMEDIUMTYPE
        case EMEDIUMTYPE:
            return DosDeviceError + DeviceUnknownMedia;
#endif
        case EPIPE:
            return DosDeviceError + DeviceWriteFault;
        default:
            return DosDeviceError + DeviceGeneralFailure;  // EIO and whatever else the host invents
    }
}

// ---------------------------------------------------------------- files

// Descriptors this module opened, with where each file is for the host's
// messages. A DosFile that holds any other number (a zeroed record holds 0,
// standard input) is not an open file.
struct OwnedFile {
    bool owned;
    std::string place;  // "kanal.scx in /home/me/pictures"
};
static std::vector<OwnedFile> OwnedFiles;

static bool OwnsFile(int fd) { return fd >= 0 && size_t(fd) < OwnedFiles.size() && OwnedFiles[size_t(fd)].owned; }

static void SetOwned(int fd, bool owned, const std::string& place = std::string()) {
    if (size_t(fd) >= OwnedFiles.size()) OwnedFiles.resize(size_t(fd) + 1);
    OwnedFiles[size_t(fd)] = {owned, place};
}

// ---------------------------------------------------------------- what failed

std::string CurrentFolderName;

// The last file operation's failure in plain words, for the line after a
// run-time error's report. Every operation clears it as it begins.
struct FileFault {
    bool pending;
    uint16_t code;
    std::string text;  // "kanal.scx: no such file in /home/me/pictures"
};
static FileFault Fault;
// Where the last file that opened is, for ReportRefusedFile.
static std::string LastOpened;

static uint16_t Failed(uint16_t code, const std::string& text) {
    Fault = {true, code, text};
    return code;
}

// The absolute folder of a host path and its last part.
static void SplitPath(const std::string& path, std::string& folder, std::string& file) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    file = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    folder = slash == std::string::npos ? "" : slash == 0 ? "/" : trimmed.substr(0, slash);
    if (folder.empty() || folder[0] != '/') {
        char cwd[4096];
        std::string here = !CurrentFolderName.empty() ? CurrentFolderName : getcwd(cwd, sizeof cwd) ? cwd : ".";
        while (here.size() > 1 && here.back() == '/') here.pop_back();
        folder = folder.empty() ? here : here == "/" ? "/" + folder : here + "/" + folder;
    }
    // Only ever shown in messages.
    folder = ShownName(folder);
    file = ShownName(file);
}

void ReportFileFault(uint16_t code) {
    if (!Fault.pending || Fault.code != code || ProgramName == nullptr) return;
    Fault.pending = false;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", ProgramName, SafeLine(Fault.text).c_str());
    std::fflush(stderr);
}

static std::string PlaceOf(int fd) { return OwnedFiles[size_t(fd)].place; }

void ReportRefusedFile(const char* why) {
    if (ProgramName == nullptr || LastOpened.empty()) return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName, LastOpened.c_str(), why);
    std::fflush(stderr);
}
void NoteStopCause(uint16_t code, const std::string& text) { Fault = {true, code, text}; }

std::string FilePlace(const DosFile& file) { return OwnsFile(file.fd) ? PlaceOf(file.fd) : std::string("a file"); }

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

static bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// Finds part in folder without regard to case. Returns DosOk with the host's
// spelling in found (empty when there is none), or the error that stopped the
// search. Several spellings of one name: the smallest in byte order wins.
static uint16_t FindIgnoringCase(const std::string& folder, const std::string& part, std::string& found) {
    found.clear();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        // A folder that cannot be listed may still be searched by exact name.
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EPERM) return DosOk;
        return HostErrorToDos(errno);
    }
    while (dirent* entry = readdir(dir)) {
        if (!SameNameIgnoringCase(entry->d_name, part.c_str())) continue;
        if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    }
    closedir(dir);
    return DosOk;
}

// The host path for a DOS name: each part is taken as written when that
// exists, else as the directory spells it. Parts after one that cannot be
// found are kept as written; the open then fails on them.
static uint16_t ResolveName(const char* name, std::string& path) {
    path.clear();
    size_t length = std::strlen(name);
    if (length > 0 && IsSeparator(name[0])) path.push_back('/');
    bool lost = false;
    size_t i = 0;
    while (i < length) {
        while (i < length && IsSeparator(name[i])) i++;
        size_t start = i;
        while (i < length && !IsSeparator(name[i])) i++;
        if (i == start) break;
        std::string part(name + start, i - start);
        std::string folder = path;
        std::string candidate = path.empty() || path.back() == '/' ? path + part : path + "/" + part;
        struct stat info;
        if (!lost && HostLinkStat(candidate.c_str(), &info) != 0 && errno == ENOENT) {
            std::string found;
            uint16_t rc = FindIgnoringCase(folder, part, found);
            if (rc != DosOk) return rc;
            if (found.empty()) {
                lost = true;
            } else {
                candidate = folder.empty() || folder.back() == '/' ? folder + found : folder + "/" + found;
            }
        }
        path = candidate;
    }
    // "name\" must be a folder, as the host sees it too.
    if (length > 0 && IsSeparator(name[length - 1]) && !path.empty() && path.back() != '/') path += '/';
    return DosOk;
}

// A file that is missing is 2; a missing folder on the way to it is 3.
static uint16_t MissingFileOrPath(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return DosPathNotFound;
    return DosFileNotFound;
}

// Why an open of the host path failed, in plain words.
static uint16_t OpenFailed(uint16_t code, int error, const std::string& path) {
    std::string folder, file;
    SplitPath(path, folder, file);
    const std::string place = file + " in " + folder;
    if (code == DosFileNotFound) return Failed(code, file + ": no such file in " + folder);
    if (code == DosPathNotFound && error == ENOENT)
        return Failed(code, file + ": the folder " + folder + " does not exist");
    if (error == EISDIR) return Failed(code, place + " is a folder, not a file");
    if (error == EBUSY) return Failed(code, place + ": another program holds it locked");
    if (error == EACCES || error == EPERM) return Failed(code, place + ": no permission to read it");
    return Failed(code, place + ": cannot open it: " + ErrnoText(error));
}

uint16_t FileOpen(const char* name, DosFile& file) {
    Fault.pending = false;
    file.fd = -1;
    if (name == nullptr || name[0] == 0) return DosFileNotFound;
    std::string path;
    uint16_t rc = ResolveName(name, path);
    if (rc != DosOk) return OpenFailed(rc, errno, path.empty() ? name : path);
    // Reading is all the program does with its files, so a read-only file
    // opens. Non-blocking only for the open itself: a pipe must not hang it.
    int fd = HostOpenForReading(path.c_str());
    if (fd < 0) {
        const int error = errno;
        return OpenFailed(error == ENOENT ? MissingFileOrPath(path) : HostErrorToDos(error), error, path);
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return OpenFailed(HostErrorToDos(error), error, path);
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        return OpenFailed(DosAccessDenied, EISDIR, path);
    }
    HostMakeBlocking(fd);
    std::string folder, part;
    SplitPath(path, folder, part);
    SetOwned(fd, true, part + " in " + folder);
    LastOpened = part + " in " + folder;
    file.fd = fd;
    return DosOk;
}

// A read that found the end of the file left bytes before its count.
static std::string TooShort(int fd, uint32_t left, uint32_t count) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    struct stat info;
    if (at < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return "too short: it ended " + std::to_string(left) + " bytes before the end of a read";
    const off_t needed = at - off_t(count - left) + off_t(count);
    return "too short: it ends after " + std::to_string(info.st_size) + (info.st_size == 1 ? " byte, " : " bytes, ") +
           std::to_string(needed) + " were needed";
}

uint16_t FileRead(DosFile& file, void* buffer, uint32_t count) {
    Fault.pending = false;
    if (!OwnsFile(file.fd)) return DosFileNotOpen;
    char* to = static_cast<char*>(buffer);
    uint32_t left = count;
    while (left > 0) {
        size_t chunk = left < (1u << 30) ? left : (1u << 30);
        ssize_t n = read(file.fd, to, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            return Failed(HostErrorToDos(error), PlaceOf(file.fd) + ": cannot read it: " + ErrnoText(error));
        }
        if (n == 0) return Failed(DosReadPastEnd, PlaceOf(file.fd) + ": " + TooShort(file.fd, left, count));
        to += n;
        left -= uint32_t(n);
    }
    return DosOk;
}

uint16_t FileSeek(DosFile& file, uint32_t offset) {
    Fault.pending = false;
    if (!OwnsFile(file.fd)) return DosFileNotOpen;
    if (lseek(file.fd, off_t(offset), SEEK_SET) < 0) {
        const int error = errno;
        return Failed(HostErrorToDos(error), PlaceOf(file.fd) + ": cannot seek in it: " + ErrnoText(error));
    }
    return DosOk;
}

uint16_t FileClose(DosFile& file) {
    Fault.pending = false;
    if (!OwnsFile(file.fd)) return DosFileNotOpen;
    int fd = file.fd;
    const std::string place = PlaceOf(fd);
    SetOwned(fd, false);
    file.fd = -1;
    // The descriptor is gone even when close reports an interruption.
    if (close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        return Failed(HostErrorToDos(error), place + ": cannot close it: " + ErrnoText(error));
    }
    return DosOk;
}

// ---------------------------------------------------------------- memory

static uint32_t HeapUsed;

void* AllocMemory(uint32_t size) {
    if (size == 0 || size > HeapSize - HeapUsed) return nullptr;
    void* block = std::calloc(1, size);
    if (block == nullptr) return nullptr;
    HeapUsed += size;
    return block;
}

void ReleaseMemory(void* block, uint32_t size) {
    if (block == nullptr) return;
    std::free(block);
    HeapUsed = size > HeapUsed ? 0 : HeapUsed - size;
}

uint32_t HeapInUse() { return HeapUsed; }

// ---------------------------------------------------------------- clock

void GetTime(uint16_t& cx, uint16_t& dx) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    time_t seconds = now.tv_sec;
    tm local{};
    HostLocalTime(seconds, local);
    int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // DOS has no leap second
    cx = uint16_t(local.tm_hour * 256 + local.tm_min);
    dx = uint16_t(second * 256 + int(now.tv_nsec / 10000000));
}

// ---------------------------------------------------------------- console

// Code page 437 as Unicode. 0x00 is the blank glyph; the control bytes the
// console acts on (BEL, BS, TAB, LF, CR) never reach this table.
static const uint16_t Cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

static void AppendUtf8(std::string& out, uint16_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

static bool IsConsoleControl(unsigned char c) { return c == 7 || c == 8 || c == 9 || c == 10 || c == 13; }

// Writes all of data to fd; a reader that went away is a failed write.
static uint16_t WriteAll(int fd, const char* data, size_t length) {
    const int error = HostWriteAll(fd, data, length);
    if (error == 0) return DosOk;
    return error < 0 ? DosWriteFailed : HostErrorToDos(error);
}

uint16_t ConsoleWrite(const char* text, size_t length) {
    std::string out;
    out.reserve(length * 3);
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < length && text[i + 1] == '\n') continue;  // CR LF is the host's "\n"
        if (IsConsoleControl(c)) {
            out += char(c);  // a lone CR stays: back to the start of the line
        } else {
            AppendUtf8(out, Cp437[c]);
        }
    }
    std::fflush(stderr);
    return WriteAll(STDERR_FILENO, out.data(), out.size());
}

uint16_t StdoutWrite(const char* text, size_t length) {
    // Whatever stdio holds for standard output goes first, to keep the order.
    std::fflush(stdout);
    HostBinaryStdout();  // the report's CR LF as it is
    return WriteAll(STDOUT_FILENO, text, length);
}
