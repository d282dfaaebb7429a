// run.cpp - process and file helpers for the tests.
#include "tests/support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "imagefiles/palettemap.h"

// Runs programs as child processes, collecting their output and exit code, and makes, writes and
// reads the files that tests work on. RunHeadless goes through RunProgram, which puts an emulator
// in front of the command where one is needed, forks with three pipes and reads both outputs to
// their end before it reaps the child. TempDir owns a scratch folder from constructor to
// destructor; CopyDefaultData and WriteTestData each fill a folder with the same three file names,
// from the source tree or with made-up contents. Failures to set up a run or to open a file are
// thrown as exceptions.
extern char** environ;

// A program of this build made for another machine runs through the
// emulator named at configure time, as CTest runs the tests themselves: one
// in the build folder, or a copy of one (an ELF file for the machine that
// this test was built for; the host's own programs run as they are).
static const unsigned char ElfMagic[4] = {0x7f, 'E', 'L', 'F'};

// Returns -1 for a file that cannot be opened, has fewer than 20 bytes or is not ELF.
static int ElfMachine(const std::string& path) {
    unsigned char head[20] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return -1;
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!read || std::memcmp(head, ElfMagic, 4) != 0) return -1;
    // Bytes B7 00 give 0xB7 | 0 << 8 = 183.
    return head[18] | head[19] << 8;  // e_machine, little-endian on every target here
}

static bool IsOneOfOurPrograms(const std::string& path) {
    const int machine = ElfMachine(path);
    // Without the first test, two files that both give -1 would count as the same machine.
    return machine >= 0 && machine == ElfMachine("/proc/self/exe");
}

static std::vector<std::string> WithEmulator(const std::vector<std::string>& argv) {
    const std::string emulator = SPLASH_EMULATOR, ours = SPLASH_BINARY_DIR "/";
    if (emulator.empty() || argv.empty()) return argv;
    // A path in the build folder is taken without looking at the file; any other must be an ELF
    // file for this test's own machine. A bare command name that is no file in the current
    // directory gives -1 and runs unchanged.
    if (argv[0].compare(0, ours.size(), ours) != 0 && !IsOneOfOurPrograms(argv[0])) return argv;
    std::vector<std::string> command;
    // Splits the setting at spaces, and a run of spaces adds no empty argument: "emu  -L /x" gives
    // "emu", "-L" and "/x". Quotes have no meaning here, so a path with a space in it would be
    // cut.
    for (size_t start = 0; start < emulator.size();) {
        size_t end = emulator.find(' ', start);
        if (end == std::string::npos) end = emulator.size();
        if (end > start) command.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

RunResult RunProgram(const std::vector<std::string>& programArgv, const std::string& cwd, const std::string& input) {
    const std::vector<std::string> argv = WithEmulator(programArgv);
    int outPipe[2], errPipe[2], inPipe[2];
    if (pipe(outPipe) || pipe(errPipe) || pipe(inPipe)) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The copies at 0, 1 and 2 remain. If the child kept the write end of its own input pipe,
        // it would never see the end of its input.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) close(fd);
        // _exit leaves the stdio buffers and exit handlers inherited from the test alone. A caller
        // sees 126 for a folder that cannot be entered and 127 for a program that cannot be
        // started, the same as if the program had returned those numbers.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // While the parent holds a write end, reads from that pipe never report the end, and the loop
    // below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    close(inPipe[0]);
    // Small inputs only: written before reading.
    if (!input.empty() && write(inPipe[1], input.data(), input.size()) < 0) {
    }
    // Closing is what tells the child that its input has ended, also when there was none.
    close(inPipe[1]);
    RunResult result{0, "", ""};
    // Both outputs are watched together: reading one to its end first could block for good if the
    // child filled the other pipe and waited.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // An interrupted poll is simply tried again.
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; i++) {
            // A closed pipe has fd -1, which poll ignores. A hang-up can come with data still in
            // the pipe, so it leads to a read, and only a result of 0 or less ends that stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open--;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, size_t(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, as a shell does: SIGABRT, 6, becomes
    // 134.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult RunHeadless(const std::vector<std::string>& args, const std::string& cwd) {
    std::vector<std::string> argv{SPLASH_HEADLESS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, cwd);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "splash-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

// Errors go to ec, which is not looked at, so a failed clean-up does not throw out of the
// destructor.
TempDir::~TempDir() {
    std::error_code ec;
    // Folders a test made unreadable must become removable again.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also sets the stream's error state, so this one test covers the open and the
    // write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string SourcePath(const std::string& relative) { return std::string(SPLASH_SOURCE_DIR) + "/" + relative; }

void CopyDefaultData(const std::string& dir) {
    for (const char* name : {"zeiger.scx", "kanal.scx", "gfx2.pal"})
        std::filesystem::copy_file(SourcePath(std::string("data/") + name), dir + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// A final newline adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b". A carriage return stays on its line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<uint8_t> MakeScx(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels) {
    return ScxFile(width, height, pixels, {});
}

void WriteTestData(const std::string& dir) {
    WriteFile(dir + "/zeiger.scx", MakeScx(1, 1, {4}));
    std::vector<uint8_t> channel(320 * 35, 0);
    // Row 0 stays 0. In the other 34 rows the outer 10 columns on each side are 50 and the 300
    // between them 164.
    for (int y = 1; y < 35; y++)
        for (int x = 0; x < 320; x++) channel[y * 320 + x] = (x < 10 || x >= 310) ? 50 : 164;
    WriteFile(dir + "/kanal.scx", MakeScx(320, 35, channel));
    std::vector<uint8_t> palette(768);
    // Components stay within 0 to 63. Entry 100 becomes 36, 25, 27: 100 & 63, 100 >> 2 and 63 -
    // 36.
    for (int i = 0; i < 256; i++) {
        palette[i * 3] = uint8_t(i & 63);
        palette[i * 3 + 1] = uint8_t((i >> 2) & 63);
        palette[i * 3 + 2] = uint8_t(63 - (i & 63));
    }
    WriteFile(dir + "/gfx2.pal", palette);
}
