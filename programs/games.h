// games.h - the window keeps every game: the recordings of the last games
// played, in the user's state folder, as journals (host/run.h).
//
//   std::string why;
//   const std::string folder = KeptGamesFolder(why);   // "" and why when there is none
//   const std::string path = NewKeptGamePath(folder);  // FOLDER/20270103-014457-01.rec
//   ... the game, its journal at path ...
//   PruneKeptGames(folder, KeptGamesMax);
//   LastKeptGame(folder);                              // the newest finished one
#pragma once

#include <string>
#include <vector>

constexpr int KeptGamesMax = 50;

// $XDG_STATE_HOME/splash/games, else ~/.local/state/splash/games; on
// Windows %LOCALAPPDATA%\Splash\games. "" with the reason when neither is
// known. Nothing is made.
std::string KeptGamesFolder(std::string& why);
// A name for a new game in folder, after the time now (local time), that no
// file there has yet; names sort as the games were played.
std::string NewKeptGamePath(const std::string& folder);
// The games kept in folder, oldest first: every NAME.rec, and the NAME.rec.part
// (and NAME.rec.part.N) of a game whose program was killed.
std::vector<std::string> KeptGames(const std::string& folder);
// Removes the oldest games until at most keep are left.
void PruneKeptGames(const std::string& folder, int keep);
// The newest game that ended (NAME.rec) in folder; "" when there is none.
std::string LastKeptGame(const std::string& folder);
