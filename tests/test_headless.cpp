// The headless runner's interface: options, key script, trace and pictures.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <regex>

#include "tests/support/run.h"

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
        {"--trace", "/nonexistent/dir/t"},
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
    }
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
    RunResult r = Run({"--frames", "4", "--frames-dir", dir / "frames"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int f = 1; f <= 4; f++) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", f);
        EXPECT_EQ(ReadPngSize(dir / name).width, 320u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "frames/frame-000005.png"));
}

TEST_F(HeadlessRun, GifKeepsEverySecondFrameAtTheGamesSpeed) {
    RunResult r = Run({"--frames", "141", "--gif", dir / "a.gif"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir / "a.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->ImageCount, 71);
    int total = 0;
    for (int i = 0; i < gif->ImageCount; i++) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_TRUE(gcb.DelayTime == 2 || gcb.DelayTime == 3) << i << ": " << gcb.DelayTime;
        total += gcb.DelayTime;
    }
    // 142 frames at 70.086 a second last 2.026 s.
    EXPECT_NEAR(total, 203, 1);
    DGifCloseFile(gif, &error);
}

}  // namespace
