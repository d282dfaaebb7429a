// outfile.cpp - checked output files (outfile.h).
#include "files/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/quote.h"

#ifndef O_BINARY
// Where the platform has no such flag, zero leaves the flags OpenTemporaryFile combines unchanged.
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

std::string WriteFailure(const std::string& path, int error) {
    return "cannot write " + ShownName(path) + ": " + (error != 0 ? ErrnoText(error) : std::string("write error"));
}

// For "-" the caller gets the shared stdout itself, which FinishOutput recognises by its pointer
// and leaves open.
FILE* CreateOutput(const std::string& path, std::string& error) {
    if (path == "-") {
        HostBinaryStdout();
        return stdout;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) error = WriteFailure(path, errno);
    return file;
}

bool FinishOutput(FILE* file, const std::string& path, std::string& error) {
    // Cleared so that a failed write remembered only by ferror is reported as "write error" and
    // not with the reason of some unrelated earlier call.
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    int why = errno;
    // fclose comes before the test of ok, so the file is closed even after a failed flush; the
    // first failure's reason is the one kept.
    if (file != stdout && std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) error = WriteFailure(path, why);
    return ok;
}

// ---------------------------------------------------------------- temporaries

// The temporaries open now, removed as the process exits unless committed
// or discarded first.
struct OpenTemporary {
    std::string path;
    FILE* file;
};
static std::vector<OpenTemporary> Temporaries;
static bool CleanupRegistered;

static void RemoveTemporaries() {
    for (OpenTemporary& t : Temporaries) {
        std::fclose(t.file);  // Windows removes no open file
        std::remove(t.path.c_str());
    }
    Temporaries.clear();
}

// Takes the entry off the list without touching the file. OutputCommit and OutputDiscard call it
// before they close the stream, or RemoveTemporaries would close it a second time at exit.
static void Forget(const std::string& temporary) {
    Temporaries.erase(std::remove_if(Temporaries.begin(), Temporaries.end(),
                                     [&](const OpenTemporary& t) { return t.path == temporary; }),
                      Temporaries.end());
}

#ifdef _WIN32
// NUL, CON, COM1, ... name devices in every folder, with any extension.
static bool WindowsDeviceName(const std::string& path) {
    // Only the last path component counts, cut at its first dot and raised to capitals:
    // "C:\out\nul.txt" gives "nul.txt", then "nul", then "NUL", a device.
    const size_t slash = path.find_last_of("/\\:");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL") return true;
    // Exactly one digit from 1 to 9 may follow: "COM1" is a device, "COM0" and "COM10" are
    // ordinary names.
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
           name[3] <= '9';
}
#endif

// Where a write to path ends up, and whether that is a file to replace:
// false for standard output, a device, a FIFO, a folder (whose own open
// says why not) and a link to nowhere.
static bool ReplaceableTarget(const std::string& path, std::string& target, struct stat& info, bool& exists) {
    target = path;
    exists = false;
    if (path == "-") return false;
    // /dev/stdout and /dev/fd/N name a stream that is open already, whatever
    // it leads to (a file the shell opened): written where it is.
    if (path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0) return false;
#ifdef _WIN32
    if (WindowsDeviceName(path)) return false;
#endif
    // After a failure here exists stays false, which keeps the callers from using info: no
    // permissions are checked or copied.
    if (HostLinkStat(path.c_str(), &info) != 0) return true;  // missing: made anew
#ifndef _WIN32
    if (S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        // realpath fails on a link to nowhere, which is then written in place. Otherwise stat
        // refills info from the linked file, so that the type test below and the copied
        // permissions concern that file and not the link.
        if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &info) != 0) return false;
        target = resolved;
    }
#endif
    exists = true;
    return S_ISREG(info.st_mode);
}

bool OutputTarget(const std::string& path, std::string& target) {
    struct stat info;
    bool exists;
    return ReplaceableTarget(path, target, info, exists);
}

static bool OpenTemporaryFile(OutputFile& out, const std::string& temporary, bool exclusive, const struct stat* old,
                              std::string& error) {
    // With O_EXCL a name already taken makes the open fail, leaving another writer's file alone;
    // with O_TRUNC a leftover under the given name is emptied and used again.
    const int flags = O_WRONLY | O_CREAT | O_BINARY | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = open(temporary.c_str(), flags, 0666);
    if (fd < 0) {
        // A taken name leaves error empty, which tells OutputOpen's loop to try the next one; any
        // other failure sets the message and ends the loop.
        if (!(exclusive && errno == EEXIST)) error = WriteFailure(out.path, errno);
        return false;
    }
#ifndef _WIN32
    // The new file keeps the old one's permissions.
    if (old && fchmod(fd, old->st_mode & 07777) != 0) {
        // Another owner's mode cannot be given; the umask's stays.
    }
#else
    (void)old;
#endif
    // From here the stream owns fd. If fdopen fails, fd is still ours and the file is not yet on
    // the list, so both are cleaned up by hand.
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        error = WriteFailure(out.path, errno);
        close(fd);
        std::remove(temporary.c_str());
        return false;
    }
    out.temporary = temporary;
    if (!CleanupRegistered) {
        std::atexit(RemoveTemporaries);
        CleanupRegistered = true;
    }
    Temporaries.push_back({temporary, out.file});
    return true;
}

// The target itself, written in place.
static bool OpenInPlace(OutputFile& out, std::string& error) {
    if (out.path == "-") {
        HostBinaryStdout();
        out.file = stdout;
        return true;
    }
    out.file = CreateOutput(out.path, error);
    return out.file != nullptr;
}

// A write-protected file is not replaced, as it would not have been written.
static bool MayReplace(const OutputFile& out, bool exists, std::string& error) {
#ifndef _WIN32
    // A rename asks for write permission on the folder, not on the file replaced, so the file's
    // own is tested here, with the effective user as open would.
    if (exists && faccessat(AT_FDCWD, out.target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = WriteFailure(out.path, errno);
        return false;
    }
#else
    (void)out;
    (void)exists;
    (void)error;
#endif
    return true;
}

bool OutputOpen(OutputFile& out, const std::string& path, std::string& error) {
    // Whatever out held is dropped without being closed, so an earlier output must be committed or
    // discarded first. error should come in empty, as the loop below reads any text in it as a
    // failure.
    out = OutputFile{};
    out.path = path;
    struct stat info;
    bool exists;
    if (!ReplaceableTarget(path, out.target, info, exists)) return OpenInPlace(out, error);
    if (!MayReplace(out, exists, error)) return false;
    // With target run.jsonl and process 4711 the names tried are run.jsonl.4711.tmp,
    // run.jsonl.4711-2.tmp and so on to -100. Being in the target's folder, the temporary can be
    // renamed over it.
    const std::string base = out.target + "." + std::to_string(getpid());
    for (int n = 1; n <= 100; n++) {
        // Built by appending: GCC 12's -Wrestrict takes "-" + to_string(n) for an overlap.
        std::string temporary = base;
        if (n > 1) temporary.append("-").append(std::to_string(n));
        temporary.append(".tmp");
        if (OpenTemporaryFile(out, temporary, true, exists ? &info : nullptr, error)) return true;
        if (!error.empty()) return false;
    }
    error = WriteFailure(path, EEXIST);
    return false;
}

bool OutputOpenAs(OutputFile& out, const std::string& path, const std::string& temporary, std::string& error) {
    out = OutputFile{};
    out.path = path;
    struct stat info;
    bool exists;
    if (!ReplaceableTarget(path, out.target, info, exists)) return OpenInPlace(out, error);
    if (!MayReplace(out, exists, error)) return false;
    return OpenTemporaryFile(out, temporary, false, exists ? &info : nullptr, error);
}

bool OutputCommit(OutputFile& out, std::string& error) {
    // Nothing is open after a discard or an earlier commit, and that counts as success.
    if (!out.file) return true;
    FILE* file = out.file;
    // Cleared before anything can fail, so an OutputDiscard after a failed commit does nothing.
    out.file = nullptr;
    if (out.temporary.empty()) return FinishOutput(file, out.path, error);
    const std::string temporary = out.temporary;
    Forget(temporary);
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    int why = errno;
    // The flush must come first, since a sync covers only what has left the stream's buffer, and
    // the rename last, so that the target's name is not given to bytes still waiting for the disk.
    // HostSyncFile and HostReplaceFile return the error number itself, kept in why.
    if (ok && !out.noSync && (why = HostSyncFile(fileno(file))) != 0) ok = false;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && (why = HostReplaceFile(temporary.c_str(), out.target.c_str())) != 0) ok = false;
    if (!ok) {
        std::remove(temporary.c_str());
        error = WriteFailure(out.path, why);
    }
    return ok;
}

void OutputDiscard(OutputFile& out) {
    if (!out.file) return;
    if (out.file != stdout) std::fclose(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) {
        Forget(out.temporary);
        std::remove(out.temporary.c_str());
    }
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    OutputFile out;
    if (!OutputOpen(out, path, error)) return false;
    errno = 0;
    // An empty vector writes 0 of 0 bytes, which passes and commits an empty file.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) {
        error = WriteFailure(path, errno);
        OutputDiscard(out);
        return false;
    }
    return OutputCommit(out, error);
}
