// Study mode: the overlay's logic on small tables, and its view of a real
// game: the same table as splash-atlas, paths that end where the table says,
// and a game whose frames do not change when study mode looks at it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/aim.h"
#include "game/game.h"
#include "game/particle.h"
#include "game/state.h"
#include "game/trace.h"
#include "host/study.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "programs/study_game.h"
#include "screen/display.h"
#include "tests/support/fixtures.h"
#include "tests/support/run.h"

namespace {

const std::string Header = "swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome\n";

// Two swinging frames of three powers each, one of them off the screen.
const std::string SmallTable = Header +
                               "1,0,2,18,6.8,165.04,6,165,31,solid\n"
                               "1,0,3,18,7.7,165.04,7,165,164,water\n"
                               "1,0,4,18,9.2,165.04,9,166,164,water\n"
                               "2,2.5,2,30,60.1,170.3,60,170,164,water\n"
                               "2,2.5,3,40,321.5,100.2,321,100,0,right-edge\n"
                               "2,2.5,4,50,150.5,-3.5,150,-3,255,off-screen\n";

TEST(StudyTable, ReadsTheAtlasTable) {
    std::vector<StudyShot> shots;
    ASSERT_TRUE(StudyTableFromCsv(SmallTable, shots));
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_EQ(shots[1].swingFrame, 1);
    EXPECT_EQ(shots[1].power, 3);
    EXPECT_EQ(shots[1].column, 7);
    EXPECT_EQ(shots[1].row, 165);
    EXPECT_EQ(shots[1].outcome, StudyWater);
    EXPECT_EQ(shots[0].outcome, StudyWall);
    EXPECT_EQ(shots[4].outcome, StudyWall);  // the right edge stops it as a wall does
    EXPECT_EQ(shots[5].outcome, StudyOff);
    EXPECT_EQ(shots[5].row, -3);
    EXPECT_EQ(shots[3].angle, 2);  // 2.5 to the even 2, as the status line rounds
}

TEST(StudyTable, RefusesWhatIsNotTheAtlasTable) {
    const std::string rows[] = {
        "1,0,2,18,6.8,165.04,6,165,31\n",           // a field short
        "1,0,2,18,6.8,165.04,6,165,31,solid,x\n",   // one too many
        "0,0,2,18,6.8,165.04,6,165,31,solid\n",     // no swinging frame 0
        "257,0,2,18,6.8,165.04,6,165,31,solid\n",   // the first swing has 256
        "1,0,2.5,18,6.8,165.04,6,165,31,solid\n",   // powers are whole
        "1,0,2,18,6.8,165.04,6,165,31,splash\n",    // no such outcome
        "1,0,2,18,6.8,165.04,6,165,31,solid",       // no line end
        "1,zero,2,18,6.8,165.04,6,165,31,solid\n",  // the angle a number
        "1,0,2,18,6.8,165.04,six,165,31,solid\n",   // the column too
    };
    for (const std::string& row : rows) {
        std::vector<StudyShot> shots;
        EXPECT_FALSE(StudyTableFromCsv(Header + row, shots)) << row;
        EXPECT_TRUE(shots.empty());
    }
    std::vector<StudyShot> shots;
    EXPECT_FALSE(StudyTableFromCsv("swingFrame,angle\n", shots));
    EXPECT_TRUE(StudyTableFromCsv(Header, shots));
    EXPECT_TRUE(shots.empty());
}

TEST(StudyTable, LaterSwingsTakeTheirPhaseInTheFirst) {
    std::vector<StudyShot> shots;
    ASSERT_TRUE(StudyTableFromCsv(SmallTable, shots));
    ASSERT_NE(StudyShotOf(shots, 2, 3), nullptr);
    EXPECT_EQ(StudyShotOf(shots, 2, 3), StudyShotOf(shots, 2 + 256, 3));
    EXPECT_EQ(StudyShotOf(shots, 1 + 512, 4)->column, 9);
    EXPECT_EQ(StudyShotOf(shots, 1, 5), nullptr);
    EXPECT_EQ(StudyShotOf(shots, 3, 2), nullptr);
    EXPECT_EQ(StudyShotOf(shots, 0, 2), nullptr);
}

TEST(StudyPick, FindsTheShotsNearAPointNearestFirst) {
    std::vector<StudyShot> shots;
    ASSERT_TRUE(StudyTableFromCsv(SmallTable, shots));
    // (9, 166) is 1 away from (8, 166), (7, 165) 1, (6, 165) 2; (60, 170) far.
    EXPECT_EQ(StudyShotsNear(shots, 8, 166, 3), (std::vector<size_t>{1, 2, 0}));
    EXPECT_EQ(StudyShotsNear(shots, 9, 166, 0), (std::vector<size_t>{2}));
    EXPECT_EQ(StudyShotsNear(shots, 3, 165, 2), (std::vector<size_t>{}));
    EXPECT_EQ(StudyShotsNear(shots, 3, 165, 3), (std::vector<size_t>{0}));
    // A shot off the screen stops nowhere on the picture.
    EXPECT_TRUE(StudyShotsNear(shots, 150, 0, 5).empty());

    StudyState state{};
    state.shots = shots;
    StudyPick(state, 60, 171);
    EXPECT_EQ(state.picked, (std::vector<size_t>{3}));
    EXPECT_EQ(state.pickText, "1 shot stops near 60,171: swing frame 2 (angle 2) power 2");
    StudyPick(state, 200, 50);
    EXPECT_TRUE(state.picked.empty());
    EXPECT_EQ(state.pickText, "0 shots stop near 200,50");
}

TEST(StudyMarks, FollowTheAimingPhase) {
    StudyState state{};
    ASSERT_TRUE(StudyTableFromCsv(SmallTable, state.shots));
    std::vector<StudyMark> marks;
    state.aim = {StudySwinging, 2 + 256, 0};
    StudyMarks(state, marks);
    EXPECT_TRUE(marks.empty()) << "off";

    state.on = true;
    StudyMarks(state, marks);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].x, 60);
    EXPECT_EQ(marks[0].kind, StudyWater);
    EXPECT_EQ(marks[1].x, 319);  // beyond the right edge: drawn at it
    EXPECT_EQ(marks[1].kind, StudyWall);
    EXPECT_EQ(marks[2].y, 0);  // above the screen: at its top
    EXPECT_EQ(marks[2].kind, StudyOff);

    state.aim = {StudyPowering, 2, 3};
    state.path = {6, 160, 7, 158, 8, 159, 9, 166};
    StudyPick(state, 7, 165);
    StudyMarks(state, marks);
    ASSERT_EQ(marks.size(), 4u + 1u + state.picked.size());
    EXPECT_EQ(marks[0].kind, StudyPath);
    EXPECT_EQ(marks[4].kind, StudyTarget);
    EXPECT_EQ(marks[4].x, 9);
    EXPECT_EQ(marks[4].y, 166);
    EXPECT_EQ(marks.back().kind, StudyPicked);

    state.aim.phase = StudyIdle;
    state.picked.clear();
    StudyMarks(state, marks);
    EXPECT_TRUE(marks.empty());
}

TEST(StudyPad, TheDPadMovesACursorAndStartPicksUnderIt) {
    StudyState state{};
    state.on = true;
    ASSERT_TRUE(StudyTableFromCsv(SmallTable, state.shots));
    EXPECT_FALSE(StudyPad(state, {false, false, false, false, true})) << "no cursor yet";
    EXPECT_FALSE(state.cursorOn);
    StudyPad(state, {false, false, false, false, false});
    // Left and down from the middle: a pixel a frame, then three.
    for (int f = 0; f < 18; f++) EXPECT_FALSE(StudyPad(state, {false, true, true, false, false}));
    EXPECT_TRUE(state.cursorOn);
    EXPECT_EQ(state.cursorX, 160 - 18);
    EXPECT_EQ(state.cursorY, 100 + 18);
    StudyPad(state, {false, false, true, false, false});
    EXPECT_EQ(state.cursorX, 160 - 18 - 3);
    for (int f = 0; f < 200; f++) StudyPad(state, {false, true, true, false, false});
    EXPECT_EQ(state.cursorX, 0);  // held at the picture's edges
    EXPECT_EQ(state.cursorY, 199);
    // Back to a pixel a frame after a release; up and right to (60, 171).
    StudyPad(state, {false, false, false, false, false});
    state.cursorX = 59;
    state.cursorY = 172;
    StudyPad(state, {true, false, false, true, false});
    EXPECT_EQ(state.cursorX, 60);
    EXPECT_EQ(state.cursorY, 171);
    EXPECT_TRUE(StudyPad(state, {false, false, false, false, true}));
    EXPECT_EQ(state.picked, (std::vector<size_t>{3}));
    EXPECT_FALSE(StudyPad(state, {false, false, false, false, true})) << "held, not pressed again";
    std::vector<StudyMark> marks;
    state.aim = {StudyIdle, 0, 0};
    StudyMarks(state, marks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].kind, StudyPicked);
    EXPECT_EQ(marks[1].kind, StudyCursor);
    EXPECT_EQ(marks[1].x, 60);
}

TEST(StudyRects, ScaleEachMarkOntoThePictureAndStayInIt) {
    const PictureRect pic{40, 20, 1280, 1000};  // 4 x 5 window pixels a picture pixel
    std::vector<StudyRect> rects;
    StudyRects({{10, 10, StudyWater}, {10, 10, StudyPath}, {0, 0, StudyWall}, {319, 199, StudyTarget}}, pic, rects);
    ASSERT_GE(rects.size(), 4u);
    EXPECT_EQ(rects[0].r, (PictureRect{40 + 40 - 1, 20 + 50 - 1, 6, 7}));
    EXPECT_EQ(rects[0].kind, StudyWater);
    EXPECT_EQ(rects[1].r, (PictureRect{40 + 40 + 1, 20 + 50 + 1, 2, 2}));
    EXPECT_EQ(rects[2].r, (PictureRect{40, 20, 5, 6}));  // cut at the picture's corner
    // The frame around the last pixel: the parts inside the picture only.
    for (size_t i = 3; i < rects.size(); i++) {
        const PictureRect& r = rects[i].r;
        EXPECT_EQ(rects[i].kind, StudyTarget);
        EXPECT_TRUE(r.x >= pic.x && r.y >= pic.y && r.x + r.w <= pic.x + pic.w && r.y + r.h <= pic.y + pic.h);
    }
    EXPECT_EQ(rects.size(), 3u + 2u);  // the frame's right and bottom sides fall outside
    // The cursor: a cross through its pixel.
    StudyRects({{10, 10, StudyCursor}}, pic, rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].r, (PictureRect{40 + 40 - 12, 20 + 50 + 1, 28, 2}));
    EXPECT_EQ(rects[1].r, (PictureRect{40 + 40 + 1, 20 + 50 - 15, 2, 35}));
    // A picture smaller than the screen still gives every mark a pixel.
    StudyRects({{100, 100, StudyPath}}, {0, 0, 160, 100}, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].r, (PictureRect{50, 50, 1, 1}));
}

// ---------------------------------------------------------------- a real game

struct StudyGame : testing::Test {
    char cwd[4096];
    void SetUp() override {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(SourcePath("data").c_str()), 0);
        KeyboardReset();
        RandomSeedFixed = true;
        RandomSeedValue = 31;
        StartGame();
    }
    void TearDown() override {
        DoneScreen();
        ReleaseAllPictures();
        ResetGameState();
        KeyboardReset();
        Study = StudyState{};
        ASSERT_EQ(chdir(cwd), 0);
    }
};

std::string AtlasCsv() {
    TempDir dir;
    const RunResult r = RunProgram({SPLASH_ATLAS, "--data", SourcePath("data"), "--csv", dir.path + "/a.csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadFileText(dir.path + "/a.csv");
}

TEST_F(StudyGame, TheWindowsTableIsTheAtlasTable) {
    std::vector<StudyShot> expected;
    ASSERT_TRUE(StudyTableFromCsv(AtlasCsv(), expected));
    for (int f = 0; f < 40; f++) RunFrame();  // a game under way: the table is the start's
    std::vector<StudyShot> shots;
    ASSERT_TRUE(StudyTableOfGame(shots, 3));
    ASSERT_EQ(shots.size(), expected.size());
    for (size_t i = 0; i < shots.size(); i++)
        ASSERT_TRUE(shots[i].swingFrame == expected[i].swingFrame && shots[i].power == expected[i].power &&
                    shots[i].angle == expected[i].angle && shots[i].column == expected[i].column &&
                    shots[i].row == expected[i].row && shots[i].outcome == expected[i].outcome)
            << "row " << i + 1;
    // Strokes waiting would be taken by the atlas's aiming: not now.
    KeyboardPress(ScanSpace, ' ');
    EXPECT_FALSE(StudyTableOfGame(shots, 1));
    EXPECT_EQ(KeyboardStrokesWaiting(), 1);
}

// Plays keys with or without study mode's looks after each frame; every
// frame shown and the state it leaves must be the same.
struct Played {
    std::vector<uint8_t> frames;
    std::vector<std::string> states;  // the trace lines: every value of the game state
};

Played Play(bool looking) {
    Played p;
    for (int f = 1; f <= 420; f++) {
        if (f == 20 || f == 31 || f == 200 || f == 215) KeyboardPress(ScanSpace, ' ');
        if (f == 21 || f == 32) KeyboardRelease(ScanSpace);
        RunFrame();
        if (looking) {
            StudyReadGame(Study);
            if (f == 100 || f == 10) {
                std::vector<StudyShot> shots;
                StudyTableOfGame(shots, 2);
            }
        }
        p.frames.insert(p.frames.end(), VideoMemory, VideoMemory + ScreenBytes);
        p.states.push_back(TraceLine(uint32_t(f)) + " seed " + std::to_string(SaveGameState().randSeed) + " scan " +
                           std::to_string(ReadScanCode()) + " keys " + std::to_string(KeyboardStrokesWaiting()));
    }
    return p;
}

TEST_F(StudyGame, LookingChangesNoFrame) {
    const Played plain = Play(false);
    DoneScreen();
    ReleaseAllPictures();
    ResetGameState();
    KeyboardReset();
    StartGame();
    const Played looked = Play(true);
    ASSERT_EQ(plain.frames.size(), looked.frames.size());
    for (size_t f = 0; f < plain.states.size(); f++) {
        ASSERT_EQ(std::memcmp(&plain.frames[f * ScreenBytes], &looked.frames[f * ScreenBytes], ScreenBytes), 0)
            << "frame " << f + 1;
        ASSERT_EQ(plain.states[f], looked.states[f]) << "frame " << f + 1;
    }
}

// While the power runs, the path shown ends where the atlas says the shot of
// that angle and power stops, and the ball then fired stops there too.
TEST_F(StudyGame, ThePathEndsWhereTheAtlasRowSays) {
    ASSERT_TRUE(StudyTableFromCsv(AtlasCsv(), Study.shots));
    Study.on = true;
    for (int f = 0; f < 30; f++) RunFrame();
    StudyReadGame(Study);
    ASSERT_EQ(Study.aim.phase, StudySwinging);
    KeyboardPress(ScanSpace, ' ');
    RunFrame();
    int checked = 0;
    for (int f = 0; f < 40; f++) {
        StudyReadGame(Study);
        ASSERT_EQ(Study.aim.phase, StudyPowering);
        const StudyShot* s = StudyShotOf(Study.shots, Study.aim.swingFrame, Study.aim.power);
        ASSERT_NE(s, nullptr);
        std::vector<StudyMark> marks;
        StudyMarks(Study, marks);
        ASSERT_FALSE(marks.empty());
        const StudyMark target = marks.back();
        EXPECT_EQ(target.kind, StudyTarget);
        EXPECT_EQ(target.x, std::clamp<int>(s->column, 0, 319)) << "power " << int(Study.aim.power);
        EXPECT_EQ(target.y, std::clamp<int>(s->row, 0, 199)) << "power " << int(Study.aim.power);
        checked++;
        RunFrame();
    }
    EXPECT_EQ(checked, 40);
}

// The marks while the needle swings are the atlas rows of that angle.
TEST_F(StudyGame, SwingingMarksAreTheRowsOfTheAngleShown) {
    ASSERT_TRUE(StudyTableFromCsv(AtlasCsv(), Study.shots));
    Study.on = true;
    for (int f = 1; f <= 300; f++) {
        RunFrame();
        StudyReadGame(Study);
        ASSERT_EQ(Study.aim.phase, StudySwinging);
        // The f-th swinging frame, by its phase.
        ASSERT_EQ(Study.aim.swingFrame, (f - 1) % 256 + 1);
    }
    std::vector<StudyMark> marks;
    StudyMarks(Study, marks);
    EXPECT_EQ(marks.size(), 29u);
}

}  // namespace
