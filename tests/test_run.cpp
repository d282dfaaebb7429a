// The run every backend shares: the frame in which a host's keys reach the
// game, a source in place of the host's keys, the Escape that ends a run,
// and the recording written as a journal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>

#include "host/pckeys.h"
#include "host/run.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "tests/support/run.h"

namespace {

struct RunTest : testing::Test {
    HostKeys keys{};
    KeySignals out;
    void SetUp() override {
        ::Run = RunConfig{};
        RunReset();
        KeyboardReset();
        KeyboardRelease(ScanSpace);  // no Escape left over at port 60h
    }
    void TearDown() override {
        RunReset();
        ::Run = RunConfig{};
    }
    void Down(PcKey key) {
        HostKeyDown(keys, key, 0, 0, out);
        RunQueueSignals(out);
    }
    void Up(PcKey key) {
        HostKeyUp(keys, key, out);
        RunQueueSignals(out);
    }
    // The game's Escape test, which ends the frame.
    uint8_t EndFrame() { return ReadScanCode(); }
    std::string Taken() {
        std::string text;
        for (const KeyEvent& e : ::Run.taken) text += FormatKeyEvent(e) + " ";
        return text;
    }
};

TEST_F(RunTest, HostKeysReachTheGameAtTheFramesFirstLookAndATapSpansTwoFrames) {
    EXPECT_EQ(RunCurrentFrame(), 1u);
    EXPECT_EQ(RunLastFrame(), 0u);
    Down(PcKeySpace);
    Up(PcKeySpace);
    EXPECT_TRUE(KeyWaiting());  // the press, at frame 1's first look
    EXPECT_EQ(ReadScanCode(), ScanSpace);
    EXPECT_EQ(RunCurrentFrame(), 2u);
    EXPECT_EQ(EndFrame(), ScanSpace | ReleaseBit);  // the release waited for frame 2
    EXPECT_EQ(Taken(), "1:+space 2:-space ");
    EXPECT_EQ(RunLastFrame(), 2u);
}

TEST_F(RunTest, ASourceTakesThePlaceOfTheHostsKeys) {
    std::string error;
    ASSERT_TRUE(ParseKeyScript("2:a", ::Run.source, error)) << error;
    ::Run.fromSource = true;
    Down(PcKeySpace);  // goes nowhere
    EXPECT_FALSE(KeyWaiting());
    EndFrame();
    EXPECT_EQ(EndFrame(), 0x1E);  // frame 2: a
    EXPECT_EQ(EndFrame(), 0x1E | ReleaseBit);
    EXPECT_EQ(Taken(), "2:+a 3:-a ");
}

TEST_F(RunTest, TheEndFrameAndAnEndRequestBothEndWithEscape) {
    ::Run.endFrame = 3;
    EXPECT_NE(EndFrame(), ScanEscape);
    EXPECT_NE(EndFrame(), ScanEscape);
    EXPECT_EQ(EndFrame(), ScanEscape);
    EXPECT_TRUE(::Run.taken.empty());  // a replay's end is none of the game's keys
}

TEST_F(RunTest, AnEndRequestIsEscapeAtTheNextTestTakenAsAKey) {
    EXPECT_NE(EndFrame(), ScanEscape);
    RunRequestEnd();
    EXPECT_EQ(EndFrame(), ScanEscape);
    EXPECT_FALSE(KeyWaiting());          // no stroke: the game reads a scan code only
    EXPECT_EQ(Taken(), "2:+esc=none ");  // taken, so a recording ends there too
}

uint32_t FramesSeen;
void CountFrame(uint32_t frame) { FramesSeen = frame; }
uint8_t EndWith7(uint32_t lastFrame, uint8_t status) { return uint8_t(status + 7 + lastFrame); }

TEST_F(RunTest, HooksAreCalledWhenSetAndDefaultWhenNot) {
    EXPECT_EQ(RunProgramEnd(3), 3);
    EndFrame();
    ::Run.hooks = {CountFrame, EndWith7};
    EndFrame();
    EXPECT_EQ(FramesSeen, 2u);
    EXPECT_EQ(RunProgramEnd(1), 1 + 7 + 2);
}

// ---------------------------------------------------------------- the journal

struct JournalTest : RunTest {
    TempDir dir;
    std::string path = dir / "r.rec";
    std::string part = dir / "r.rec.part";
    std::string notice, error;
};

TEST_F(JournalTest, EachLineIsInTheFileAsSoonAsItIsWrittenAndTheEndRenamesIt) {
    ASSERT_GE(RunJournalOpen(path, "head\n", notice, error), 0) << error;
    EXPECT_EQ(notice, "");
    EXPECT_EQ(ReadFileText(part), "head\n");
    Down(0x1E);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadFileText(part), "head\n1:+a\n");
    for (uint32_t f = 1; f <= RunJournalEvery; f++) EndFrame();
    EXPECT_EQ(ReadFileText(part), "head\n1:+a\nplayed 70\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(RunJournalFinish(0, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(ReadFileText(path), "head\n1:+a\nplayed 70\nframes 70\nend\n");
}

// A journal opened late (the window's kept game, at its first frame) holds
// the events taken before it too; both end alike.
TEST_F(JournalTest, AJournalOpenedLateHoldsWhatWasTakenBefore) {
    ASSERT_EQ(RunJournalOpen(path, "head\n", notice, error), 0) << error;
    Down(0x1E);
    EndFrame();
    ASSERT_EQ(RunJournalOpen(dir / "late.rec", "late\n", notice, error), 1) << error;
    Up(0x1E);
    EndFrame();
    ASSERT_TRUE(RunJournalFinish(1, error)) << error;
    ASSERT_TRUE(RunJournalFinish(0, error)) << error;
    EXPECT_EQ(ReadFileText(dir / "late.rec"), "late\n1:+a\n2:-a\nframes 2\nend\n");
    EXPECT_EQ(ReadFileText(path), "head\n1:+a\n2:-a\nframes 2\nend\n");
}

TEST_F(JournalTest, AGameEndedBeforeItsFirstFrameLeavesTheOldRecordingAsItWas) {
    WriteFile(path, "old\n");
    ASSERT_GE(RunJournalOpen(path, "head\n", notice, error), 0) << error;
    ASSERT_TRUE(RunJournalFinish(0, error)) << error;
    EXPECT_EQ(ReadFileText(path), "old\n");
    EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(JournalTest, TheUnfinishedGameOfAnEarlierRunIsMovedAsideAndSaidSo) {
    WriteFile(part, "first\n");
    WriteFile(part + ".1", "second\n");
    ASSERT_GE(RunJournalOpen(path, "head\n", notice, error), 0) << error;
    EXPECT_EQ(notice, part + " held the unfinished game of an earlier run; it is kept as " + part + ".2");
    EXPECT_EQ(ReadFileText(part + ".1"), "second\n");
    EXPECT_EQ(ReadFileText(part + ".2"), "first\n");
    EXPECT_EQ(ReadFileText(part), "head\n");
}

// A FIFO (or a device) is no file to replace: written in place, whole.
TEST_F(JournalTest, AFifoIsWrittenInPlace) {
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = ReadFileText(fifo); });
    ASSERT_GE(RunJournalOpen(fifo, "head\n", notice, error), 0) << error;
    EndFrame();
    ASSERT_TRUE(RunJournalFinish(0, error)) << error;
    reader.join();
    EXPECT_EQ(got, "head\nframes 1\nend\n");
    EXPECT_FALSE(std::filesystem::exists(fifo + ".part"));
    struct stat info;
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A link is followed as every other output follows it: the journal, and the
// unfinished game of an earlier run, are beside the file it names.
TEST_F(JournalTest, ALinkStaysALinkAndItsFileTakesTheRecording) {
    std::filesystem::create_directory(dir / "real");
    const std::string file = dir / "real/r.rec";
    WriteFile(file, "old\n");
    WriteFile(file + ".part", "killed\n");
    std::filesystem::create_symlink("real/r.rec", path);
    ASSERT_GE(RunJournalOpen(path, "head\n", notice, error), 0) << error;
    EXPECT_EQ(notice, file + ".part held the unfinished game of an earlier run; it is kept as " + file + ".part.1");
    EXPECT_EQ(ReadFileText(file + ".part.1"), "killed\n");
    EXPECT_EQ(ReadFileText(file + ".part"), "head\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(part)));
    EndFrame();
    ASSERT_TRUE(RunJournalFinish(0, error)) << error;
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path), "real/r.rec");
    EXPECT_EQ(ReadFileText(file), "head\nframes 1\nend\n");
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

// A link to nowhere creates the file it names, as OutputOpen does.
TEST_F(JournalTest, ALinkToNowhereCreatesTheFileItNames) {
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink("real/new.rec", path);
    ASSERT_GE(RunJournalOpen(path, "head\n", notice, error), 0) << error;
    EndFrame();
    ASSERT_TRUE(RunJournalFinish(0, error)) << error;
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFileText(dir / "real/new.rec"), "head\nframes 1\nend\n");
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "real")) made.push_back(entry.path().filename());
    EXPECT_EQ(made, std::vector<std::string>{"new.rec"});
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(part)));
}

TEST_F(JournalTest, AFolderThatCannotBeWrittenIsAClearError) {
    EXPECT_LT(RunJournalOpen(dir / "no/such/r.rec", "head\n", notice, error), 0);
    EXPECT_NE(error.find("no/such/r.rec.part"), std::string::npos) << error;
}

}  // namespace
