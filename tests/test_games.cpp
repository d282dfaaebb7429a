// The window's kept games: where they go, their names, which are kept, and
// which one --replay-last plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/games.h"
#include "tests/support/run.h"

namespace {

TEST(KeptGames, TheFolderIsTheStateFolderElseHomesElseNone) {
    std::string why;
    setenv("XDG_STATE_HOME", "/s", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(KeptGamesFolder(why), "/s/splash/games");
    setenv("XDG_STATE_HOME", "", 1);  // empty, or not a path: as if not set
    EXPECT_EQ(KeptGamesFolder(why), "/h/.local/state/splash/games");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "relative", 1);
    EXPECT_EQ(KeptGamesFolder(why), "");
    EXPECT_NE(why, "");
}

TEST(KeptGames, NamesSortAsPlayedAndTheOldestGo) {
    TempDir dir;
    std::vector<std::string> made;
    for (int i = 0; i < 4; i++) {
        made.push_back(NewKeptGamePath(dir.path));
        WriteFile(made.back() + (i == 2 ? ".part" : ""), "x");
    }
    WriteFile(dir / "notes.txt", "mine");
    WriteFile(dir / "20270103-014457.rec", "another name");
    const std::vector<std::string> kept = KeptGames(dir.path);
    ASSERT_EQ(kept.size(), 4u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(kept[i], made[i] + (i == 2 ? ".part" : ""));
    EXPECT_EQ(LastKeptGame(dir.path), made[3]);

    PruneKeptGames(dir.path, 2);
    EXPECT_EQ(KeptGames(dir.path), (std::vector<std::string>{made[2] + ".part", made[3]}));
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "20270103-014457.rec"));
    // The newest that ended, not a cut one.
    std::filesystem::remove(made[3]);
    EXPECT_EQ(LastKeptGame(dir.path), "");
    EXPECT_EQ(LastKeptGame(dir / "none"), "");
}

}  // namespace
