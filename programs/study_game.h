// study_game.h - what study mode (host/study.h) reads of the game: its aim
// now and the flight of the shot it would fire; none of it changes the game.
//
//   StudyReadGame(Study);          // at each shown frame, before StudyMarks
//   StudyTableOfGame(Study.shots);   // the window's atlas, between frames
#pragma once

#include <vector>

#include "host/study.h"

// state.aim from the game's aiming values and ball; state.path, while the
// angle is fixed, the flight of the power shown (its shot while it flies).
void StudyReadGame(StudyState& state);

// The table splash-atlas --csv gives for the game's data, flown on jobs
// threads; false when the BIOS buffer holds strokes (the aiming of the
// atlas would take them): try again at a later frame. The keyboard's
// backend must deliver nothing while this runs.
bool StudyTableOfGame(std::vector<StudyShot>& shots, unsigned jobs);

// The back buffer swapped for one that holds the frame every flight sees
// (ChannelFrame, made on first use), and back.
void EnterFlightFrame();
void LeaveFlightFrame();
