// hostfile.cpp - the hosts' file and clock services (hostfile.h).
#include "files/hostfile.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>  // MoveFileExA, and the errors
#else
#include <poll.h>
#include <signal.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string ErrnoText(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
        text[0] = char(text[0] + 32);  // "No space ..." but not "EOF ..."
    return text;
}

#ifdef _WIN32
// Windows (MinGW): no links, no terminals to adopt, no SIGPIPE, and files
// must be read without text-mode translation.

int HostOpenForReading(const char* path) {
    const int fd = open(path, O_RDONLY | O_BINARY);
    if (fd < 0 && errno == EACCES) {
        // Windows denies both a folder and a locked file; the C library keeps its own error.
        struct stat info;
        if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)
            errno = EBUSY;
        else if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
            errno = EISDIR;
        else
            errno = EACCES;
    }
    return fd;
}

int HostChangeFolder(const char* path) {
    if (chdir(path) == 0) return 0;
    const int error = errno;
    struct stat info;
    errno = stat(path, &info) == 0 && !S_ISDIR(info.st_mode) ? ENOTDIR : error;
    return -1;
}

void HostMakeBlocking(int) {}

int HostLinkStat(const char* path, struct stat* info) { return stat(path, info); }

void HostLocalTime(time_t seconds, tm& local) { localtime_s(&local, &seconds); }

int HostWriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        int n = write(fd, data, unsigned(length));
        if (n <= 0) return n < 0 ? errno : -1;
        data += n;
        length -= size_t(n);
    }
    return 0;
}

void HostBinaryStdout() { _setmode(STDOUT_FILENO, _O_BINARY); }

int HostSyncFile(int fd) { return _commit(fd) == 0 ? 0 : errno; }

// rename() refuses an existing target here. The paths are UTF-8, the
// programs' ANSI code page (dist/windows/splash.manifest).
int HostReplaceFile(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        default:
            return EIO;
    }
}

#else

int HostOpenForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }

int HostChangeFolder(const char* path) { return chdir(path); }

void HostMakeBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int HostLinkStat(const char* path, struct stat* info) { return lstat(path, info); }

void HostLocalTime(time_t seconds, tm& local) { localtime_r(&seconds, &local); }

// SIGPIPE is held back meanwhile, in this thread's mask (SDL starts threads
// of its own; a broken pipe signals the thread that wrote).
int HostWriteAll(int fd, const char* data, size_t length) {
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigemptyset(&pending);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    int result = 0;
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n > 0) {
            data += n;
            length -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait = {fd, POLLOUT, 0};
            if (poll(&wait, 1, -1) < 0 && errno != EINTR) {
                result = errno;
                break;
            }
            continue;
        }
        result = n < 0 ? errno : -1;
        break;
    }
    if (result == EPIPE && !wasPending) {
        timespec now = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

void HostBinaryStdout() {}

int HostSyncFile(int fd) {
#ifdef __EMSCRIPTEN__
    // Its fsync fails on node's own files (NODERAWFS under ASYNCIFY), and the
    // page's files live in memory: nothing to wait for either way.
    (void)fd;
    return 0;
#endif
    while (fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A pipe or a device cannot be synced; that is no failed write.
        return errno == EINVAL || errno == EROFS || errno == ENOTSUP ? 0 : errno;
    }
    return 0;
}

int HostReplaceFile(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

#endif
