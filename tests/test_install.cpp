// Where the data files come from when no folder is named: the current folder
// first, then the installed ones, and a moved install finds its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "programs/install.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

// Runs in folder `here` and comes back, whatever the test's outcome.
struct InFolder {
    std::string previous;
    explicit InFolder(const std::string& here) : previous(fs::current_path().string()) { fs::current_path(here); }
    ~InFolder() { fs::current_path(previous); }
};

TEST(DataFolder, CurrentFolderFirstThenTheFirstInstalledOneWithAllThreeFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> here, first, second;  // the files each folder holds
        int chosen;                                    // 0 here, 1 first, 2 second
    } cases[] = {
        {"all here", {"zeiger.scx", "kanal.scx", "gfx2.pal"}, {"zeiger.scx", "kanal.scx", "gfx2.pal"}, {}, 0},
        {"names in other case",
         {"ZEIGER.SCX", "Kanal.Scx", "gfx2.PAL"},
         {"zeiger.scx", "kanal.scx", "gfx2.pal"},
         {},
         0},
        {"palette missing here", {"zeiger.scx", "kanal.scx"}, {"zeiger.scx", "kanal.scx", "gfx2.pal"}, {}, 1},
        {"first lacks one", {}, {"zeiger.scx", "gfx2.pal"}, {"Zeiger.scx", "KANAL.SCX", "gfx2.pal"}, 2},
        {"none has them", {"kanal.scx"}, {"zeiger.scx"}, {"gfx2.pal"}, 0},
        {"a look-alike name", {}, {"zeiger.scx", "kanal.scx", "gfx2.pa"}, {}, 0},
    };
    for (const Case& c : cases) {
        TempDir here, first, second;
        for (const std::string& f : c.here) WriteFile(here / f, "x");
        for (const std::string& f : c.first) WriteFile(first / f, "x");
        for (const std::string& f : c.second) WriteFile(second / f, "x");
        InFolder in(here.path);
        const std::string want[] = {"", first.path, second.path};
        EXPECT_EQ(ChooseDataFolder({"", first.path, second.path}), want[c.chosen]) << c.name;
    }
}

TEST(DataFolder, AFileThatIsThereButCannotBeReadKeepsTheCurrentFolder) {
    // The game is to report it rather than quietly play other pictures.
    TempDir here, installed;
    CopyDefaultData(installed.path);
    WriteFile(here / "kanal.scx", "x");
    WriteFile(here / "gfx2.pal", "x");
    fs::create_directory(here / "zeiger.scx");
    InFolder in(here.path);
    EXPECT_EQ(ChooseDataFolder({installed.path}), "");
}

// Every program that reads the data, copied into PREFIX/bin, finds PREFIX's
// data from any folder: the same output as with the data named.
TEST(DataFolder, AMovedInstallPlaysWithItsOwnData) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
    } cases[] = {
        {SPLASH_HEADLESS, {"--frames", "60", "--seed", "3", "--keys", "5:space,9:space", "--trace", "-"}},
        {SPLASH_ATLAS, {"--jobs", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir prefix, elsewhere, data;
        fs::create_directories(prefix / "bin");
        const std::string program = (fs::path(prefix / "bin") / fs::path(c.program).filename()).string();
        fs::copy_file(c.program, program);
        const fs::path installed = fs::path(prefix / "bin") / SPLASH_DATA_FROM_BIN;
        fs::create_directories(installed);
        // Data of its own, so that a system-wide install cannot pass for it.
        WriteTestData(installed.string());
        WriteTestData(data.path);

        std::vector<std::string> moved = {program};
        moved.insert(moved.end(), c.args.begin(), c.args.end());
        RunResult fromInstall = RunProgram(moved, elsewhere.path);
        std::vector<std::string> named = {c.program, "--data", data.path};
        named.insert(named.end(), c.args.begin(), c.args.end());
        RunResult fromData = RunProgram(named);

        ASSERT_EQ(fromInstall.exitCode, 0) << fromInstall.err;
        ASSERT_EQ(fromData.exitCode, 0) << fromData.err;
        EXPECT_FALSE(fromInstall.out.empty());
        EXPECT_EQ(fromInstall.out, fromData.out);
    }
}

TEST(Version, EveryInstalledProgramSaysTheProjectsVersion) {
    const fs::path folder = fs::path(SPLASH_HEADLESS).parent_path();
    for (const char* program : {"splash-headless", "png2scx", "mkdata"}) {
        RunResult r = RunProgram({(folder / program).string(), "--version"});
        EXPECT_EQ(r.exitCode, 0) << program << ": " << r.err;
        EXPECT_EQ(r.out, std::string(program) + " (Splash) " SPLASH_VERSION "\n");
    }
}

}  // namespace
