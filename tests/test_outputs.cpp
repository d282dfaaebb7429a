// Output files that never destroy an old one (files/outfile.h) and the GIF
// writer's pictures as a viewer decodes them (files/giffile.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "files/giffile.h"
#include "files/outfile.h"
#include "tests/support/gifshown.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

// The names in dir, sorted.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Write(OutputFile& out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out.file) == text.size();
}

TEST(OutputFiles, TheTargetIsTheOldFileUntilTheNewOneIsCommitted) {
    TempDir dir;
    WriteFile(dir / "t.txt", std::string("old"));
    std::string error;
    OutputFile out;
    ASSERT_TRUE(OutputOpen(out, dir / "t.txt", error)) << error;
    ASSERT_TRUE(Write(out, "new"));
    std::fflush(out.file);
    // Beside it, under a name that says whose it is.
    const std::string temporary = "t.txt." + std::to_string(getpid()) + ".tmp";
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"t.txt", temporary}));
    EXPECT_EQ(ReadFileText(dir / "t.txt"), "old");
    ASSERT_TRUE(OutputCommit(out, error)) << error;
    EXPECT_EQ(ReadFileText(dir / "t.txt"), "new");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"t.txt"});

    ASSERT_TRUE(OutputOpen(out, dir / "t.txt", error)) << error;
    ASSERT_TRUE(Write(out, "lost"));
    OutputDiscard(out);
    EXPECT_EQ(ReadFileText(dir / "t.txt"), "new");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"t.txt"});
}

// A temporary of a name the writer gives, as a journal's NAME.part.
TEST(OutputFiles, ATemporaryOfItsOwnNameIsPutInPlaceTheSameWay) {
    TempDir dir;
    WriteFile(dir / "g.rec", std::string("old"));
    std::string error;
    OutputFile out;
    ASSERT_TRUE(OutputOpenAs(out, dir / "g.rec", dir / "g.rec.part", error)) << error;
    ASSERT_TRUE(Write(out, "new"));
    std::fflush(out.file);
    EXPECT_EQ(ReadFileText(dir / "g.rec.part"), "new");
    ASSERT_TRUE(OutputCommit(out, error)) << error;
    EXPECT_EQ(ReadFileText(dir / "g.rec"), "new");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"g.rec"});
    ASSERT_TRUE(OutputOpenAs(out, dir / "g.rec", dir / "g.rec.part", error)) << error;
    OutputDiscard(out);
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"g.rec"});
}

TEST(OutputFiles, TwoOutputsOfOneTargetTakeTwoTemporaries) {
    TempDir dir;
    std::string error;
    OutputFile a, b;
    ASSERT_TRUE(OutputOpen(a, dir / "x", error)) << error;
    ASSERT_TRUE(OutputOpen(b, dir / "x", error)) << error;
    EXPECT_NE(a.temporary, b.temporary);
    EXPECT_EQ(b.temporary, dir / "x." + std::to_string(getpid()) + "-2.tmp");
    // Neither is ever the recording journal's NAME.part.
    EXPECT_NE(a.temporary, dir / "x.part");
    OutputDiscard(a);
    OutputDiscard(b);
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(OutputFiles, AReplacedFileKeepsItsPermissions) {
    TempDir dir;
    WriteFile(dir / "shared", std::string("old"));
    chmod((dir / "shared").c_str(), 0604);
    std::string error;
    ASSERT_TRUE(WriteBytes(dir / "shared", {'n'}, error)) << error;
    EXPECT_EQ(fs::status(dir / "shared").permissions(), fs::perms(0604));
}

// Root writes a read-only file anyway: then the check runs as nobody.
TEST(OutputFiles, AWriteProtectedFileIsNotReplaced) {
    TempDir dir;
    chmod(dir.path.c_str(), 0777);
    WriteFile(dir / "shared", std::string("n"));
    chmod((dir / "shared").c_str(), 0444);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        std::string error;
        OutputFile out;
        const bool refused = !OutputOpen(out, dir / "shared", error) &&
                             error == "cannot write " + dir / "shared" + ": permission denied";
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "root, and cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileText(dir / "shared"), "n");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"shared"});
}

// A link stays a link: the file it names is replaced.
TEST(OutputFiles, ALinkIsFollowedToItsFile) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteFile(dir / "real/t", std::string("old"));
    fs::create_symlink(dir / "real/t", dir / "link");
    std::string error;
    ASSERT_TRUE(WriteBytes(dir / "link", {'n', 'e', 'w'}, error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFileText(dir / "real/t"), "new");
    EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"t"});
}

// Standard output, a device and a FIFO are written in place, and what failed
// there is told.
TEST(OutputFiles, SpecialFilesAreWrittenInPlace) {
    TempDir dir;
    std::string error;
    OutputFile out;
    ASSERT_TRUE(OutputOpen(out, "/dev/null", error)) << error;
    EXPECT_TRUE(OutputInPlace(out));
    ASSERT_TRUE(Write(out, "x"));
    EXPECT_TRUE(OutputCommit(out, error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_TRUE(OutputOpen(out, "-", error)) << error;
    EXPECT_EQ(out.file, stdout);
    OutputDiscard(out);

    if (fs::is_character_file("/dev/full")) {
        EXPECT_FALSE(WriteBytes("/dev/full", std::vector<uint8_t>(100000, 1), error));
        EXPECT_EQ(error, "cannot write /dev/full: no space left on device");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }

    // /dev/stdout into a file the shell opened: that file, written in place.
    WriteFile(dir / "shell.txt", std::string(""));
    struct stat before;
    ASSERT_EQ(stat((dir / "shell.txt").c_str(), &before), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        if (!std::freopen((dir / "shell.txt").c_str(), "ab", stdout)) _exit(3);
        std::string e;
        _exit(WriteBytes("/dev/stdout", {'o', 'k'}, e) ? 0 : 1);
    }
    int written = 0;
    waitpid(writer, &written, 0);
    EXPECT_TRUE(WIFEXITED(written) && WEXITSTATUS(written) == 0);
    struct stat after;
    ASSERT_EQ(stat((dir / "shell.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFileText(dir / "shell.txt"), "ok");
    fs::remove(dir / "shell.txt");

    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        FILE* in = std::fopen((dir / "fifo").c_str(), "rb");
        char text[8] = {};
        const size_t n = in ? std::fread(text, 1, sizeof text, in) : 0;
        _exit(n == 3 && std::memcmp(text, "abc", 3) == 0 ? 0 : 1);
    }
    ASSERT_TRUE(WriteBytes(dir / "fifo", {'a', 'b', 'c'}, error)) << error;
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"fifo"});
}

// A process that exits without committing leaves the old file and no
// temporary; one that is killed leaves the old file and its temporary.
TEST(OutputFiles, AnUnfinishedOutputNeverReplacesTheOldFile) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "exits");
        TempDir dir;
        WriteFile(dir / "t", std::string("old"));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            std::string error;
            OutputFile out;
            if (!OutputOpen(out, dir / "t", error) || !Write(out, "half")) _exit(3);
            std::fflush(out.file);
            if (write(ready[1], "r", 1) != 1) _exit(3);
            if (killed) pause();
            std::exit(2);  // as a refused or failed run ends
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        if (killed) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(ReadFileText(dir / "t"), "old");
        const std::string temporary = "t." + std::to_string(child) + ".tmp";
        if (killed) {
            EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"t", temporary}));
            EXPECT_EQ(ReadFileText(dir / temporary), "half");
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 2);
            EXPECT_EQ(Names(dir.path), std::vector<std::string>{"t"});
        }
    }
}

TEST(OutputFiles, AFolderThatTakesNoFileIsToldAtTheOpen) {
    TempDir dir;
    std::string error;
    OutputFile out;
    EXPECT_FALSE(OutputOpen(out, dir / "none/t", error));
    EXPECT_EQ(error, "cannot write " + dir / "none/t" + ": no such file or directory");
    fs::create_directory(dir / "d");
    EXPECT_FALSE(OutputOpen(out, dir / "d", error));
    EXPECT_EQ(error, "cannot write " + dir / "d" + ": is a directory");
}

// ---------------------------------------------------------------- GIF

std::vector<uint8_t> Grey(int v) {
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 256; i++) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = uint8_t((i + v) & 255);
    return rgb;
}

// The picture's pixels as a viewer shows them through rgb.
std::vector<uint8_t> AsRgb(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    for (uint8_t p : pixels) out.insert(out.end(), &rgb[p * 3], &rgb[p * 3] + 3);
    return out;
}

// Pictures of every kind decode to what was given, row by row: noise, runs,
// one pixel, a width that is no multiple of anything.
TEST(GifFiles, EveryPictureDecodesToItsPixels) {
    TempDir dir;
    std::mt19937 random(7);
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {320, 200}, {640, 480}, {7, 3}};
    for (const auto& [w, h] : sizes)
        for (const int kind : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " kind " + std::to_string(kind));
            std::vector<uint8_t> pixels(size_t(w) * size_t(h));
            for (size_t i = 0; i < pixels.size(); i++)
                pixels[i] = kind == 0 ? uint8_t(random()) : kind == 1 ? uint8_t(i / 97 % 5) : uint8_t(i % 256);
            std::string error;
            GifOutput gif;
            ASSERT_TRUE(GifCreate(gif, dir / "a.gif", w, h, error)) << error;
            ASSERT_TRUE(GifAddPicture(gif, pixels.data(), Grey(0).data(), 5, error)) << error;
            ASSERT_TRUE(GifFinish(gif, error)) << error;
            GifShown shown;
            ASSERT_TRUE(ReadGifShown(dir / "a.gif", shown)) << shown.error;
            ASSERT_EQ(shown.pictures.size(), 1u);
            EXPECT_TRUE(shown.pictures[0].rgb == AsRgb(pixels, Grey(0)));
            EXPECT_EQ(shown.pictures[0].until, 5);
        }
}

// After the first picture only the rectangle that changed is written; the
// same picture again lengthens the one before; other colours bring their
// own table and the whole picture.
TEST(GifFiles, PicturesHoldOnlyWhatChanged) {
    TempDir dir;
    const int w = 40, h = 30;
    std::vector<uint8_t> a(w * h, 1), b = a, d = a;
    b[5 * w + 7] = 9;
    b[12 * w + 20] = 9;
    std::string error;
    GifOutput gif;
    ASSERT_TRUE(GifCreate(gif, dir / "a.gif", w, h, error)) << error;
    ASSERT_TRUE(GifAddPicture(gif, a.data(), Grey(0).data(), 3, error));
    ASSERT_TRUE(GifAddPicture(gif, b.data(), Grey(0).data(), 6, error));
    ASSERT_TRUE(GifAddPicture(gif, b.data(), Grey(0).data(), 9, error));  // the same again
    ASSERT_TRUE(GifAddPicture(gif, d.data(), Grey(50).data(), 12, error));
    ASSERT_TRUE(GifAddPicture(gif, a.data(), Grey(50).data(), 14, error));  // d's pixels again
    ASSERT_TRUE(GifAddPicture(gif, b.data(), Grey(50).data(), 16, error));
    // Too short to be shown: it takes the place of b, and is what is shown already.
    ASSERT_TRUE(GifAddPicture(gif, d.data(), Grey(50).data(), 17, error));
    ASSERT_TRUE(GifFinish(gif, error)) << error;
    GifShown shown;
    ASSERT_TRUE(ReadGifShown(dir / "a.gif", shown)) << shown.error;
    ASSERT_EQ(shown.pictures.size(), 4u);
    const GifShownPicture& first = shown.pictures[0];
    EXPECT_EQ(std::vector<int>({first.x, first.y, first.w, first.h, int(first.from), int(first.until)}),
              std::vector<int>({0, 0, w, h, 0, 3}));
    const GifShownPicture& change = shown.pictures[1];
    EXPECT_EQ(std::vector<int>({change.x, change.y, change.w, change.h, int(change.from), int(change.until)}),
              std::vector<int>({7, 5, 14, 8, 3, 9}));
    EXPECT_FALSE(change.ownColours);
    EXPECT_TRUE(change.rgb == AsRgb(b, Grey(0)));
    const GifShownPicture& recoloured = shown.pictures[2];
    EXPECT_EQ(std::vector<int>({recoloured.x, recoloured.y, recoloured.w, recoloured.h}),
              std::vector<int>({0, 0, w, h}));
    EXPECT_TRUE(recoloured.ownColours);
    EXPECT_TRUE(recoloured.rgb == AsRgb(d, Grey(50)));
    EXPECT_EQ(recoloured.until, 14);
    // Nothing changed, and still a picture of its own for its time.
    EXPECT_EQ(shown.pictures[3].w * shown.pictures[3].h, 1);
    EXPECT_EQ(shown.pictures[3].until, 17);
    EXPECT_TRUE(shown.pictures[3].rgb == AsRgb(a, Grey(50)));
}

// A picture that stays longer than one delay can say (655.35 s) goes on as
// pictures of its own.
TEST(GifFiles, ALongStillPictureKeepsItsTime) {
    TempDir dir;
    std::vector<uint8_t> a(4 * 4, 3);
    std::string error;
    GifOutput gif;
    ASSERT_TRUE(GifCreate(gif, dir / "a.gif", 4, 4, error)) << error;
    for (int64_t t = 2; t <= 100000; t += 2) ASSERT_TRUE(GifAddPicture(gif, a.data(), Grey(0).data(), t, error));
    ASSERT_TRUE(GifFinish(gif, error)) << error;
    GifShown shown;
    ASSERT_TRUE(ReadGifShown(dir / "a.gif", shown)) << shown.error;
    ASSERT_EQ(shown.pictures.size(), 2u);
    EXPECT_EQ(shown.pictures.back().until, 100000);
    for (const GifShownPicture& p : shown.pictures) EXPECT_TRUE(p.rgb == AsRgb(a, Grey(0)));
}

// A GIF that is never finished leaves the old file, and so does one of no
// pictures, which no reader would take.
TEST(GifFiles, AnAbandonedGifLeavesTheOldFile) {
    TempDir dir;
    WriteFile(dir / "a.gif", std::string("old"));
    std::vector<uint8_t> a(8 * 8, 1);
    std::string error;
    GifOutput gif;
    ASSERT_TRUE(GifCreate(gif, dir / "a.gif", 8, 8, error)) << error;
    ASSERT_TRUE(GifAddPicture(gif, a.data(), Grey(0).data(), 3, error));
    ASSERT_TRUE(GifAddPicture(gif, a.data(), Grey(1).data(), 6, error));
    GifAbandon(gif);
    EXPECT_EQ(ReadFileText(dir / "a.gif"), "old");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"a.gif"});
    ASSERT_TRUE(GifCreate(gif, dir / "a.gif", 8, 8, error)) << error;
    EXPECT_FALSE(GifFinish(gif, error));
    EXPECT_EQ(error, "cannot write " + dir / "a.gif" + ": no picture was shown");
    EXPECT_EQ(ReadFileText(dir / "a.gif"), "old");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"a.gif"});

    // Written in place (standard output into a file), an abandoned GIF ends
    // where its last picture ended: no trailer says that it is whole.
    WriteFile(dir / "shell.gif", std::string(""));
    const pid_t writer = fork();
    if (writer == 0) {
        if (!std::freopen((dir / "shell.gif").c_str(), "ab", stdout)) _exit(3);
        std::string e;
        GifOutput g;
        if (!GifCreate(g, "/dev/stdout", 8, 8, e) || !GifAddPicture(g, a.data(), Grey(0).data(), 3, e) ||
            !GifAddPicture(g, a.data(), Grey(1).data(), 6, e))
            _exit(1);
        GifAbandon(g);
        _exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string written = ReadFileText(dir / "shell.gif");
    ASSERT_GT(written.size(), 800u);  // the screen and the first picture
    EXPECT_NE(written.back(), ';');
}

}  // namespace
