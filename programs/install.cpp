// install.cpp - the installed data folder (programs/install.h).
#include "programs/install.h"

#ifdef _WIN32
#include "host/windows.h"
#else
#include <unistd.h>
#endif

#include <climits>

#include "game/datafiles.h"
#include "platform/platform.h"
#include "splash_build_info.h"

bool HasDataFiles(const std::string& folder) {
    for (const char* name : DataFileNames) {
        // The game's own open decides, so that what counts as there here is
        // what the game will find.
        std::string path = folder.empty() ? name : folder + "/" + name;
        DosFile file{-1};
        uint16_t rc = FileOpen(path.c_str(), file);
        if (rc == DosOk) FileClose(file);
        if (rc == DosFileNotFound || rc == DosPathNotFound) return false;
    }
    return true;
}

std::vector<std::string> InstalledDataFolders() {
    std::vector<std::string> folders;
    // The folder of the running program, so that a moved install finds its
    // own. On Windows the data files lie beside the programs, and nothing is
    // installed elsewhere.
#ifdef _WIN32
    std::string folder = ProgramFolder();
    if (!folder.empty()) folder.pop_back();  // the separator
    folders.push_back(folder);
    return folders;
#else
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, size_t(n));
        dir.erase(dir.rfind('/') + 1);
        for (const char* relative : {SplashDataFromGames, SplashDataFromBin}) folders.push_back(dir + relative);
    }
#endif
    folders.push_back(SplashInstalledData);
    return folders;
}

std::string ChooseDataFolder(const std::vector<std::string>& installed) {
    if (HasDataFiles("")) return "";
    for (const std::string& folder : installed)
        if (!folder.empty() && HasDataFiles(folder)) return folder;
    return "";
}

std::string DefaultDataFolder() { return ChooseDataFolder(InstalledDataFolders()); }
