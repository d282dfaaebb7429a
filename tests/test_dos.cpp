// The DOS services: file codes, name lookup, reads, the heap limit, the clock
// and the console's code page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

// A scratch folder that is the current directory while the test runs, as the
// data folder is for the game.
struct InDataFolder : testing::Test {
    TempDir dir;
    std::string previous;
    // The current folder has to change before the first WriteFile, since every name below is
    // relative. previous is taken before that, so that TearDown can lead back; TearDown runs
    // before dir is destroyed, so the process has left the folder by then.
    void SetUp() override {
        previous = fs::current_path().string();
        fs::current_path(dir.path);
        // The two names differ in case and the contents say which is which, so a test can tell
        // from the text alone which file a lookup opened.
        WriteFile("KANAL.SCX", "upper");
        WriteFile("zeiger.scx", "lower");
        // Each byte is the digit of its own offset, so the text a read returns also shows where it
        // began.
        WriteFile("data.bin", "0123456789");
        fs::create_directory("Sub");
        WriteFile("Sub/Inner.DAT", "inner");
        fs::create_directory("folder");
        WriteFile("ro.txt", "read only");
        // For an ordinary user an open that also asked for write access would fail on this file;
        // root is not held back by the mode.
        chmod("ro.txt", 0444);
    }
    void TearDown() override { fs::current_path(previous); }
};

// Returns the whole text, or the open's code as text, so that a failed open shows up in the
// caller's comparison. Reading goes byte by byte because a single byte is either there or past the
// end. Any code but DosOk ends the loop, so a read fault shows as text that is too short.
static std::string ReadAll(const char* name) {
    DosFile f{-1};
    uint16_t rc = FileOpen(name, f);
    if (rc != DosOk) return "open failed " + std::to_string(rc);
    std::string text;
    char c;
    while (FileRead(f, &c, 1) == DosOk) text += c;
    EXPECT_EQ(FileClose(f), DosOk);
    return text;
}

TEST_F(InDataFolder, OpenCodes) {
    struct Case {
        const char* name;
        uint16_t code;
    };
    // The rows separate a missing file from a missing folder. "nofolder/kanal.scx" is a path error
    // although KANAL.SCX exists one level up, while "sub/missing.dat" is only a missing file,
    // because sub is found as Sub.
    const Case cases[] = {
        {"missing.scx", DosFileNotFound},
        {"", DosFileNotFound},
        {"nofolder/kanal.scx", DosPathNotFound},
        {"nofolder/deeper/kanal.scx", DosPathNotFound},
        {"data.bin/kanal.scx", DosPathNotFound},  // a file used as a folder
        {"Sub/missing.dat", DosFileNotFound},
        {"sub/missing.dat", DosFileNotFound},
        {"folder", DosAccessDenied},
        {"FOLDER", DosAccessDenied},
        {"ro.txt", DosOk},
        {"kanal.scx", DosOk},
        {"ZEIGER.SCX", DosOk},
        {"sub/inner.dat", DosOk},
        {"SUB\\INNER.DAT", DosOk},
        {"./Data.Bin", DosOk},
    };
    for (const Case& c : cases) {
        DosFile f{-1};
        EXPECT_EQ(FileOpen(c.name, f), c.code) << "'" << c.name << "'";
        if (c.code == DosOk) {
            EXPECT_GE(f.fd, 0) << c.name;
            EXPECT_EQ(FileClose(f), DosOk) << c.name;
        } else {
            // f began at -1, so this holds whether a failed open leaves the handle alone or resets
            // it; what it must not do is leave a number that looks open.
            EXPECT_LT(f.fd, 0) << c.name;
        }
    }
}

TEST_F(InDataFolder, CaseInsensitiveLookupFindsTheRightFile) {
    EXPECT_EQ(ReadAll("kanal.scx"), "upper");
    EXPECT_EQ(ReadAll("Kanal.Scx"), "upper");
    EXPECT_EQ(ReadAll("ZEIGER.SCX"), "lower");
    EXPECT_EQ(ReadAll("sub/INNER.dat"), "inner");
    // An absolute path goes through the same lookup.
    EXPECT_EQ(ReadAll((dir.path + "/SUB/inner.dat").c_str()), "inner");
}

TEST_F(InDataFolder, ExactSpellingWinsOverOtherCases) {
    // This needs a host whose file names keep case apart: the new file then stands beside
    // KANAL.SCX from SetUp instead of replacing it, and each spelling must reach its own file.
    WriteFile("kanal.scx", "exact");
    EXPECT_EQ(ReadAll("kanal.scx"), "exact");
    EXPECT_EQ(ReadAll("KANAL.SCX"), "upper");
}

TEST_F(InDataFolder, ReadOnlyFileOpensAndReads) { EXPECT_EQ(ReadAll("ro.txt"), "read only"); }

// Run by a user the file's mode shuts out; as root that is a child that
// gives up root first, since root reads a file of mode 000.
static int UnreadableChild() {
    // The group goes first: once the user is no longer root, the process may not change its group.
    // Called as root, setuid changes the real user too, which is the one access checks below.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
    if (access("ro.txt", R_OK) != 0) return 77;  // the scratch folder lies out of this user's reach
    DosFile f{-1};
    if (FileOpen("secret.dat", f) != DosAccessDenied) return 2;
    // The other spelling has to be searched for first, and the refusal must come through that
    // search as it is, not as a file that was not found.
    if (FileOpen("SECRET.DAT", f) != DosAccessDenied) return 3;
    // The folder itself is open to this user: a file others may read opens.
    if (FileOpen("ro.txt", f) != DosOk) return 4;
    return 0;
}

TEST_F(InDataFolder, UnreadableFileIsAccessDenied) {
    WriteFile("secret.dat", "x");
    ASSERT_EQ(chmod("secret.dat", 0), 0);
    // Opens the folder for other users to list and enter, so that the child is refused by the
    // file's mode and not by the folder's.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    // Giving up root cannot be taken back, so it happens in a child and the test process keeps its
    // rights for the tests that follow.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit leaves without running the exit handlers and static destructors inherited from the
    // parent; the child's result travels only in its exit status.
    if (pid == 0) _exit(UnreadableChild());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user but root can reach " << dir.path;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InDataFolder, ShortReadDeliversWhatWasThere) {
    DosFile f{-1};
    ASSERT_EQ(FileOpen("data.bin", f), DosOk);
    char buffer[16];
    // The filler shows which bytes a read left untouched.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FileRead(f, buffer, 4), DosOk);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Four of the ten bytes are gone, so six remain for a request of ten: "456789" arrives, the
    // last four places keep their '#', and the code still reports the end.
    EXPECT_EQ(FileRead(f, buffer, 10), DosReadPastEnd);
    EXPECT_EQ(std::string(buffer, 10), "456789####");
    // At the end of the file a read of nothing still succeeds; only a byte that was asked for and
    // is missing makes an error.
    EXPECT_EQ(FileRead(f, buffer, 0), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 1), DosReadPastEnd);
    EXPECT_EQ(FileClose(f), DosOk);
}

TEST_F(InDataFolder, SeekIsAbsoluteAndMayPassTheEnd) {
    DosFile f{-1};
    ASSERT_EQ(FileOpen("data.bin", f), DosOk);
    char buffer[4] = {};
    EXPECT_EQ(FileSeek(f, 7), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 2), DosOk);
    EXPECT_EQ(std::string(buffer, 2), "78");
    // The position is now 9 after two bytes from offset 7. A relative seek would land on 11, past
    // the end; an absolute one finds the '2'.
    EXPECT_EQ(FileSeek(f, 2), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 1), DosOk);
    EXPECT_EQ(buffer[0], '2');
    EXPECT_EQ(FileSeek(f, 1000), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 0), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 1), DosReadPastEnd);
    // The largest 32-bit offset has to count as a position far past the end; taken as a signed
    // number it would be -1 and the seek would fail.
    EXPECT_EQ(FileSeek(f, 0xFFFFFFFFu), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 1), DosReadPastEnd);
    EXPECT_EQ(FileSeek(f, 0), DosOk);
    EXPECT_EQ(FileRead(f, buffer, 1), DosOk);
    EXPECT_EQ(buffer[0], '0');
    EXPECT_EQ(FileClose(f), DosOk);
}

TEST_F(InDataFolder, ReadWaitsForEveryByteOfAPipe) {
    ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
    DosFile f{-1};
    // No writer exists yet, and a plain blocking open of a FIFO for reading would wait for one, so
    // FileOpen has to return without it.
    ASSERT_EQ(FileOpen("PIPE.DAT", f), DosOk);
    // Must follow FileOpen: a non-blocking open for writing fails as long as nobody has the FIFO
    // open for reading.
    int writer = open("pipe.dat", O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Three bytes, a pause, then seven: the read of ten below meets a short count first and has to
    // go on waiting for the rest.
    std::thread feed([writer] {
        EXPECT_EQ(write(writer, "abc", 3), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(writer, "defghij", 7), 7);
        close(writer);
    });
    char buffer[10] = {};
    // A failure here must not leave the test, as ASSERT would: destroying feed before it is joined
    // ends the whole process.
    EXPECT_EQ(FileRead(f, buffer, 10), DosOk);
    feed.join();
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    // After the join the writer's end is closed, so the empty pipe reports its end instead of
    // making the reader wait.
    EXPECT_EQ(FileRead(f, buffer, 1), DosReadPastEnd);
    // A pipe has no positions.
    EXPECT_EQ(FileSeek(f, 0), DosDeviceError + 6);  // seek error
    EXPECT_EQ(FileClose(f), DosOk);
}

TEST_F(InDataFolder, FileThatIsNotOpenGivesAnErrorNotACrash) {
    // Noted beforehand because the test may be started with standard input closed; what counts is
    // that the calls below do not change it.
    bool stdinOpen = fcntl(0, F_GETFD) != -1;
    char c;
    DosFile closed{-1};
    DosFile zeroed{};  // fd 0 is standard input, which this module never opened
    DosFile wild{12345};
    for (DosFile* f : {&closed, &zeroed, &wild}) {
        EXPECT_EQ(FileRead(*f, &c, 1), 103);
        EXPECT_EQ(FileSeek(*f, 0), 103);
        EXPECT_EQ(FileClose(*f), 103);
    }
    EXPECT_EQ(fcntl(0, F_GETFD) != -1, stdinOpen);

    DosFile f{-1};
    ASSERT_EQ(FileOpen("data.bin", f), DosOk);
    // The copy keeps the old descriptor number after f is closed and set to -1. Refusing it takes
    // more than a test for a negative number: the module has to know which descriptors it holds
    // open.
    DosFile copy = f;
    EXPECT_EQ(FileClose(f), DosOk);
    EXPECT_EQ(f.fd, -1);
    EXPECT_EQ(FileClose(f), 103);
    EXPECT_EQ(FileRead(copy, &c, 1), 103);
    EXPECT_EQ(FileClose(copy), 103);
}

// Opens data.bin until the host runs out of descriptors; the exit status says
// what went wrong (0 when nothing did).
static int TooManyFilesChild() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Descriptors that are already open count towards the 24, so the 64 attempts below are certain
    // to meet the limit.
    limit.rlim_cur = 24;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
    std::vector<DosFile> open;
    uint16_t rc = DosOk;
    for (int i = 0; i < 64 && rc == DosOk; i++) {
        DosFile f{-1};
        rc = FileOpen("data.bin", f);
        if (rc == DosOk) open.push_back(f);
    }
    if (rc != DosTooManyFiles) return 2;
    DosFile f{-1};
    // A name found under another spelling is refused the same way.
    if (FileOpen("DATA.BIN", f) != DosTooManyFiles) return 3;
    // Inherited descriptors may already have used up the limit; then there is nothing to close and
    // the last two checks are left out.
    if (open.empty()) return 0;
    if (FileClose(open.back()) != DosOk) return 4;
    // The single descriptor just freed has to be enough for the search under another spelling and
    // for the open itself.
    if (FileOpen("DATA.BIN", f) != DosOk) return 5;
    return 0;
}

// The death test runs the statement in a process of its own, so the lowered limit ends with it.
TEST_F(InDataFolder, TooManyOpenFiles) { EXPECT_EXIT(_exit(TooManyFilesChild()), testing::ExitedWithCode(0), ""); }

// What ReportFileFault says after the failed operation: the file, its folder
// and the reason; nothing after a success or for another code.
std::string FaultLine(uint16_t code) {
    ProgramName = "prog";
    testing::internal::CaptureStderr();
    ReportFileFault(code);
    ProgramName = nullptr;
    return testing::internal::GetCapturedStderr();
}

TEST_F(InDataFolder, AFailedOperationIsReportedInPlainWords) {
    // The report names the resolved folder, so links in the scratch path have to be resolved here
    // as well.
    const std::string here = fs::canonical(".").string();
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"nothing.scx", "prog: nothing.scx: no such file in " + here + "\n"},
        {"sub/nothing.scx", "prog: nothing.scx: no such file in " + here + "/Sub\n"},
        {"gone/kanal.scx", "prog: kanal.scx: the folder " + here + "/gone does not exist\n"},
        {"folder", "prog: folder in " + here + " is a folder, not a file\n"},
        {"data.bin/x", "prog: x in " + here + "/data.bin: cannot open it: not a directory\n"},
    };
    for (const Case& c : cases) {
        DosFile f{-1};
        const uint16_t rc = FileOpen(c.name, f);
        ASSERT_NE(rc, DosOk) << c.name;
        // Asked first on purpose: a code that does not match must neither print anything nor use
        // up the report that the next line expects.
        EXPECT_EQ(FaultLine(uint16_t(rc + 1)), "") << c.name;  // another stop's code
        EXPECT_EQ(FaultLine(rc), c.line) << c.name;
        EXPECT_EQ(FaultLine(rc), "") << c.name;  // said once
    }

    DosFile f{-1};
    ASSERT_EQ(FileOpen("data.bin", f), DosOk);
    char buffer[16];
    ASSERT_EQ(FileRead(f, buffer, 16), DosReadPastEnd);
    EXPECT_EQ(FaultLine(DosReadPastEnd),
              "prog: data.bin in " + here + ": too short: it ends after 10 bytes, 16 were needed\n");
    ASSERT_EQ(FileSeek(f, 4), DosOk);
    // Nine bytes from offset 4 would reach to 13, past the ten there are, so a fresh fault is
    // pending when the seek succeeds.
    ASSERT_EQ(FileRead(f, buffer, 9), DosReadPastEnd);
    ASSERT_EQ(FileSeek(f, 0), DosOk);  // a success after a failure: nothing to say
    EXPECT_EQ(FaultLine(DosReadPastEnd), "");
    EXPECT_EQ(FileClose(f), DosOk);
}

TEST(Heap, LimitAndAccounting) {
    // Blocks that are still held from elsewhere count too, so the sums below are taken relative to
    // this figure.
    uint32_t base = HeapInUse();
    EXPECT_EQ(AllocMemory(0), nullptr);
    EXPECT_EQ(HeapInUse(), base);

    void* a = AllocMemory(64000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(HeapInUse(), base + 64000);
    // Exactly what is left: the limit itself may be reached, and one byte more is refused without
    // changing the count.
    uint32_t rest = HeapSize - HeapInUse();
    void* b = AllocMemory(rest);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(HeapInUse(), HeapSize);
    EXPECT_EQ(AllocMemory(1), nullptr);
    EXPECT_EQ(HeapInUse(), HeapSize);

    // The caller passes the size back, and the count drops by it, so it has to be the size that
    // was asked for.
    ReleaseMemory(b, rest);
    EXPECT_EQ(HeapInUse(), base + 64000);
    EXPECT_EQ(AllocMemory(rest + 1), nullptr);
    void* c = AllocMemory(rest);
    EXPECT_NE(c, nullptr);
    ReleaseMemory(c, rest);
    ReleaseMemory(a, 64000);
    EXPECT_EQ(HeapInUse(), base);
    EXPECT_EQ(AllocMemory(HeapSize + 1), nullptr);
    // Added to a count in use, this size would wrap around 32 bits to a small sum that seems to
    // fit; it must be refused all the same.
    EXPECT_EQ(AllocMemory(0xFFFFFFFFu), nullptr);
}

TEST(Heap, BlocksComeZeroedEvenWhenReused) {
    for (int round = 0; round < 3; round++) {
        uint8_t* block = static_cast<uint8_t*>(AllocMemory(4000));
        ASSERT_NE(block, nullptr);
        for (int i = 0; i < 4000; i++) ASSERT_EQ(block[i], 0) << "round " << round << " byte " << i;
        // Dirties the block before it goes back, so that the next round would see 0xA5 if the same
        // memory came back uncleared.
        std::memset(block, 0xA5, 4000);
        ReleaseMemory(block, 4000);
    }
}

TEST(Clock, GetTimeIsLocalTimeOfDay) {
    for (int attempt = 0; attempt < 100; attempt++) {
        // The clock GetTime reads: time() may lag it by a tick of its own.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        time_t before = now.tv_sec;
        uint16_t cx, dx;
        GetTime(cx, dx);
        clock_gettime(CLOCK_REALTIME, &now);
        time_t after = now.tv_sec;
        // The second changed during the call, so it is unclear which one GetTime saw; try again.
        // Equal readings on both sides pin it to one second.
        if (before != after) continue;
        tm local{};
        localtime_r(&before, &local);
        // Hour and minute share CX, high byte and low byte: 13:05 is 0x0D05. DX holds the seconds
        // and the hundredths in the same way.
        EXPECT_EQ(cx >> 8, local.tm_hour);
        EXPECT_EQ(cx & 0xFF, local.tm_min);
        // tm_sec may be 60 in a leap second, while GetTime is held to 59 at most.
        EXPECT_EQ(dx >> 8, std::min(local.tm_sec, 59));
        EXPECT_LT(dx & 0xFF, 100);
        return;
    }
    FAIL() << "the clock never held still for one call";
}

static std::string Console(const std::string& bytes, uint16_t* rc = nullptr) {
    testing::internal::CaptureStderr();
    uint16_t result = ConsoleWrite(bytes.data(), bytes.size());
    std::string out = testing::internal::GetCapturedStderr();
    if (rc) *rc = result;
    return out;
}

TEST(Console, CodePage437BecomesUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The literals are split after some hex escapes because a following letter such as e would be
    // read as another hex digit. The zero byte is built by count, since a string made from a plain
    // literal would end before it.
    const Case cases[] = {
        {"Stra\xE1"
         "e",
         "Stra\xC3\x9F"
         "e"},                        // ß
        {"\xE0=", "\xCE\xB1="},       // α, the status line's angle sign
        {"\x81\x84\x94", "üäö"},      // the German vowels
        {"\x9E", "\xE2\x82\xA7"},     // ₧
        {"\xC9\xCD\xBB", "╔═╗"},      // box drawing
        {"\xFB\xFD\xFE", "√²■"},      // the last row
        {"\xFF", "\xC2\xA0"},         // no-break space
        {"\x01\x1B\x7F", "☺←⌂"},      // glyphs, not controls
        {std::string(1, '\0'), " "},  // the blank glyph
        {"a\tb\a", "a\tb\a"},         // the console acts on these
        {"line\r\nnext\r\n", "line\nnext\n"},
        {"one\ntwo", "one\ntwo"},
        {"90%\rdone", "90%\rdone"},  // a lone CR goes back to the line start
        {"", ""},
    };
    for (const Case& c : cases) {
        uint16_t rc = 1;
        EXPECT_EQ(Console(c.in, &rc), c.out) << "input of " << c.in.size() << " bytes";
        EXPECT_EQ(rc, DosOk);
    }
}

// Decodes one UTF-8 character at text[i], moving i past it; -1 when malformed.
static long DecodeUtf8(const std::string& text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i++]);
    // Continuation bytes and the leads of four-byte characters count as malformed here. For C3 9F
    // one more byte follows: 0xC3 & 0x1F is 3, and 3 << 6 | 0x1F gives 0xDF.
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    if (more < 0) return -1;
    long code = more == 0 ? c : more == 1 ? (c & 0x1F) : (c & 0x0F);
    for (int k = 0; k < more; k++) {
        // Checks the length first, so that a character cut off at the end of the text is malformed
        // and not read past it.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return -1;
        code = code << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return code;
}

TEST(Console, EveryUpperByteIsItsOwnNonAsciiCharacter) {
    std::string all;
    // b is an int because an unsigned char could never exceed 0xFF and the loop would not end.
    for (int b = 0x80; b <= 0xFF; b++) all += char(b);
    std::string out = Console(all);
    std::set<long> codes;
    size_t i = 0;
    while (i < out.size()) {
        long code = DecodeUtf8(out, i);
        // The bound shuts out ASCII, the control codes from 0x80 to 0x9F and the -1 for malformed
        // text in one check.
        ASSERT_GE(code, 0xA0) << "after " << codes.size() << " characters";
        codes.insert(code);
    }
    // The set drops duplicates, so 128 codes for 128 bytes mean that no two bytes share a
    // character.
    EXPECT_EQ(codes.size(), 128u);
    EXPECT_EQ(i, out.size());
}

// Each block runs in a child, so the replaced or closed standard error stays there. With SIGPIPE
// at its default action the signal would kill the child, so a normal exit with 0 also shows that
// ConsoleWrite kept it away.
TEST(Console, FailedWriteIsAnErrorNotASignal) {
    // Standard error into a pipe nobody reads: a write fault, not SIGPIPE.
    EXPECT_EXIT(
        {
            signal(SIGPIPE, SIG_DFL);  // the test's parent may have left it ignored
            int ends[2];
            if (pipe(ends) != 0) _exit(100);
            close(ends[0]);
            dup2(ends[1], 2);
            _exit(ConsoleWrite("x\r\n", 3) == DosDeviceError + 10 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Standard error closed: an invalid handle.
    EXPECT_EXIT(
        {
            close(2);
            _exit(ConsoleWrite("x", 1) == 6 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Stdout, BytesGoOutUnchangedAndInOrder) {
    testing::internal::CaptureStdout();
    // This text may still wait in the stdio buffer when StdoutWrite is called; it has to come out
    // first all the same.
    std::printf("before ");
    // The 21 bytes are 18 of text, the 0xE1, CR and LF. Unlike ConsoleWrite, this call converts
    // neither the code page nor the line end.
    uint16_t rc = StdoutWrite("Runtime error 002 \xE1\r\n", 21);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, DosOk);
    EXPECT_EQ(out, "before Runtime error 002 \xE1\r\n");
}

TEST(Stdout, ReportIsOutBeforeTheProcessEnds) {
    // A child that writes and leaves at once, flushing nothing.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(ends[1], 1);
        StdoutWrite("Runtime error 100", 17);
        // _exit does not flush stdio, so bytes that StdoutWrite had left in a buffer would be lost
        // and the parent would read nothing.
        _exit(100);
    }
    // The parent's copy of the write end must be closed, or the read loop would never see the end
    // of the pipe and would wait forever.
    close(ends[1]);
    std::string got;
    char buffer[64];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(got, "Runtime error 100");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 100);
}
