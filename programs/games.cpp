// games.cpp - the kept games (games.h).
#include "programs/games.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "files/hostfile.h"
#ifdef _WIN32
#include "host/windows.h"
#endif

// Chooses a per-user folder for recordings, names new ones after the local time, and lists, prunes
// and finds them by name alone. KeptGames is the hub: it filters the folder through KeptGameName
// and sorts, and PruneKeptGames and LastKeptGame rely on that oldest-first order. Names are UTF-8
// strings that HostPath turns into paths for each file system call.
std::string KeptGamesFolder(std::string& why) {
    why.clear();
#ifdef _WIN32
    const std::string local = LocalAppDataFolder();
    if (!local.empty()) return local + "\\Splash\\games";
    why = "Windows names no local application data folder";
    return "";
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty value is passed over like an unset one, so the result does not hang on
    // the current directory.
    if (state && state[0] == '/') return std::string(state) + "/splash/games";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/splash/games";
    why = "neither XDG_STATE_HOME nor HOME names a folder";
    return "";
#endif
}

// A UTF-8 name as the file system takes it: on Windows through the wide
// calls, whatever the ANSI code page (a user name outside it, an older
// Windows that ignores the manifest's UTF-8).
static std::filesystem::path HostPath(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

static bool Exists(const std::string& path) {
    std::error_code error;
    // The link itself is examined, so a dangling link still counts as a taken name.
    return std::filesystem::exists(std::filesystem::symlink_status(HostPath(path), error));
}

std::string NewKeptGamePath(const std::string& folder) {
    std::tm local{};
    HostLocalTime(std::time(nullptr), local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1;; n++) {
        char name[48];
        std::snprintf(name, sizeof name, "%s-%02d.rec", stamp, n);
        const std::string path = folder + "/" + name;
        // A second game within the same second, while 20270103-014457-01.rec.part exists, gets
        // -02.
        if (!Exists(path) && !Exists(path + ".part")) return path;
    }
}

static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name NewKeptGamePath makes, and what a killed game leaves of it.
static bool KeptGameName(const std::string& name) {
    if (name.size() < 19 || name[8] != '-' || name[15] != '-') return false;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17})
        if (name[size_t(i)] < '0' || name[size_t(i)] > '9') return false;
    // Eight digits, a dash, six digits, a dash and two digits fill places 0 to 17; what follows
    // .rec is left open, so .rec.part.2 passes.
    return name.find(".rec", 18) == 18;
}

std::vector<std::string> KeptGames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list.
    for (std::filesystem::directory_iterator e(HostPath(folder), error), end; !error && e != end; e.increment(error)) {
        const std::u8string name = e->path().filename().u8string();
        if (KeptGameName(std::string(name.begin(), name.end()))) names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = folder + "/" + name;
    return names;
}

void PruneKeptGames(const std::string& folder, int keep) {
    const std::vector<std::string> games = KeptGames(folder);
    std::error_code error;
    // Adding keep to i avoids unsigned wraparound: 3 games with keep 50 remove none, 52 remove the
    // first two.
    for (size_t i = 0; i + size_t(keep) < games.size(); i++) std::filesystem::remove(HostPath(games[i]), error);
}

std::string LastKeptGame(const std::string& folder) {
    const std::vector<std::string> games = KeptGames(folder);
    for (auto g = games.rbegin(); g != games.rend(); ++g)
        if (EndsWith(*g, ".rec")) return *g;
    return "";
}
