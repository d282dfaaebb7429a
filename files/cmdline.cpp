// cmdline.cpp - the programs' command lines and their error lines (cmdline.h).
#include "files/cmdline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/hostfile.h"
#include "files/quote.h"
#include "files/version.h"

// What the manual says of an option beyond its --help line, and the words it
// uses in place of this host's own (a folder's path).
struct ManualNote {
    const CLI::Option* option;
    std::string more;
};
struct HostWord {
    std::string actual, manual, docs;
};
struct CommandLineState {
    CLI::App* app;
    bool manual, docs;  // --help-man, --help-markdown given
    std::vector<ManualNote> notes;
    std::vector<HostWord> hostWords;
};
static CommandLineState Command;

static const char* Program() { return ProgramName ? ProgramName : "splash"; }

void CommandLineStart(CLI::App& app, const char* program, const std::string& about) {
    ProgramName = program;
    Command = CommandLineState{};
    Command.app = &app;
    app.name(program);
    app.description(about);
    app.set_help_flag("-h,--help", "print this help and end");
    app.set_version_flag("--version", std::string(program) + " (Splash) " + SplashVersion(),
                         "print the version and end");
    // As the programs always took them: a repeated option's last value counts.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Left over after parsing, so that the line names what was not taken.
    app.allow_extras();
    // On Windows too a name that starts with / is a path, never an option.
    app.allow_windows_style_options(false);
    // The manual's and the documents' option lists, made from these
    // definitions (scripts/options.sh); hidden from --help.
    app.add_flag("--help-man", Command.manual)->group("");
    app.add_flag("--help-markdown", Command.docs)->group("");
}

void OptionManual(CLI::Option* option, const std::string& more) { Command.notes.push_back({option, more}); }

std::string HostWords(const std::string& actual, const std::string& manual, const std::string& docs) {
    // Longest first, so that a folder inside another is taken whole.
    if (actual.size() > 1) {
        auto at = Command.hostWords.begin();
        while (at != Command.hostWords.end() && at->actual.size() >= actual.size()) at++;
        Command.hostWords.insert(at, {actual, manual, docs});
    }
    return actual;
}

// ---------------------------------------------------------------- the manual's options

// The option's help line as a sentence, then what the manual adds.
static std::string OptionText(const CLI::Option* option, bool docs) {
    std::string text = option->get_description();
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    for (const ManualNote& note : Command.notes)
        if (note.option == option) text += " " + note.more;
    for (const HostWord& word : Command.hostWords)
        for (size_t at = text.find(word.actual); at != std::string::npos;
             at = text.find(word.actual, at + (docs ? word.docs : word.manual).size()))
            text.replace(at, word.actual.size(), docs ? word.docs : word.manual);
    return text;
}

// text with each {linux|windows} taken as one of its forms.
static std::string OneForm(const std::string& text, bool windows, bool& forked) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        const size_t bar = text.find('|', i), close = text.find('}', i);
        if (text[i] != '{' || bar == std::string::npos || close == std::string::npos || bar > close) {
            out += text[i];
            continue;
        }
        forked = true;
        out += windows ? text.substr(bar + 1, close - bar - 1) : text.substr(i + 1, bar - i - 1);
        i = close;
    }
    return out;
}

// Plain text as roff: `code` in bold, every hyphen a minus (as options are typed).
static std::string Roff(const std::string& text) {
    std::string out;
    bool bold = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c == ',' && i + 1 < text.size() && text[i + 1] != ' ') {
            // A long list (the trace's line) may break after its commas.
            out += ",\\:";
        } else if (c == '`') {
            out += (bold = !bold) ? "\\fB" : "\\fR";
        } else if (c == '-') {
            out += "\\-";
        } else if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

static std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The options in their order, positionals first, --help and --version last.
static std::vector<const CLI::Option*> Listed(const CLI::App& app) {
    std::vector<const CLI::Option*> first, options, last;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group().empty()) continue;
        const std::string name = option->get_name();
        if (name == "--help" || name == "--version")
            last.push_back(option);
        else
            (option->get_positional() ? first : options).push_back(option);
    }
    first.insert(first.end(), options.begin(), options.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

static std::string ValueName(const CLI::Option* option) {
    return option->get_expected_min() > 0 ? option->get_type_name() : std::string();
}

// The OPTIONS section's entries: .TP, the option, its text (twice, under
// .ie \nW, where it has a Windows form).
static void PrintManual(const CLI::App& app) {
    for (const CLI::Option* option : Listed(app)) {
        const std::string value = Lower(ValueName(option));
        std::printf(".TP\n");
        if (option->get_positional())
            std::printf(".I %s\n", Roff(option->get_name(true)).c_str());
        else if (value.empty())
            std::printf(".B %s\n", Roff(option->get_name()).c_str());
        else
            std::printf(".BI %s \" %s\"\n", Roff(option->get_name()).c_str(), Roff(value).c_str());
        bool forked = false;
        const std::string text = OptionText(option, false);
        const std::string linuxForm = OneForm(text, false, forked), windowsForm = OneForm(text, true, forked);
        if (forked)
            std::printf(".ie \\nW \\{\\\n%s\n.\\}\n.el \\{\\\n%s\n.\\}\n", Roff(windowsForm).c_str(),
                        Roff(linuxForm).c_str());
        else
            std::printf("%s\n", Roff(linuxForm).c_str());
    }
}

// A Markdown table: | `--data DIR` | text |.
static void PrintDocs(const CLI::App& app) {
    std::printf("| Option | Meaning |\n|---|---|\n");
    for (const CLI::Option* option : Listed(app)) {
        const std::string value = ValueName(option);
        const std::string name =
            option->get_positional() ? option->get_name(true) : option->get_name() + (value.empty() ? "" : " " + value);
        bool forked = false;
        std::string text;
        for (char c : OneForm(OptionText(option, true), false, forked))
            text += c == '|' ? std::string("\\|") : std::string(1, c);
        std::printf("| `%s` | %s |\n", name.c_str(), text.c_str());
    }
}

// "[--data DIR] [--force] IN.png OUT.scx", from the options themselves.
static std::string Synopsis(const CLI::App& app) {
    std::string options, positionals;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group().empty()) continue;  // not in this build
        if (option->get_positional()) {
            positionals += " " + option->get_name(true);
            continue;
        }
        const std::string name = option->get_name();
        if (name == "--help" || name == "--version") continue;  // said last
        const std::string type = option->get_type_name();
        const std::string words = name + (option->get_expected_min() > 0 && !type.empty() ? " " + type : "");
        options += option->get_required() ? " " + words : " [" + words + "]";
    }
    return std::string(Program()) + options + positionals + " | --help | --version";
}

[[noreturn]] void UsageError(const std::string& message) {
    const std::string usage = Command.app ? Synopsis(*Command.app) : Program();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s (usage: %s)\n", Program(), SafeLine(message).c_str(), usage.c_str());
    std::exit(ExitRefused);
}

void SayLine(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", Program(), SafeLine(message).c_str());
    std::fflush(stderr);
}

[[noreturn]] void Refuse(const std::string& message) {
    SayLine(message);
    std::exit(ExitRefused);
}

[[noreturn]] void OutputFailed(const std::string& message) {
    SayLine(message);
    std::exit(ExitOutputFailed);
}

// CLI11's own words for a missing value name the option first: "--seed: 1 required N missing".
static std::string InOurWords(const CLI::ParseError& e) {
    const std::string what = e.what();
    // A value given to a flag: "Could not convert: --force = VALUE", the value quoted by the rule.
    const std::string convert = "Could not convert: ";
    if (const size_t equals = what.find(" = "); what.rfind(convert, 0) == 0 && equals != std::string::npos)
        return "bad value " + Quoted(what.substr(equals + 3)) + " for " +
               what.substr(convert.size(), equals - convert.size()) + " (it takes none)";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.rfind("-", 0) == 0) {
        const size_t colon = what.find(':');
        if (colon != std::string::npos) return "option " + what.substr(0, colon) + " needs a value";
    }
    return what;
}

void CommandLineParse(CLI::App& app, int argc, char** argv) {
#ifdef _WIN32
    // No Windows name holds a quote: one comes from "C:\Splash\", where the
    // backslash keeps the closing quote and the rest of the line joins it.
    for (int i = 1; i < argc; i++)
        if (std::strchr(argv[i], '"'))
            UsageError(Quoted(argv[i]) + " holds a quote: a backslash before a closing quote keeps the quote and " +
                       "takes the rest of the line; end the name without it (\"C:\\Splash\" or \"C:\\Splash\\\\\")");
#endif
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        FinishStandardOutput();
        std::exit(0);
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        FinishStandardOutput();
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        UsageError(InOurWords(e));
    }
    if (Command.manual || Command.docs) {
        Command.manual ? PrintManual(app) : PrintDocs(app);
        FinishStandardOutput();
        std::exit(0);
    }
    const std::vector<std::string> rest = app.remaining();
    if (!rest.empty()) {
        const std::string& first = rest.front();
        if (first.size() > 1 && first[0] == '-') UsageError("unknown option " + Quoted(first));
        UsageError("unexpected argument " + Quoted(first));
    }
}

CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, unsigned long long low, unsigned long long high,
                             const std::string& type, const std::string& help,
                             std::function<void(unsigned long long)> take) {
    auto parse = [name, low, high, take](const std::string& text) {
        unsigned long long n = 0;
        const std::string range = " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
        if (!ParseNumber(text, ULLONG_MAX, n))
            throw CLI::ValidationError("bad " + name + " value " + Quoted(text) + range);
        if (n < low) throw CLI::ValidationError(name + " must be at least " + std::to_string(low));
        if (n > high) throw CLI::ValidationError(name + " must be at most " + std::to_string(high));
        take(n);
    };
    return app.add_option_function<std::string>(name, parse, help)->type_name(type);
}

CLI::Option* AddPath(CLI::App& app, const std::string& name, std::string& path, const std::string& type,
                     const std::string& help) {
    auto take = [name, &path](const std::string& text) {
        if (text.empty()) throw CLI::ValidationError(name + " needs a name, not an empty one");
        path = text;
#ifdef _WIN32
        // \\?\C:\... is C:\... with no limit on its length; the C library's
        // calls take only the plain form, which the manifest lets be as long.
        if (path.rfind("\\\\?\\UNC\\", 0) == 0)
            path = "\\\\" + path.substr(8);
        else if (path.rfind("\\\\?\\", 0) == 0 && path.size() > 4)
            path = path.substr(4);
#endif
    };
    return app.add_option_function<std::string>(name, take, help)->type_name(type);
}

CLI::Option* AddDataFolderOption(CLI::App& app, std::string& dataDir, const std::string& otherwise) {
    return AddPath(app, "--data", dataDir, "DIR",
                   "the folder of the data files zeiger.scx, kanal.scx and gfx2.pal (default: " + otherwise + ")");
}

CLI::Option* AddSeedOption(CLI::App& app, const std::string& otherwise, std::function<void(uint32_t)> take) {
    return AddNumberOption(app, "--seed", 0, UINT32_MAX, "S",
                           "the random generator's seed, 0 to 4294967295 (default: " + otherwise + ")",
                           [take](unsigned long long n) { take(uint32_t(n)); });
}

CLI::Option* AddStatsOption(CLI::App& app, bool& stats, const std::string& what) {
    return app.add_flag("--stats", stats, what + ", on standard error at the end");
}

CLI::Option* AddOutputOption(CLI::App& app, const std::string& name, std::string& path, const std::string& what) {
    return AddPath(app, name, path, "FILE", what + " (- for standard output)");
}

CLI::Option* AddOutFolderOption(CLI::App& app, std::string& folder, const std::string& what) {
    return AddPath(app, "--out", folder, "DIR", "the folder written into: " + what);
}

void CheckStandardOutput(std::initializer_list<std::pair<const char*, const std::string*>> outputs) {
    const char* first = nullptr;
    for (const auto& [name, path] : outputs) {
        if (*path != "-") continue;
        if (first) UsageError(std::string(first) + " and " + name + " cannot both be the standard output");
        first = name;
    }
}

void AddMissingOption(CLI::App& app, const std::string& name, const std::string& why) {
    auto refuse = [name, why](const std::string&) {
        throw CLI::ValidationError(name + " is not in this build (" + why + ")");
    };
    // The empty group keeps the option out of --help and is also what Synopsis tests to skip it.
    app.add_option_function<std::string>(name, refuse)->group("");
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    // Either slash separates; C:\ is a drive's top folder.
    const size_t slash = path.find_last_of("/\\");
    // The slash is kept, as "C:" alone would mean the current folder on that drive.
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
#else
    const size_t slash = path.find_last_of('/');
#endif
    if (slash == std::string::npos) return ".";
    // "/a.png" gives "/" instead of an empty name; "out/a.png" gives "out".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The host's reason why no file can be made in folder, or "". Asked, not
// tried: a file made to find out would be left in a folder the user never
// named for output (and by a killed run). The outputs themselves are
// temporary files, whose opening is the real check.
static std::string CannotMakeFileIn(const std::string& folder) {
#ifdef _WIN32
    (void)folder;  // an access list answers only an attempt
    return "";
#else
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return "";
    return ErrnoText(errno);
#endif
}

std::string OutputFolderProblem(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT) return "cannot write into " + ShownName(folder) + ": no such folder";
        return "cannot write into " + ShownName(folder) + ": " + ErrnoText(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "cannot write into " + ShownName(folder) + ": not a folder";
    const std::string why = CannotMakeFileIn(folder);
    return why.empty() ? "" : "cannot write into " + ShownName(folder) + ": " + why;
}

std::string OutputFileProblem(const std::string& path) {
    if (path == "-") return "";
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        // There already: a device or a file, which its own open decides.
        if (S_ISDIR(info.st_mode)) return "cannot write " + ShownName(path) + ": it is a folder";
#ifndef _WIN32
        // A file is replaced from beside it: it and its folder must both take writes.
        struct stat link;
        if (S_ISREG(info.st_mode) && lstat(path.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
            std::string why;
            if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
                why = ErrnoText(errno);
            else
                why = CannotMakeFileIn(FolderOf(path));
            return why.empty() ? "" : "cannot write " + ShownName(path) + ": " + why;
        }
#endif
        return "";
    }
    const std::string folder = FolderOf(path);
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT) return "cannot write " + ShownName(path) + ": no such folder " + ShownName(folder);
        return "cannot write " + ShownName(path) + ": " + ErrnoText(errno);
    }
    if (!S_ISDIR(info.st_mode))
        return "cannot write " + ShownName(path) + ": " + ShownName(folder) + " is not a folder";
    const std::string why = CannotMakeFileIn(folder);
    return why.empty() ? "" : "cannot write " + ShownName(path) + ": " + why;
}

void CheckOutputFile(const std::string& path) {
    if (const std::string problem = OutputFileProblem(path); !problem.empty()) Refuse(problem);
}

void CheckOutputFolder(const std::string& folder) {
    if (const std::string problem = OutputFolderProblem(folder); !problem.empty()) Refuse(problem);
}

void FinishStandardOutput() {
    // The stream's error flag may stem from an earlier write whose errno is gone. Clearing errno
    // first makes that case read "write error" instead of giving an unrelated reason.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        OutputFailed("cannot write the standard output: " + (errno ? ErrnoText(errno) : std::string("write error")));
}

bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
    // ULLONG_MAX has 20 digits, so longer text is refused, even if it is only leading zeros. A
    // number of 20 digits can still overflow, which strtoull reports through errno.
    if (text.empty() || text.size() > 20) return false;
    // strtoull itself would accept leading blanks and a sign, so the digits are checked before it
    // runs.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    // value is overwritten even when it turns out to exceed max, so callers must go by the result.
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

void EnterFolder(const std::string& folder, const std::string& what) {
    if (HostChangeFolder(folder.c_str()) == 0) return;
    const int error = errno;
    const std::string start = "cannot use " + what + " " + QuotedName(folder) + ": ";
    if (error == ENOENT) Refuse(start + "no such folder");
    if (error == ENOTDIR) Refuse(start + "not a folder");
    Refuse(start + ErrnoText(error));
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

std::string AbsolutePath(const std::string& path, const std::string& cwd) {
    // Other paths are joined to cwd as plain text, with no ".." resolved: "a.scx" seen from
    // "/home" gives "/home/a.scx".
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
    // Folders that exist already are no error, and a failure to make one comes back in error
    // instead of being thrown.
    std::filesystem::create_directories(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
}

std::string ReadFailure(const std::string& path, int error) {
    return "cannot read " + ShownName(path) + ": " + (error != 0 ? ErrnoText(error) : std::string("read error"));
}
