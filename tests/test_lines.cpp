// The bounded readers: lines and sizes one byte under their limits and one
// over, quotes of outside text, and the key script and recording files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/lines.h"
#include "files/quote.h"
#include "host/keynames.h"
#include "programs/replay.h"
#include "tests/support/run.h"

namespace {

TEST(Quoted, EscapesControlsAndCutsLongTexts) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"space", "'space'"},
        {"a\x1b[2Jb\x07", "'a\\x1b[2Jb\\x07'"},
        {std::string("a\0b", 3), "'a\\0b'"},
        {"tab\there\r\n", "'tab\\x09here\\x0d\\x0a'"},
        {"back\\slash", "'back\\\\slash'"},
        {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "'gr\xC3\xBC\xC3\x9F \xE2\x82\xAC'"},  // UTF-8 text stays
        {"\xC2\x9B"
         "c1",
         "'\\xc2\\x9bc1'"},                                // a C1 control does not
        {"\xFF\xA3\xA3 \xC3", "'\\xff\\xa3\\xa3 \\xc3'"},  // nor broken UTF-8
        {"\x7f", "'\\x7f'"},
        {"it's", "'it\\'s'"},  // a quote inside the quote
        // The marks that turn text around or hide it.
        {"a\xE2\x80\xAE"
         "b\xE2\x81\xA6"
         "c\xE2\x80\x8F\xD8\x9C\xEF\xBB\xBF",
         "'a\\u202eb\\u2066c\\u200f\\u061c\\ufeff'"},
        {"\xE2\x80\xAA\xE2\x81\xA9\xE2\x80\x8E", "'\\u202a\\u2069\\u200e'"},
        {"\xE2\x80\x94", "'\xE2\x80\x94'"},  // a dash beside them is text
        {std::string(200, 'x'), std::string("'") + std::string(200, 'x') + "'"},
        {std::string(201, 'x'), std::string("'") + std::string(200, 'x') + "...' (201 bytes)"},
        {std::string(1 << 20, '\x1b'), std::string("'") +
                                           [] {
                                               std::string s;
                                               for (int i = 0; i < 200; i++) s += "\\x1b";
                                               return s;
                                           }() +
                                           "...' (1048576 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.text.substr(0, 40);
}

// A name by the same rule, without quotes: a quote stays, and it is cut only
// far beyond any real path.
TEST(Quoted, NamesFollowTheSameRule) {
    EXPECT_EQ(ShownName("it's/no\x1b]0;PWNED\x07.rec"), "it's/no\\x1b]0;PWNED\\x07.rec");
    EXPECT_EQ(ShownName("a\xE2\x80\xAE"
                        "b\xFF"),
              "a\\u202eb\\xff");
    EXPECT_EQ(ShownName(std::string(NameMax, 'x')), std::string(NameMax, 'x'));
    EXPECT_EQ(ShownName(std::string(NameMax + 1, 'x')), std::string(NameMax, 'x') + "...");
    EXPECT_EQ(QuotedName("it's\x1b"), "'it\\'s\\x1b'");
    // The last guard of a line leaves what is already escaped as it is.
    const std::string line = "bad seed " + Quoted("\x1b\\'");
    EXPECT_EQ(SafeLine(line), line);
    EXPECT_EQ(SafeLine("a\x1b[31mb\xE2\x80\xAE"), "a\\x1b[31mb\\u202e");
}

// Every line of the file, or the error that stopped the reading.
std::string ReadAll(const std::string& path, LineLimits limits) {
    // Lines are wrapped in brackets so that an empty line still shows: "\n\n" gives "[][]", while
    // an empty file gives "".
    LineReader in;
    std::string error, line, out;
    // A failed open returns at once; CloseLines is reached only for a reader that did open.
    if (!OpenLines(in, path, limits, error)) return "error: " + error;
    while (NextLine(in, line, error)) out += "[" + line + "]";
    CloseLines(in);
    // NextLine returns false at the end of the file and on an error alike, so the error text
    // decides. Lines gathered before an error are dropped: "ab\nabcde" with a limit of 4 gives the
    // error alone, without "[ab]".
    return error.empty() ? out : "error: " + error;
}

TEST(Lines, LimitsOneByteUnderAndOneOver) {
    TempDir dir;
    const std::string f = dir / "t";
    const struct {
        std::string text;
        LineLimits limits;
        std::string result;
    } cases[] = {
        {"abcd\nef", {4, 0}, "[abcd][ef]"},
        {"abcd\r\nef\r\n", {4, 0}, "[abcd][ef]"},  // the "\r" of a line end is no part of the line
        {"abcde\nef", {4, 0}, "error: " + f + ": line 1 is longer than 4 bytes"},
        {"ab\nabcde", {4, 0}, "error: " + f + ": line 2 is longer than 4 bytes"},
        {"abcd\r\r\n", {4, 0}, "error: " + f + ": line 1 is longer than 4 bytes"},
        {std::string(100000, 'x'), {99999, 0}, "error: " + f + ": line 1 is longer than 99999 bytes"},
        {"ab\ncd\n", {4, 6}, "[ab][cd]"},
        {"ab\ncd\ne", {4, 6}, "error: " + f + " is larger than 6 bytes, more than it may be"},
        {"", {4, 6}, ""},
        {"\n\n", {4, 6}, "[][]"},
        // A UTF-8 byte-order mark is dropped, also before a line of the longest length.
        {"\xEF\xBB\xBF"
         "abcd\nef",
         {4, 0},
         "[abcd][ef]"},
        {"\xEF\xBB\xBF"
         "abcde",
         {4, 0},
         "error: " + f + ": line 1 is longer than 4 bytes"},
        {"ab\n\xEF\xBB\xBF", {4, 0}, "[ab][\xEF\xBB\xBF]"},  // only at the start
        // UTF-16, with its mark or without.
        {"\xFF\xFE"
         "1\0"
         ":\0"
         "a\0",
         {40, 0},
         "error: " + f + " is UTF-16 text: save it as UTF-8"},
        {"\xFE\xFF\0"
         "1",
         {40, 0},
         "error: " + f + " is UTF-16 text: save it as UTF-8"},
        {std::string("1\0:\0a\0\n\0", 8), {40, 0}, "error: " + f + " is UTF-16 text: save it as UTF-8"},
        {std::string("\0"
                     "1\0:",
                     4),
         {40, 0},
         "error: " + f + " is UTF-16 text: save it as UTF-8"},
    };
    for (const auto& c : cases) {
        WriteFile(f, c.text);
        EXPECT_EQ(ReadAll(f, c.limits), c.result) << c.text.substr(0, 20);
    }
    EXPECT_EQ(ReadAll(dir.path, {4, 0}), "error: cannot read " + dir.path + ": it is a folder");
    EXPECT_EQ(ReadAll(dir / "none", {4, 0}), "error: cannot read " + dir.path + "/none: no such file or directory");
    EXPECT_EQ(ReadAll("/dev/zero", {4, 0}), "error: /dev/zero: line 1 is longer than 4 bytes");
    // A FIFO without a writer is opened without waiting for one, and is empty.
    ASSERT_EQ(mkfifo((dir / "idle").c_str(), 0600), 0);
    EXPECT_EQ(ReadAll(dir / "idle", {4, 0}), "");
    GameRecord r{};
    std::string error;
    EXPECT_FALSE(ReadRecordingFile(dir / "idle", r, error));
    EXPECT_EQ(error, dir / "idle" + ": not a Splash recording (it is empty)");
    KeyEvents events;
    EXPECT_TRUE(ReadKeyScriptFile(dir / "idle", events, error)) << error;
    EXPECT_TRUE(events.empty());
}

// A valid recording of exactly size bytes, padded with a comment line.
std::string RecordingOfSize(size_t size, uint32_t frames = 20) {
    // The size must leave room for the head, the tail and a comment line of at least "#\n", since
    // the subtraction below is unsigned. With 20 frames the head is 276 bytes and the tail 4, so a
    // size of 400 needs one comment line of 120 bytes.
    const std::string h(64, 'a');
    const std::string head = "splash-recording 1\nseed 1\ndata zeiger.scx " + h + "\ndata kanal.scx " + h +
                             "\ndata gfx2.pal " + h + "\nframes " + std::to_string(frames) + "\n";
    const std::string tail = "end\n";
    std::string text = head;
    // Comment lines of the longest length until the size is almost there.
    while (text.size() + tail.size() + RecordingMaxLine + 1 < size)
        text += std::string("#") + std::string(RecordingMaxLine - 1, 'c') + "\n";
    // The 2 stands for the "#" and the newline. The loop leaves at most RecordingMaxLine + 1 bytes
    // to fill, newline included, so this line keeps within the limit too.
    text += std::string("#") + std::string(size - text.size() - tail.size() - 2, 'c') + "\n";
    return text + tail;
}

TEST(Lines, RecordingLimitsOneByteUnderAndOneOver) {
    TempDir dir;
    const std::string f = dir / "game.rec";
    const std::string head = RecordingOfSize(400);
    // The closing "end" is taken off so that a case can add its own line before it. The body has
    // six head lines and one comment line, which makes the added line number 8, as the error
    // expects.
    const std::string body = head.substr(0, head.rfind("end\n"));
    const struct {
        std::string what, text, error;  // error empty: accepted
    } cases[] = {
        {"the longest line", body + "#" + std::string(RecordingMaxLine - 1, 'x') + "\nend\n", ""},
        {"a line too long", body + "#" + std::string(RecordingMaxLine, 'x') + "\nend\n",
         f + ": line 8 is longer than 1024 bytes"},
        {"the largest file", RecordingOfSize(RecordingMaxSize), ""},
        {"a file too large", RecordingOfSize(RecordingMaxSize + 1), f + " is larger than 16 MiB, more than it may be"},
        {"the most frames", RecordingOfSize(400, RecordingMaxFrames), ""},
        {"a frame too many", RecordingOfSize(400, RecordingMaxFrames + 1),
         f + ": line 6: bad frame count '6055431' (want 1 to 6055430, a day of play)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(f, c.text);
        GameRecord r{};
        std::string error;
        EXPECT_EQ(ReadRecordingFile(f, r, error), c.error.empty());
        // An accepted file must leave the error text empty, so this comparison holds for good and
        // bad cases alike.
        EXPECT_EQ(error, c.error);
    }
}

TEST(Lines, KeyScriptLimitsOneByteUnderAndOneOver) {
    TempDir dir;
    const std::string f = dir / "keys";
    // One line of items, blanks filling it to the length wanted.
    auto line = [](size_t length) { return "1:a," + std::string(length - 8, ' ') + ",2:b\n"; };
    auto size = [&](size_t bytes) {
        std::string text;
        while (text.size() + KeyScriptMaxLine + 1 <= bytes) text += line(KeyScriptMaxLine);
        return text + line(bytes - text.size() - 1);
    };
    const struct {
        std::string what, text, error;
    } cases[] = {
        {"the longest line", line(KeyScriptMaxLine), ""},
        {"a line too long", line(KeyScriptMaxLine + 1), f + ": line 1 is longer than 65536 bytes"},
        {"the largest file", size(KeyScriptMaxSize), ""},
        {"a file too large", size(KeyScriptMaxSize + 1), f + " is larger than 4 MiB, more than it may be"},
        {"a bad item", "1:a\n\n3:b, 4:\x1b[31m\n", f + ": line 3: unknown key '\\x1b[31m' in '4:\\x1b[31m'"},
        {"a bidi mark",
         "1:\xE2\x80\xAE"
         "a\n",
         f + ": line 1: unknown key '\\u202ea' in '1:\\u202ea'"},
        {"Notepad's UTF-8 with BOM", "\xEF\xBB\xBF" + line(KeyScriptMaxLine), ""},
        {"Notepad's Unicode",
         "\xFF\xFE"
         "1\0:\0a\0",
         f + " is UTF-16 text: save it as UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(f, c.text);
        KeyEvents events;
        std::string error;
        EXPECT_EQ(ReadKeyScriptFile(f, events, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(events.size(), 4 * size_t(std::count(c.text.begin(), c.text.end(), '\n')));
        }
    }
}

// Data files are hashed only as regular files the game could load: a FIFO or
// a link to a device is refused at once, a file too large by its size (the
// largest is hashed whole, in pieces). None of them is "missing".
TEST(Lines, DataFilesOfOtherKindsAreNotHashed) {
    TempDir dir;
    // Sparse: the size without the disk.
    WriteFile(dir / "zeiger.scx", "z");
    std::filesystem::resize_file(dir / "zeiger.scx", DataFileMaxSize);
    ASSERT_EQ(symlink("/dev/zero", (dir / "kanal.scx").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "gfx2.pal").c_str(), 0600), 0);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    DataHashes why;
    DataHashes here = DataFileHashes(&why);
    EXPECT_EQ(here[0].size(), 64u);
    EXPECT_EQ(here[1], "");
    EXPECT_EQ(why[1], "not a regular file");
    EXPECT_EQ(here[2], "");
    EXPECT_EQ(why[2], "not a regular file");
    std::filesystem::resize_file(dir / "zeiger.scx", DataFileMaxSize + 1);
    here = DataFileHashes(&why);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(here[0], "");
    EXPECT_EQ(why[0], "67108865 bytes, more than a data file may hold to be hashed (64 MiB)");
    std::string error;
    const DataHashes recorded = {std::string(64, 'a'), std::string(64, 'b'), "missing"};
    EXPECT_FALSE(SameDataFiles(recorded, here, error, &why));
    EXPECT_EQ(error,
              "the data files are not the recording's: zeiger.scx cannot be hashed (67108865 bytes, more than a data "
              "file may hold to be hashed (64 MiB)), kanal.scx cannot be hashed (not a regular file), gfx2.pal cannot "
              "be hashed (not a regular file)");
    EXPECT_EQ(UnhashedDataFiles(here, why, "/d"),
              "cannot record with the data files in /d: no hash of zeiger.scx (67108865 bytes, more than a data file "
              "may hold to be hashed (64 MiB)), kanal.scx (not a regular file), gfx2.pal (not a regular file)");
}

// A data file the game would play but that cannot be hashed is refused when
// a recording starts; two different large pictures never match as
// "missing"; a missing file matches only a missing one.
TEST(Lines, ARecordingNeverPlaysAnotherGameUnnoticed) {
    TempDir dir;
    CopyDefaultData(dir.path);
    // A picture the game plays, over any old limit: its header and then a tail the game never reads.
    std::vector<uint8_t> big = ReadFileBytes(dir / "kanal.scx");
    big.resize(2 << 20, 7);
    WriteFile(dir / "kanal.scx", big);
    RunResult r = RunHeadless({"--data", dir.path, "--frames", "5", "--seed", "1", "--record", dir / "big.rec"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileText(dir / "big.rec").find("missing"), std::string::npos);
    big.back() = 8;  // another picture of the same size
    WriteFile(dir / "kanal.scx", big);
    r = RunHeadless({"--data", dir.path, "--replay", dir / "big.rec"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "splash-headless: " + dir / "big.rec" + ": the data files in " + dir.path +
                         " are not the recording's: kanal.scx differs; --force plays it anyway\n");

    // A FIFO the game could read is no file a recording can name.
    ASSERT_EQ(unlink((dir / "gfx2.pal").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "gfx2.pal").c_str(), 0600), 0);
    r = RunHeadless({"--data", dir.path, "--frames", "5", "--record", dir / "fifo.rec"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "splash-headless: cannot record with the data files in " + dir.path +
                         ": no hash of gfx2.pal (not a regular file)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "fifo.rec"));
}

}  // namespace
