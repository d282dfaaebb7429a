// install.h - where the installed default data files are.
//
//   std::string folder = DefaultDataFolder();   // "" means the current folder
//   if (!folder.empty()) chdir(folder.c_str());
//
// Started from a desktop menu, a program's current folder is the user's home,
// which holds no data files; then the installed ones are used.
#pragma once

#include <string>
#include <vector>

// True when none of the three data files (zeiger.scx, kanal.scx, gfx2.pal) is
// missing from folder ("" is the current folder). Names are matched without
// regard to case, as the game opens them; a file that is there but cannot be
// read counts as there, so that the game reports it.
bool HasDataFiles(const std::string& folder);

// The installed data folders, most likely first: the one next to the running
// program (a moved install), then the one compiled in.
std::vector<std::string> InstalledDataFolders();

// The data folder when none is named: "" (the current folder) when it holds
// the data files, else the first of installed that does, else "" again, so
// that the game reports what is missing here.
std::string ChooseDataFolder(const std::vector<std::string>& installed);
// ChooseDataFolder(InstalledDataFolders()).
std::string DefaultDataFolder();
