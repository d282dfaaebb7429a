// cmdline.cpp - the command lines' shared pieces (cmdline.h).
#include "files/cmdline.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

std::string AbsolutePath(const std::string& path, const std::string& cwd) {
    if (path.empty() || path == "-" || path[0] == '/') return path;
#ifdef _WIN32
    // C:\..., C:/... and \\server\... name their place already; so, on the
    // current drive, does \....
    if (path[0] == '\\' || (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))) return path;
    return cwd + "\\" + path;
#else
    return cwd + "/" + path;
#endif
}

void MakeFolders(const std::string& path, std::error_code& error) {
    std::filesystem::create_directories(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
}

bool ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}
