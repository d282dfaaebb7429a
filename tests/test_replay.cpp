// Recordings: the text round trip, what a bad one says, the data files'
// hashes, and a recording played without a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "files/sha256.h"
#include "programs/replay.h"
#include "tests/support/run.h"

namespace {

// Checks SHA-256 hashing, the text form of recordings, the data file hashes and the headless
// program that plays and writes recordings. The early tests work on strings in memory: a record is
// formatted and parsed back, or hand-written text is parsed and the error message compared. The
// later ones run the headless program and compare its trace output, so two runs count as the same
// game only when their traces are equal. The data file hashes are taken in the current directory,
// so those tests change into the folder and back before going on.
std::string Hash(const std::string& text) {
    Sha256 h;
    Sha256Start(h);
    Sha256Add(h, text.data(), text.size());
    return Sha256Hex(h);
}

// FIPS 180-4's examples, and lengths around the block's padding.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1000000 is 15625 whole blocks of 64 bytes, so the padding here falls in a block of its own.
    EXPECT_EQ(Hash(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // 55 bytes, the 0x80 marker and the 8-byte length make exactly 64, the most that pads within
    // one block. One byte more, as on the next line, needs a second block.
    EXPECT_EQ(Hash(std::string(55, 'a')), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(Hash(std::string(56, 'a')), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    // Added in pieces: the same digest.
    Sha256 h;
    Sha256Start(h);
    const std::string text(200, 'x');
    // 200 bytes go in as 28 pieces of 7 and a last one of 4, which the min keeps inside the text.
    // 64 is no multiple of 7, so pieces straddle the block's edge: the tenth covers bytes 63 to
    // 69, one in the first block and six in the second.
    for (size_t i = 0; i < text.size(); i += 7) Sha256Add(h, text.data() + i, std::min<size_t>(7, text.size() - i));
    EXPECT_EQ(Sha256Hex(h), Hash(text));
}

GameRecord Sample() {
    GameRecord r{};
    // The largest seed that is read; 4294967296 is refused as a bad seed in a later test.
    r.seed = 4294967295u;
    // In the order zeiger.scx, kanal.scx, gfx2.pal. The word "missing" stands where a hash would
    // when a file was not found, and has to survive the round trip too.
    r.data = {std::string(64, 'a'), "missing", std::string(64, '0')};
    r.frames = 812;
    std::string error;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a record cannot do. The script mixes plain presses, releases, a press with its character
    // code and a doubled press, so each form goes through the text.
    EXPECT_TRUE(ParseKeyScript("12:+space,13:-space,13:+lshift,14:+a=65,14:+a=65,20:-a,21:+ctrl-break", r.keys, error));
    return r;
}

TEST(Recording, FormatParsesBackToTheSame) {
    const GameRecord r = Sample();
    const std::string text = FormatRecording(r);
    GameRecord back{};
    std::string error;
    ASSERT_TRUE(ParseRecording(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.data, r.data);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.keys, r.keys);
    // Formatting the parsed record again must give the same text to the byte, which also catches a
    // difference the field comparisons above would not see.
    EXPECT_EQ(FormatRecording(back), text);
    EXPECT_NE(text.find("\n14:+a=65\n14:+a=65\n"), std::string::npos) << text;  // a repeat is a press again
}

TEST(Recording, ReadsWhatPeopleWrite) {
    GameRecord r{};
    std::string error;
    const std::string a = std::string(64, 'a'), b = std::string(64, 'b'), c = std::string(64, 'c');
    // Comments, blank lines, CRLF, indents, an upper-case key name and data lines in another order
    // are all accepted, even a comment before the heading and one after the closing line.
    ASSERT_TRUE(ParseRecording("# my game\r\nsplash-recording 1\r\n\r\n  seed 7 \r\ndata gfx2.pal " + c +
                                   "\ndata zeiger.scx " + a + "\ndata kanal.scx " + b +
                                   "\nframes 9\n3:SPACE\r\n end \n# done\n",
                               r, error))
        << error;
    EXPECT_EQ(r.seed, 7u);
    // The hashes are filed by name and not by position: gfx2.pal came first in the text but is the
    // last entry.
    EXPECT_EQ(r.data, (DataHashes{a, b, c}));
    EXPECT_EQ(r.frames, 9u);
    EXPECT_EQ(r.keys.size(), 2u);  // a tap
}

TEST(Recording, BadOnesSayWhatIsWrong) {
    const std::string h = std::string(64, 'a'), g = std::string(64, 'b');
    const std::string head =
        "splash-recording 1\nseed 1\ndata zeiger.scx " + h + "\ndata kanal.scx " + h + "\ndata gfx2.pal " + h + "\n";
    const std::string framed = head + "frames 20\n";  // events from line 7
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "not a Splash recording (it is empty)"},
        {"splash-recording 2\n", "line 1: not a Splash recording"},
        {"{\"frame\":1}\n", "line 1: not a Splash recording"},
        {"splash-recording 1\ndata zeiger.scx " + h + "\n", "the recording has no seed line"},
        {"splash-recording 1\nseed 1\n", "the recording has no hash of zeiger.scx"},
        {"splash-recording 1\nseed -1\n", "line 2: bad seed '-1'"},
        {"splash-recording 1\nseed 4294967296\n", "line 2: bad seed"},
        {"splash-recording 1\ndata other.pal " + h + "\n", "line 2: bad data line"},
        {"splash-recording 1\ndata gfx2.pal ABC\n", "line 2: bad data line"},
        {head + "frames 0\n", "line 6: bad frame count '0' (want 1 to 6055430, a day of play)"},
        {head + "frames 6055431\n", "line 6: bad frame count '6055431'"},
        {head + "5:+a\nend\n", "the recording has no frames line"},
        {framed + "5:+a\n4:-a\n",
         "line 8: the event 4:-a comes after an event of frame 5: key events are in frame order"},
        {framed + "15:+space,10:+a\n", "line 7: the event 10:+a comes after an event of frame 15"},  // one line too
        {framed + "5:+a\nend\n" + std::string("\0junk\n", 6), "line 9: '\\0junk' after the closing line 'end'"},
        {"\xFF\xFEs\0p\0", "the recording is UTF-16 text: save it as UTF-8"},
        {framed + "5:+nokey\n", "line 7: unknown key 'nokey'"},
        // Each of seed, frames and data once: a wrong hash followed by the right one is no way round.
        {"splash-recording 1\nseed 1\nseed 2\n", "line 3: a second seed line"},
        {framed + "frames 20\nend\n", "line 7: a second frames line"},
        {"splash-recording 1\ndata gfx2.pal " + g + "\ndata gfx2.pal " + h + "\n",
         "line 3: a second data line for gfx2.pal"},
        // Inside the frame count, however it is written; and not cut off.
        {framed + "20:+a\n21:-a\nend\n",
         "line 8: the event 21:-a lies past the recording's 20 frames; --force plays it without"},
        {framed + "20:a\nend\n", "line 7: the event 21:-a lies past the recording's 20 frames"},
        {head + "25:+a\nframes 20\nend\n", "line 7: the event 25:+a lies past the recording's 20 frames"},
        {framed + "5:+a\n", "the recording ends without its closing line 'end': it was cut off; --force plays"},
        {framed + "end\n6:-a\n", "line 8: '6:-a' after the closing line 'end'"},
        // Outside bytes come back escaped and cut.
        {"splash-recording 1\nseed 1\x1b[2J\x07\n", "line 2: bad seed '1\\x1b[2J\\x07'"},
        {framed + std::string("5:+a\0b\n", 7), "line 7: unknown key 'a\\0b'"},
        {"splash-recording 1\nseed " + std::string(900, '7') + "\n",
         "line 2: bad seed '" + std::string(200, '7') + "...' (900 bytes)"},
    };
    for (const auto& c : cases) {
        GameRecord r{};
        std::string error;
        EXPECT_FALSE(ParseRecording(c.text, r, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

// --force plays a recording that was cut off, and one whose events go past
// its frame count, without those events; the rest it still refuses.
TEST(Recording, ForcePlaysWhatWasCutOrGoesPastTheEnd) {
    const std::string h = std::string(64, 'a');
    const std::string framed = "splash-recording 1\nseed 1\ndata zeiger.scx " + h + "\ndata kanal.scx " + h +
                               "\ndata gfx2.pal " + h + "\nframes 20\n";
    GameRecord r{};
    std::string error;
    // The last argument is --force. The frame count itself is still inside: 20:-a stays, while
    // 21:+b and 30:-b are dropped.
    ASSERT_TRUE(ParseRecording(framed + "5:+a\n20:-a\n21:+b\n30:-b\nend\n", r, error, true)) << error;
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys.back().frame, 20u);
    // The same record is used again, still holding two keys; a count of one shows that parsing
    // replaces them and does not add to them.
    ASSERT_TRUE(ParseRecording(framed + "5:+a\n", r, error, true)) << error;
    EXPECT_EQ(r.keys.size(), 1u);
    // Here 25:+b is read before the count is known, and must still be dropped once the frames line
    // says 20.
    ASSERT_TRUE(ParseRecording(framed.substr(0, framed.find("frames")) + "5:+a\n25:+b\nframes 20\n", r, error, true))
        << error;
    EXPECT_EQ(r.keys.size(), 1u);
    // Force does not excuse events out of order, a second frames line or, last, no frames line at
    // all, which would leave the length of the game unknown.
    EXPECT_FALSE(ParseRecording(framed + "5:+a\n4:-a\nend\n", r, error, true));
    EXPECT_FALSE(ParseRecording(framed + "frames 20\nend\n", r, error, true));
    EXPECT_FALSE(ParseRecording(framed.substr(0, framed.find("frames")) + "end\n", r, error, true));
}

TEST(Recording, DataFilesAreHashedAndCompared) {
    TempDir dir;
    WriteFile(dir.path + "/ZEIGER.SCX", "abc");  // found without regard to case, as the game does
    WriteFile(dir.path + "/kanal.scx", "");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    const DataHashes here = DataFileHashes();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(here[0], Hash("abc"));
    EXPECT_EQ(here[1], Hash(""));
    EXPECT_EQ(here[2], "missing");

    std::string error;
    EXPECT_TRUE(SameDataFiles(here, here, error));
    DataHashes other = here;
    other[1] = Hash("x");
    other[2] = Hash("y");
    EXPECT_FALSE(SameDataFiles(other, here, error, nullptr, "/my data"));
    EXPECT_EQ(error, "the data files in /my data are not the recording's: kanal.scx differs, gfx2.pal is missing here");
    other[2] = here[2];
    EXPECT_FALSE(SameDataFiles(other, here, error));
    EXPECT_EQ(error, "the data files are not the recording's: kanal.scx differs");
    // "missing" matches only a missing file, and a file without a hash nothing.
    other = here;
    other[0] = "missing";
    DataHashes unhashed = here;
    unhashed[1] = "";
    EXPECT_FALSE(SameDataFiles(other, unhashed, error));
    EXPECT_EQ(error,
              "the data files are not the recording's: zeiger.scx was missing in the recorded game, kanal.scx "
              "cannot be hashed");
    EXPECT_FALSE(SameDataFiles(unhashed, unhashed, error));
}

// A recording plays the game its keys and seed say, without a window: the
// same trace as the key script it was made of; other data files stop it.
TEST(Recording, HeadlessReplayPlaysTheRecordedGame) {
    TempDir dir;
    const std::string data = SourcePath("data");
    const RunResult scripted = RunHeadless({"--data", data, "--seed", "99", "--frames", "300", "--keys",
                                            "12:space,16:+lshift,17:+space=32,18:-space,30:-lshift", "--trace", "-"});
    ASSERT_EQ(scripted.exitCode, 0) << scripted.err;

    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(data.c_str()), 0);
    GameRecord r{};
    r.seed = 99;
    r.data = DataFileHashes();
    ASSERT_EQ(chdir(cwd), 0);
    r.frames = 300;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("12:+space,13:-space,16:+lshift,17:+space,18:-space,30:-lshift", r.keys, error));
    WriteFile(dir / "game.rec", FormatRecording(r));
    const RunResult replayed = RunHeadless({"--data", data, "--replay", dir / "game.rec", "--trace", "-"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, scripted.out);
    EXPECT_NE(replayed.out.find("\"frame\":300,"), std::string::npos);  // the recorded length

    r.data[2] = Hash("another palette");
    WriteFile(dir / "other.rec", FormatRecording(r));
    const RunResult refused = RunHeadless({"--data", data, "--replay", dir / "other.rec", "--trace", "-"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "splash-headless: " + dir / "other.rec" + ": the data files in " + data +
                               " are not the recording's: gfx2.pal differs; --force plays it anyway\n");
    const RunResult forced = RunHeadless({"--data", data, "--replay", dir / "other.rec", "--force", "--trace", "-"});
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_EQ(forced.out, scripted.out);

    // No more than the recorded frames, whatever --frames says; a recording cut
    // off is refused, and played as far as it goes with --force.
    const RunResult longer =
        RunHeadless({"--data", data, "--replay", dir / "game.rec", "--frames", "400", "--trace", "-"});
    ASSERT_EQ(longer.exitCode, 0) << longer.err;
    EXPECT_EQ(longer.out, scripted.out);
    const std::string whole = ReadFileText(dir / "game.rec");
    ASSERT_EQ(whole.substr(whole.size() - 4), "end\n");
    WriteFile(dir / "cut.rec", whole.substr(0, whole.size() - 4));
    const RunResult cut = RunHeadless({"--data", data, "--replay", dir / "cut.rec", "--trace", "-"});
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_EQ(cut.err, "splash-headless: " + (dir / "cut.rec") +
                           ": the recording ends without its closing line 'end': it was cut off; --force plays what "
                           "there is\n");
    const RunResult cutForced = RunHeadless({"--data", data, "--replay", dir / "cut.rec", "--force", "--trace", "-"});
    EXPECT_EQ(cutForced.exitCode, 0) << cutForced.err;
    EXPECT_EQ(cutForced.out, scripted.out);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--replay", dir / "none.rec"},
                                               {"--replay", dir / "game.rec", "--seed", "1"},
                                               {"--replay", dir / "game.rec", "--keys", "1:a"}}) {
        const RunResult r2 = RunHeadless(bad);
        EXPECT_EQ(r2.exitCode, 2) << bad[1];
    }
}

// Every cut of a recording made as a journal, with --force: refused with a
// message, or played as far as its last whole line, never with an event of a
// cut line (30:+space cut to 30:+s would be another key).
TEST(Recording, ForcePlaysEveryCutAsFarAsItsLastWholeLine) {
    TempDir dir;
    const RunResult played =
        RunHeadless({"--data", SourcePath("data"), "--seed", "3", "--frames", "150", "--keys",
                     "20:space,44:space,60:+lshift,61:+a=65,62:-a,63:-lshift,140:space", "--record", dir / "r.rec"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string text = ReadFileText(dir / "r.rec");
    GameRecord whole{};
    std::string error;
    ASSERT_TRUE(ParseRecording(text, whole, error)) << error;
    ASSERT_NE(text.find("\nplayed 140\n"), std::string::npos) << text;
    int refused = 0, playedCuts = 0;
    for (size_t n = 0; n < text.size(); n++) {
        SCOPED_TRACE("cut at byte " + std::to_string(n));
        const std::string cut = text.substr(0, n);
        // What its whole lines say: the events, and the frames they reach.
        const std::string lines = cut.substr(0, cut.rfind('\n') + 1);
        KeyEvents events;
        uint32_t frames = 0;
        for (size_t at = 0; at < lines.size();) {
            const size_t end = lines.find('\n', at);
            const std::string line = lines.substr(at, end - at);
            at = end + 1;
            if (line.rfind("played ", 0) == 0 || line.rfind("frames ", 0) == 0) {
                frames = std::max(frames, uint32_t(std::stoul(line.substr(7))));
            } else if (!line.empty() && line[0] >= '1' && line[0] <= '9') {
                ASSERT_TRUE(ParseKeyScript(line, events, error)) << line;
            }
        }
        if (!events.empty()) frames = std::max(frames, events.back().frame);
        GameRecord r{};
        WriteFile(dir / "cut.rec", cut);
        const bool fromFile = ReadRecordingFile(dir / "cut.rec", r, error, true);
        GameRecord t{};
        std::string textError;
        ASSERT_EQ(ParseRecording(cut, t, textError, true), fromFile) << textError << " / " << error;
        // Playable when the whole lines hold the header (data gfx2.pal last)
        // and reach a frame; refused with a message otherwise.
        const bool playable = lines.find("\ndata gfx2.pal ") != std::string::npos && frames > 0;
        ASSERT_EQ(fromFile, playable) << error;
        if (!fromFile) {
            EXPECT_FALSE(error.empty());
            refused++;
            continue;
        }
        playedCuts++;
        EXPECT_EQ(r.keys, events);
        EXPECT_EQ(r.frames, frames);
        EXPECT_TRUE(r.cut);
        EXPECT_EQ(t.keys, r.keys);
        EXPECT_EQ(t.frames, r.frames);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(playedCuts, 0);
}

// --record writes the game it played as a recording: its seed (the clock's
// when none is given), the data files' hashes, the frames it ran and the keys
// the game took, none of those written for later frames. Replayed, it is the
// same game; an output that cannot be made stops the run before it starts.
TEST(Recording, HeadlessRecordsTheGameItPlays) {
    TempDir dir;
    const std::string data = SourcePath("data");
    // No --seed, so the run picks its own and only the recording can tell which. The press at 400
    // lies past the 250 frames and must not be written.
    const RunResult played = RunHeadless({"--data", data, "--frames", "250", "--keys", "20:space,24:space,400:space",
                                          "--record", dir / "game.rec", "--trace", "-"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    GameRecord r{};
    std::string error;
    ASSERT_TRUE(ParseRecording(ReadFileText(dir / "game.rec"), r, error)) << error;
    EXPECT_EQ(r.frames, 250u);
    KeyEvents taken;
    ASSERT_TRUE(ParseKeyScript("20:space,24:space", taken, error));
    // Four events: the press and release of each of the first two taps.
    EXPECT_EQ(r.keys, taken);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(data.c_str()), 0);
    const DataHashes here = DataFileHashes();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(r.data, here);

    const RunResult replayed = RunHeadless({"--data", data, "--replay", dir / "game.rec", "--trace", "-"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);
    // Plays the recorded seed through the ordinary options, without the replay code, so a seed
    // written wrongly cannot be hidden by the same mistake in reading it.
    const RunResult seeded = RunHeadless({"--data", data, "--seed", std::to_string(r.seed), "--frames", "250", "--keys",
                                          "20:space,24:space", "--trace", "-"});
    EXPECT_EQ(seeded.out, played.out);

    // The folder no/such was not made, so the recording cannot be created; the error has to name
    // the path.
    const RunResult refused = RunHeadless({"--data", data, "--frames", "5", "--record", dir / "no/such/x.rec"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("no/such/x.rec"), std::string::npos) << refused.err;
}

}  // namespace
