// study_table.cpp - the window's atlas for study mode (study_game.h), flown
// on threads as splash-atlas flies it.
#include <string>

#include "game/state.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "programs/atlas_shots.h"
#include "programs/atlas_threads.h"
#include "programs/study_game.h"

bool StudyTableOfGame(std::vector<StudyShot>& shots, unsigned jobs) {
    if (KeyboardStrokesWaiting() > 0) return false;
    const uint8_t lastScan = ReadScanCode();
    const GameState saved = SaveGameState();
    EnterFlightFrame();
    // The aiming from the game's start, as splash-atlas has it.
    AimState start{};
    AtlasSwings = SwingStates(start, SwingFramesPerCycle + 1);
    std::vector<Shot> flown = ShotsOf(AtlasSwings, 1, SwingFramesPerCycle);
    LeaveFlightFrame();
    RestoreGameState(saved);
    if (lastScan & 0x80)
        KeyboardRelease(uint8_t(lastScan & 0x7F));
    else
        KeyboardPress(lastScan, 0, false);
    FlyShots(flown, jobs);
    std::string csv = CsvHeader;
    for (const Shot& s : flown) csv += CsvRow(s);
    return StudyTableFromCsv(csv, shots);
}
