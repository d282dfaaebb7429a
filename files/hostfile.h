// hostfile.h - what differs between the hosts' file and clock services,
// behind one set of calls, so that callers carry no #if of their own.
//
//   int fd = HostOpenForReading("kanal.scx");        // no terminal adopted, no
//   ... fstat(fd, ...) ...; HostMakeBlocking(fd);    // wait on a FIFO's writer
//   int error = HostWriteAll(STDERR_FILENO, text, n); // 0, or errno
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <string>

// The host's reason for errno, in lower case ("no space left on device").
std::string ErrnoText(int error);

// Opens path for reading as it is (no text-mode translation), closed on exec
// and, where the host has them, without becoming the controlling terminal and
// without waiting for a FIFO's writer. -1 with errno on failure.
int HostOpenForReading(const char* path);
// On Windows, a folder fails with EISDIR and a file that another program
// holds locked with EBUSY, not with the EACCES that both give there.
// Reads on fd wait for data again after HostOpenForReading.
void HostMakeBlocking(int fd);
// chdir, with the reason Linux gives: a file that is no folder is ENOTDIR
// on Windows too (not EINVAL).
int HostChangeFolder(const char* path);
// lstat where the host has links, stat where it has none.
int HostLinkStat(const char* path, struct stat* info);
// The local time of seconds.
void HostLocalTime(time_t seconds, tm& local);

// Writes all of data to fd: 0 when every byte arrived, else errno, or -1 when
// a write took nothing without saying why. A reader that went away is a
// failed write (EPIPE), never a signal that ends the program.
int HostWriteAll(int fd, const char* data, size_t length);
// Standard output takes bytes as they are (no LF to CR LF).
void HostBinaryStdout();

// Waits until what was written to fd is on the disk: 0, or errno.
int HostSyncFile(int fd);
// Renames from over to, which may exist (and is then replaced at once): 0,
// or errno.
int HostReplaceFile(const char* from, const char* to);
