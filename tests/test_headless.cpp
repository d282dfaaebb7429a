// The headless runner's interface: options, key script, trace and pictures.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "host/pacing.h"
#include "tests/support/gifshown.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

struct HeadlessRun : testing::Test {
    TempDir dir;
    void SetUp() override { WriteTestData(dir.path); }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", dir.path});
        return RunHeadless(args);
    }
};

TEST_F(HeadlessRun, EscapeTapEndsTheGameAtTheEndOfItsFrame) {
    RunResult r = Run({"--frames", "5", "--keys", "3:esc", "--trace", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i].rfind("{\"frame\":" + std::to_string(i + 1) + ",", 0), 0u) << lines[i];
    EXPECT_EQ(r.err, "");
}

TEST_F(HeadlessRun, OnlyTheLastScanCodeCounts) {
    // Released in the same frame, the break code is what the test sees.
    struct Case {
        const char* keys;
        size_t frames;
    } cases[] = {
        {"3:+esc,3:-esc", 5}, {"3:+esc", 3},        {"2:+esc,2:space", 5},  // another key after Escape
        {"2:+esc,3:-esc", 2}, {"4:-esc,4:+esc", 4},                         // written order within a frame
    };
    for (const Case& c : cases) {
        RunResult r = Run({"--frames", "5", "--keys", c.keys, "--trace", "-"});
        EXPECT_EQ(r.exitCode, 0) << c.keys << r.err;
        EXPECT_EQ(SplitLines(r.out).size(), c.frames) << c.keys;
    }
}

TEST_F(HeadlessRun, TraceLineHasTheStateOfEveryParticle) {
    RunResult r = Run({"--frames", "2", "--trace", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    const std::string num = "-?[0-9][0-9.e+-]*";
    const std::string particle = "\\[" + num + "," + num + "," + num + "," + num + "," + num + ",[0-9]+,[01],[01]\\]";
    std::string particles = particle;
    for (int i = 1; i < 21; i++) particles += "," + particle;
    const std::regex line("\\{\"frame\":2,\"angle\":" + num + ",\"power\":" + num + ",\"swing\":[0-9]+,\"powerStep\":" +
                          num + ",\"angleLocked\":[01],\"powerLocked\":[01],\"p\":\\[" + particles + "\\]\\}");
    EXPECT_TRUE(std::regex_match(lines[1], line)) << lines[1];
    // The ball is stopped from the start, so the game aims.
    EXPECT_NE(lines[0].find("\"p\":[[0,0,0,0,0,0,1,0],"), std::string::npos) << lines[0];
}

TEST_F(HeadlessRun, TraceToAFileAndFramesLimit) {
    RunResult r = Run({"--frames", "7", "--trace", dir / "t.jsonl"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(SplitLines(ReadFileText(dir / "t.jsonl")).size(), 7u);
}

TEST_F(HeadlessRun, KeysFileTakesCommasAndLineEnds) {
    WriteFile(dir / "keys.txt", std::string("1:+a\n2:-a,\n\n 3:esc \r\n"));
    RunResult r = Run({"--frames", "9", "--keys-file", dir / "keys.txt", "--trace", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out).size(), 3u);
}

TEST_F(HeadlessRun, BadOptionsAreAOneLineUsageErrorWithCode2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "x"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--seed", "4294967296"},
        {"--seed", "1e3"},
        {"--keys", "0:esc"},
        {"--keys", "1:foo"},
        {"--keys", "esc"},
        {"--keys", "1:+"},
        {"--scale", "0"},
        {"--keys-file", "/nonexistent/keys"},
        {"--trace", "/nonexistent/dir/t", "--frames", "1"},
        {"--png", "/nonexistent/dir/x.png", "--frames", "1"},
        {"--gif", "/nonexistent/dir/x.gif", "--frames", "1"},
        {"--frames-dir", "/dev/null", "--frames", "1"},
        {"stray"},
    };
    for (const auto& args : cases) {
        RunResult r = Run(args);
        std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_FALSE(r.err.empty()) << shown;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << ": " << r.err;
        EXPECT_EQ(r.err.rfind("splash-headless: ", 0), 0u) << r.err;
        // The usage text only where the command's form is wrong, not a file.
        const bool aboutAFile = args[0] == "--keys-file" || (args.size() > 1 && args[1][0] == '/');
        EXPECT_EQ(r.err.find("usage:") == std::string::npos, aboutAFile) << r.err;
    }
}

// Nothing to end it: no frame count, no recording, no Escape or Ctrl+Break.
TEST_F(HeadlessRun, ARunThatNothingWouldEndIsRefusedWithTheUsage) {
    WriteFile(dir / "keys", "5:space\n9:space\n40:esc\n");
    const struct {
        std::vector<std::string> args;
        int code;  // 2: refused
    } cases[] = {
        {{}, 2},
        {{"--seed", "3", "--trace", dir / "t"}, 2},
        {{"--keys", "5:space,9:space"}, 2},
        {{"--keys", "5:+a,6:-esc"}, 2},
        {{"--keys", "4:esc"}, 0},
        {{"--keys", "4:+escape"}, 0},
        {{"--keys", "4:break"}, 255},
        {{"--keys-file", dir / "keys"}, 0},
        {{"--frames", "3"}, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << shown << r.err;
        if (c.code != 2) continue;
        EXPECT_NE(r.err.find("nothing would end the run"), std::string::npos) << shown << r.err;
        EXPECT_NE(r.err.find("(usage: "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "t")) << "a refused run left its trace";
    }
}

TEST_F(HeadlessRun, KeyNamesIgnoreCase) {
    for (const char* keys : {"2:ESC", "2:Esc", "1:+Space,2:eSc", "2:+esc", "1:Ctrl-Break"}) {
        RunResult r = Run({"--frames", "5", "--keys", keys, "--trace", "-"});
        const bool ctrlBreak = std::string(keys).find("Break") != std::string::npos;
        EXPECT_EQ(r.exitCode, ctrlBreak ? 255 : 0) << keys << r.err;
        EXPECT_EQ(SplitLines(r.out).size(), ctrlBreak ? 0u : 2u) << keys;  // Ctrl-Break stops in the first frame
    }
}

// ---------------------------------------------------------------- outputs

// A full disk: every output that cannot be written ends the run with one line
// and code 74. A short trace fails as it is flushed at the end, a long one
// while the game runs.
TEST_F(HeadlessRun, AnOutputToAFullDiskFailsWithOneLine) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const std::vector<std::vector<std::string>> cases = {
        {"--png", "/dev/full", "--frames", "10"},   {"--gif", "/dev/full", "--frames", "10"},
        {"--trace", "/dev/full", "--frames", "10"}, {"--trace", "/dev/full", "--frames", "3000"},
        {"--gif", "/dev/full", "--frames", "3000"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[3]);
        RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 74);
        EXPECT_EQ(r.err, "splash-headless: cannot write /dev/full: no space left on device\n");
        EXPECT_EQ(r.out, "");
        // The device is not a file of the run's: it is never removed.
        ASSERT_TRUE(fs::is_character_file("/dev/full"));
    }
}

TEST_F(HeadlessRun, APngThatCannotBeMadeIsRefusedBeforeTheFirstFrame) {
    RunResult r = Run({"--frames", "10", "--trace", "-", "--png", dir / "no/such/x.png"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");  // not one frame ran
    EXPECT_EQ(r.err,
              "splash-headless: cannot write " + dir / "no/such/x.png" + ": no such folder " + dir / "no/such\n");
}

TEST_F(HeadlessRun, AFrameThatCannotBeWrittenEndsTheRunThere) {
    fs::create_directories(dir / "frames/frame-000003.png");
    RunResult r = Run({"--frames", "10", "--frames-dir", dir / "frames", "--trace", "-"});
    EXPECT_EQ(r.exitCode, 74);
    EXPECT_EQ(r.err, "splash-headless: cannot write " + dir / "frames/frame-000003.png" + ": is a directory\n");
    EXPECT_EQ(SplitLines(r.out).size(), 3u);
    EXPECT_TRUE(fs::is_regular_file(dir / "frames/frame-000002.png"));
    EXPECT_FALSE(fs::exists(dir / "frames/frame-000004.png"));
}

TEST_F(HeadlessRun, OutputsAreMadeWithTheUsualPermissions) {
    fs::create_directory(dir / "f");
    const mode_t previous = umask(027);
    RunResult r = Run({"--frames", "3", "--trace", dir / "t.jsonl", "--png", dir / "p.png", "--gif", dir / "a.gif",
                       "--frames-dir", dir / "f"});
    umask(previous);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"t.jsonl", "p.png", "a.gif", "f/frame-000001.png"}) {
        const fs::perms perms = fs::status(dir / name).permissions();
        EXPECT_EQ(perms, fs::perms(0640)) << name << ": " << std::oct << int(perms);
    }
}

TEST_F(HeadlessRun, NoPngIsLeftWhenNoFrameWasShown) {
    fs::remove(dir / "kanal.scx");
    RunResult r = Run({"--frames", "10", "--png", dir / "shot.png"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

TEST_F(HeadlessRun, MissingDataFolderIsAUsageError) {
    RunResult r = RunHeadless({"--data", dir / "nope", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("nope"), std::string::npos) << r.err;
}

struct PngSize {
    png_uint_32 width, height;
};

PngSize ReadPngSize(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    PngSize size{image.width, image.height};
    png_image_free(&image);
    return size;
}

TEST_F(HeadlessRun, PngOfTheLastFrameGoesThroughTheColourTable) {
    RunResult r = Run({"--frames", "3", "--png", dir / "shot.png", "--scale", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str()));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 400u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // Top-left pixel: colour 0 of the test palette, (0, 0, 63) -> (0, 0, 255).
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 255);
}

TEST_F(HeadlessRun, FramesDirHoldsEveryFrame) {
    fs::create_directory(dir / "frames");
    RunResult r = Run({"--frames", "4", "--frames-dir", dir / "frames"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int f = 1; f <= 4; f++) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", f);
        EXPECT_EQ(ReadPngSize(dir / name).width, 320u) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "frames/frame-000005.png"));
}

std::vector<uint8_t> ReadPngRgb(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << path;
    return rgb;
}

// What a viewer shows of the GIF is every frame kept (1, 3, ...) whole, each
// from where the one before ended, and last the final frame shown, also when
// it is not one of those kept: the same pictures as --frames-dir and --png.
// No picture is shown for under 2 cs (browsers would stretch it to 10 cs): a
// final frame that short takes the place of the picture before it, and the
// whole lasts as long as the frames did. The pictures after the first hold
// only what changed, over the file's own colours.
TEST_F(HeadlessRun, GifShowsEveryKeptFrameWhole) {
    const struct {
        uint32_t frames;
        const char* scale;
    } cases[] = {
        {130, "1"},  // frame 130 ends 2 cs after 129: a picture of its own
        {140, "1"},  // frame 140 ends 1 cs after 139: it replaces 139's picture
        {141, "2"},  // the last frame is kept anyway; scaled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        fs::remove_all(dir / "f");
        fs::create_directory(dir / "f");
        RunResult r = Run({"--frames", std::to_string(c.frames), "--keys", "12:space,16:space", "--scale", c.scale,
                           "--gif", dir / "a.gif", "--png", dir / "last.png", "--frames-dir", dir / "f"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        GifShown shown;
        ASSERT_TRUE(ReadGifShown(dir / "a.gif", shown)) << shown.error;
        const int scale = std::atoi(c.scale);
        ASSERT_EQ(shown.width, 320 * scale);
        ASSERT_EQ(shown.height, 200 * scale);
        ASSERT_FALSE(shown.pictures.empty());
        const GifShownPicture& final = shown.pictures.back();
        EXPECT_EQ(final.until, FrameCentiseconds(c.frames + 1));
        EXPECT_TRUE(final.rgb == ReadPngRgb(dir / "last.png"));
        char name[32];
        std::snprintf(name, sizeof name, "f/frame-%06u.png", unsigned(c.frames));
        EXPECT_TRUE(final.rgb == ReadPngRgb(dir / name));
        for (uint32_t k = 1; k <= c.frames; k += 2) {
            const int at = GifPictureAt(shown, FrameCentiseconds(k - 1));
            ASSERT_GE(at, 0) << k;
            if (size_t(at) + 1 == shown.pictures.size()) break;  // the final frame's from here
            std::snprintf(name, sizeof name, "f/frame-%06u.png", unsigned(k));
            EXPECT_TRUE(shown.pictures[size_t(at)].rgb == ReadPngRgb(dir / name)) << name;
        }
        size_t small = 0;
        for (size_t i = 0; i < shown.pictures.size(); i++) {
            const GifShownPicture& p = shown.pictures[i];
            EXPECT_GE(p.until - p.from, 2) << i;
            EXPECT_FALSE(p.ownColours) << i;
            if (p.w * p.h * 4 < shown.width * shown.height) small++;
        }
        EXPECT_GT(small, shown.pictures.size() / 2);
    }
}

}  // namespace
