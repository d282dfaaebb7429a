// Every program's failures in one style: one line on standard error that
// starts with the program's name, the usage only after a usage error, and
// the exit code of the table in docs/playing.md (2 refused before the run, 74 an
// output that failed while written).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files/pngfile.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

// Runs the built command-line programs as child processes and compares their exit codes and output
// with expected text. Rows of Case go through Check, which makes a scratch folder for the row,
// puts real paths in place of DATA and DIR, runs the program and tests its one-line message.
// Program finds an executable beside the headless one, BuildHas tells which ones this build may
// lack, and RunIntoFullDisk gives a standard output whose writes fail. The later tests start
// programs directly, where a folder or an output needs checks of its own.
std::string Program(const std::string& name) { return (fs::path(SPLASH_HEADLESS).parent_path() / name).string(); }

// Whether this build makes the program: mkicon runs where the build can run
// it (a cross build without an emulator has none), and the window needs SDL2. Every other program
// must be there.
bool BuildHas(const std::string& name) {
    // Where this gives false, the callers skip the program silently; where it gives true, an
    // executable that is not on disk is a test failure.
    if (name == "mkicon") return SPLASH_HAVE_MKICON;
    if (name == "splash") return SPLASH_HAVE_WINDOW;
    return true;
}

// The program with its standard output on /dev/full.
RunResult RunIntoFullDisk(const std::vector<std::string>& argv) {
    // The shell is there to make the redirection. exec replaces it with the program, so the exit
    // code that comes back is the program's own. SPLASH_EMULATOR stands unquoted so that a command
    // with arguments splits into words.
    std::vector<std::string> shell = {"/bin/sh", "-c",
                                      std::string("exec ") + SPLASH_EMULATOR + " \"$0\" \"$@\" >/dev/full"};
    // After the script, sh takes the first word as $0 and the others as $@, so argv[0] is the
    // program to run. Both are quoted in the script, which passes spaces and control bytes through
    // unchanged.
    shell.insert(shell.end(), argv.begin(), argv.end());
    return RunProgram(shell);
}

// One run and the failure expected of it. In args a placeholder counts only at the start of an
// argument; in line, DIR is replaced wherever it occurs.
struct Case {
    const char* program;
    std::vector<std::string> args;  // DATA: the default data folder, DIR: a scratch folder
    bool fullStdout;                // standard output goes to /dev/full
    int exitCode;
    std::string line;  // the whole of standard error; "usage:" stands for the usage that follows
};

// Runs one row. The ASSERT macros and GTEST_SKIP return from this function only, so the caller's
// loop still goes on to the next row.
void Check(const Case& c) {
    TempDir dir;
    const uint8_t grey[3] = {128, 128, 128};
    std::string error;
    // A readable one-pixel picture lets the rows that name DIR/in.png get past their input and
    // fail at the output. It also serves as a path that exists but is not a folder.
    ASSERT_TRUE(WriteRgbPng(dir / "in.png", 1, 1, grey, error)) << error;
    std::vector<std::string> argv = {Program(c.program)};
    for (std::string a : c.args) {
        // rfind with position 0 matches only at the start: DATA/gfx2.pal becomes the source tree's
        // data folder followed by /gfx2.pal. The loop works on a copy, so c.args keeps its
        // placeholders for the trace below.
        if (a.rfind("DATA", 0) == 0) a.replace(0, 4, SourcePath("data"));
        if (a.rfind("DIR", 0) == 0) a.replace(0, 3, dir.path);
        argv.push_back(a);
    }
    std::string shown = c.program;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    // Without the device, the shell's redirection would fail or make an ordinary file there, and
    // the program would never meet a full disk.
    if (c.fullStdout && !fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const RunResult r = c.fullStdout ? RunIntoFullDisk(argv) : RunProgram(argv, dir.path);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Needed before the next check: for an empty string size() - 1 wraps round to npos, which is
    // also what find returns, so no message at all would pass as one line.
    ASSERT_FALSE(r.err.empty());
    // The first newline must be the last byte, which rules out both a second line and an
    // unfinished one.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    std::string want = c.line;
    // Repeats until no DIR is left, since a message can name the folder twice, as in "cannot write
    // DIR/no/t: no such folder DIR/no". The scratch path must therefore not contain DIR itself.
    for (size_t at; (at = want.find("DIR")) != std::string::npos;) want.replace(at, 3, dir.path);
    // The marker is 9 characters long, so usage + 9 below compares the message and the marker with
    // it. A message of another length fails too, because the same offset is used in both strings.
    const size_t usage = want.find(" (usage: ");
    if (usage != std::string::npos) {
        // The usage line is the program's own; the words before it are checked.
        EXPECT_EQ(r.err.substr(0, usage + 9), want.substr(0, usage + 9)) << r.err;
        EXPECT_EQ(r.err.rfind(")\n"), r.err.size() - 2) << r.err;
    } else {
        EXPECT_EQ(r.err, want + "\n");
    }
}

// Program x (bad option, missing input, unwritable output, output to /dev/full).
TEST(CommandLines, EveryProgramFailsInOneStyle) {
    // Rows with exit code 2 name something that can be refused at the start, such as an unknown
    // option or a missing folder. Rows with 74 write to /dev/full, which opens normally and then
    // refuses every write with "no space left on device", either named as an output file or, with
    // fullStdout, as the standard output.
    const std::vector<Case> cases = {
        {"splash-headless", {"--bogus"}, false, 2, "splash-headless: unknown option '--bogus' (usage: "},
        {"splash-headless",
         {"--data", "DATA", "--frames", "1", "--trace", "-", "--gif", "-"},
         false,
         2,
         "splash-headless: --trace and --gif cannot both be the standard output (usage: "},
        {"splash-headless",
         {"--data", "DATA", "--frames", "1", "--record", "-"},
         false,
         2,
         "splash-headless: --record: a recording cannot go to the standard output (usage: "},
        {"splash-headless",
         {"--data", "DATA", "--keys-file", "DIR/none"},
         false,
         2,
         "splash-headless: cannot read DIR/none: no such file or directory"},
        {"splash-headless",
         {"--data", "DATA", "--frames", "1", "--trace", "DIR/no/t"},
         false,
         2,
         "splash-headless: cannot write DIR/no/t: no such folder DIR/no"},
        {"splash-headless",
         {"--data", "DATA", "--frames", "3", "--trace", "/dev/full"},
         false,
         74,
         "splash-headless: cannot write /dev/full: no space left on device"},
        {"splash-headless",
         {"--data", "DATA", "--frames", "3", "--trace", "-"},
         true,
         74,
         "splash-headless: cannot write the standard output: no space left on device"},

        {"splash", {"--bogus"}, false, 2, "splash: unknown option '--bogus' (usage: "},
        {"splash",
         {"--replay", "DIR/none.rec"},
         false,
         2,
         "splash: cannot read DIR/none.rec: no such file or directory"},
        {"splash",
         {"--data", "DATA", "--record", "DIR/no/x.rec"},
         false,
         2,
         "splash: cannot write DIR/no/x.rec: no such folder DIR/no"},
        {"splash",
         {"--data", "DATA", "--captures", "DIR/no"},
         false,
         2,
         "splash: cannot write into DIR/no: no such folder"},

        {"splash-atlas", {"--bogus"}, false, 2, "splash-atlas: unknown option '--bogus' (usage: "},
        {"splash-atlas",
         {"--data", "DIR/none"},
         false,
         2,
         "splash-atlas: cannot use data folder 'DIR/none': no such folder"},
        {"splash-atlas",
         {"--data", "DATA", "--csv", "DIR/no/a.csv"},
         false,
         2,
         "splash-atlas: cannot write DIR/no/a.csv: no such folder DIR/no"},
        {"splash-atlas",
         {"--data", "DATA", "--csv", "/dev/full"},
         false,
         74,
         "splash-atlas: cannot write /dev/full: no space left on device"},
        {"splash-atlas",
         {"--data", "DATA"},
         true,
         74,
         "splash-atlas: cannot write the standard output: no space left on device"},

        {"soak", {"--bogus"}, false, 2, "soak: unknown option '--bogus' (usage: "},
        {"soak", {"--data", "DIR/none"}, false, 2, "soak: cannot use data folder 'DIR/none': no such folder"},
        {"soak",
         {"--data", "DATA", "--frames", "10"},
         true,
         74,
         "soak: cannot write the standard output: no space left on device"},

        {"png2scx", {"--bogus"}, false, 2, "png2scx: unknown option '--bogus' (usage: "},
        {"png2scx",
         {"--palette", "DATA/gfx2.pal", "DIR/none.png", "DIR/o.scx"},
         false,
         2,
         "png2scx: cannot read DIR/none.png: no such file or directory"},
        {"png2scx",
         {"--palette", "DATA/gfx2.pal", "DIR/in.png", "DIR/no/o.scx"},
         false,
         2,
         "png2scx: cannot write DIR/no/o.scx: no such folder DIR/no"},
        {"png2scx",
         {"--palette", "DATA/gfx2.pal", "DIR/in.png", "/dev/full"},
         false,
         74,
         "png2scx: cannot write /dev/full: no space left on device"},

        {"mkdata", {"--bogus"}, false, 2, "mkdata: unknown option '--bogus' (usage: "},
        {"mkdata",
         {"--src", "DIR/none", "--out", "DIR"},
         false,
         2,
         "mkdata: cannot read DIR/none/gfx2.txt: no such file or directory"},
        {"mkdata", {"--out", "DIR/no"}, false, 2, "mkdata: cannot write into DIR/no: no such folder"},
        {"mkdata",
         {"--src", SourcePath("data/src"), "--out", "DIR", "--preview", "/dev/full"},
         false,
         74,
         "mkdata: cannot write /dev/full: no space left on device"},

        {"extcalc", {"--bogus"}, false, 2, "extcalc: unknown option '--bogus' (usage: "},
        {"extcalc", {"--version"}, true, 74, "extcalc: cannot write the standard output: no space left on device"},

        {"fontsheet", {"--bogus"}, false, 2, "fontsheet: unknown option '--bogus' (usage: "},
        {"fontsheet", {"DIR/no/f.png"}, false, 2, "fontsheet: cannot write DIR/no/f.png: no such folder DIR/no"},
        {"fontsheet", {"/dev/full"}, false, 74, "fontsheet: cannot write /dev/full: no space left on device"},

        {"mkicon", {"--bogus"}, false, 2, "mkicon: unknown option '--bogus' (usage: "},
        {"mkicon",
         {"--data", "DIR/none", "--out", "DIR"},
         false,
         2,
         "mkicon: cannot use data folder 'DIR/none': no such folder"},
        {"mkicon", {"--data", "DATA", "--out", "DIR/no"}, false, 2, "mkicon: cannot write into DIR/no: no such folder"},
        {"mkicon",
         {"--data", "DATA", "--out", "DIR", "--maskable", "--ico", "DIR/a.ico"},
         false,
         2,
         "mkicon: --maskable is for a page, not for --ico (usage: "},
    };
    for (const Case& c : cases) {
        if (!BuildHas(c.program)) continue;
        if (!fs::exists(Program(c.program))) {
            // ADD_FAILURE records the failure without leaving the test, so the remaining programs
            // are still checked.
            ADD_FAILURE() << c.program << " was not built";
            continue;
        }
        Check(c);
    }
}

// Names, folders and option values with terminal controls, bidi marks and
// quotes reach the terminal escaped, from every program.
TEST(CommandLines, OutsideBytesAreEscapedInEveryMessage) {
    const std::vector<Case> cases = {
        {"splash-headless",
         {"--replay", "DIR/no\x1b]0;PWNED\x07.rec"},
         false,
         2,
         "splash-headless: cannot read DIR/no\\x1b]0;PWNED\\x07.rec: no such file or directory"},
        {"splash-headless",
         {"--frames", "1\x1b[31m"},
         false,
         2,
         "splash-headless: bad --frames value '1\\x1b[31m' (1 to 4294967295) (usage: "},
        {"splash-headless",
         {"--b\xE2\x80\xAEgus"},
         false,
         2,
         "splash-headless: unknown option '--b\\u202egus' (usage: "},
        {"splash-headless", {"it's"}, false, 2, "splash-headless: unexpected argument 'it\\'s' (usage: "},
        {"splash-headless",
         {"--force=a'\x1b[31m"},
         false,
         2,
         "splash-headless: bad value 'a\\'\\x1b[31m' for --force (it takes none) (usage: "},
        {"splash-headless",
         {"--data", "DATA", "--keys-file", "DIR/\x9b\xff"},
         false,
         2,
         "splash-headless: cannot read DIR/\\x9b\\xff: no such file or directory"},
        {"splash-headless",
         {"--keys-file", ""},
         false,
         2,
         "splash-headless: --keys-file needs a name, not an empty one (usage: "},
        {"splash-headless",
         {"--data", "DIR/in.png", "--frames", "1"},
         false,
         2,
         "splash-headless: cannot use data folder 'DIR/in.png': not a folder"},
        {"splash-atlas",
         {"--data", "DIR/it's\x1b"},
         false,
         2,
         "splash-atlas: cannot use data folder 'DIR/it\\'s\\x1b': no such folder"},
        {"soak", {"--frames", "\x07"}, false, 2, "soak: bad --frames value '\\x07' (10 to 4294967295) (usage: "},
        {"png2scx",
         {"--palette", "DATA/gfx2.pal", "DIR/\xE2\x80\xAEgnp.scx", "DIR/o.scx"},
         false,
         2,
         "png2scx: cannot read DIR/\\u202egnp.scx: no such file or directory"},
        {"png2scx",
         {"--palette", "DIR/\x1b[2J", "DIR/in.png", "DIR/o.scx"},
         false,
         2,
         "png2scx: cannot read the palette DIR/\\x1b[2J: no such file or directory"},
        {"mkdata", {"--out", "DIR/\x1b/no"}, false, 2, "mkdata: cannot write into DIR/\\x1b/no: no such folder"},
        {"fontsheet",
         {"DIR/\x1b/f.png"},
         false,
         2,
         "fontsheet: cannot write DIR/\\x1b/f.png: no such folder DIR/\\x1b"},
    };
    // No row here uses mkicon or splash, the two programs that BuildHas can deny. A row for either
    // would need the guard of the loop above.
    for (const Case& c : cases) Check(c);
}

// An empty output name is the command line's fault, for every option that names one.
TEST(CommandLines, AnEmptyOutputNameIsAUsageError) {
    // Each entry is a program, an option and the option's empty value.
    const std::vector<std::vector<std::string>> cases = {
        {"splash-headless", "--trace", ""}, {"splash-headless", "--png", ""}, {"splash-headless", "--frames-dir", ""},
        {"splash-atlas", "--csv", ""},      {"mkdata", "--out", ""},          {"png2scx", "--bmp", ""},
        {"splash", "--record", ""},         {"splash", "--captures", ""},
    };
    for (const auto& c : cases) {
        if (!fs::exists(Program(c[0]))) continue;
        // Nothing else is passed, not even png2scx's palette or pictures, so the empty name has to
        // be reported ahead of any missing input.
        const RunResult r = RunProgram({Program(c[0]), c[1], c[2]});
        SCOPED_TRACE(c[0] + " " + c[1]);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind(c[0] + ": " + c[1] + " needs a name", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("(usage: "), std::string::npos) << r.err;
    }
}

// A folder for the frames that exists but takes no file is refused before
// the first frame, as a missing one is.
TEST(CommandLines, AFramesFolderThatTakesNoFileIsRefusedBeforeTheRun) {
    TempDir dir;
    fs::create_directory(dir / "closed");
    chmod((dir / "closed").c_str(), 0555);
    std::vector<std::string> folders = {"/sys"};  // closed even to root
    // Mode 0555 does not stop root, who could still write there. The folder joins the list only if
    // access confirms that this user is kept out.
    if (access((dir / "closed").c_str(), W_OK) != 0) folders.push_back(dir / "closed");
    for (const std::string& folder : folders) {
        if (!fs::is_directory(folder)) continue;
        // The trace goes to the standard output so that a frame that ran would show: the empty
        // r.out below depends on it.
        const RunResult r =
            RunHeadless({"--data", SourcePath("data"), "--frames", "3", "--trace", "-", "--frames-dir", folder});
        SCOPED_TRACE(folder);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");  // not one frame ran
        // Asked of the host, or found when its first frame's file cannot be opened.
        const bool named = r.err.rfind("splash-headless: cannot write into " + folder + ": ", 0) == 0 ||
                           r.err.rfind("splash-headless: cannot write " + folder + "/frame-000001.png: ", 0) == 0;
        EXPECT_TRUE(named) << r.err;
        // /sys is exempt because it has entries of its own; the scratch folder must not have
        // gained a file.
        EXPECT_TRUE(fs::is_empty(folder) || folder == "/sys");
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    chmod((dir / "closed").c_str(), 0755);
}

// A data folder given through a link is named as given, not by its target.
TEST(CommandLines, ADataFolderIsNamedAsGiven) {
    TempDir dir;
    fs::create_directory(dir / "empty");
    // The target is relative to the link's own folder, so it leads to the empty folder just made.
    fs::create_directory_symlink("empty", dir / "link");
    for (const std::string& given : std::vector<std::string>{"link", "link/", dir / "link"}) {
        SCOPED_TRACE(given);
        const RunResult r = RunProgram({Program("splash-headless"), "--data", given, "--frames", "1"}, dir.path);
        EXPECT_EQ(r.exitCode, 2);
        // All three spellings give the same text: the relative ones are completed with the working
        // folder and the trailing slash is dropped, but the link is not resolved to /empty.
        EXPECT_EQ(r.err, "splash-headless: zeiger.scx: no such file in " + dir.path + "/link\n");
    }
}

// The game's own file lines name the folder by the same rule.
TEST(CommandLines, TheGamesFileLinesEscapeTheFolder) {
    TempDir dir;
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // \xAEb would be read as one escape, not as the byte AE and the letter b.
    const std::string folder = dir /
                               "a\x1b]0;x\x07\xE2\x80\xAE"
                               "b";
    fs::create_directory(folder);
    const RunResult r = RunProgram({Program("splash-headless"), "--data", folder, "--frames", "1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "splash-headless: zeiger.scx: no such file in " + dir.path + "/a\\x1b]0;x\\x07\\u202eb\n");
}

// soak in a folder without data: the game's own report, and one line of
// soak's that says no run took place (no figures of it).
TEST(CommandLines, SoakWithoutDataSumsUpNoRun) {
    TempDir dir;
    const RunResult r = RunProgram({Program("soak"), "--data", dir.path, "--frames", "10"});
    EXPECT_NE(r.exitCode, 0);
    // The number comes from the actual exit code, so the test fixes no particular value, only that
    // it is not zero and that soak reports the same one it ends with. The game's line ends in CR
    // LF, soak's in LF alone.
    EXPECT_EQ(r.out,
              "Runtime error 002 at 3000:0010.\r\nsoak: FAIL: the game stopped before its first frame with "
              "exit code " +
                  std::to_string(r.exitCode) + "\n");
    EXPECT_NE(r.err.find("no such file in " + dir.path), std::string::npos) << r.err;
}

// --help lists what this build does; --version names the program.
TEST(CommandLines, HelpAndVersion) {
    for (const char* name : {"splash-headless", "splash-atlas", "soak", "png2scx", "mkdata", "extcalc", "fontsheet",
                             "mkicon", "mkfont", "splash"}) {
        if (!BuildHas(name)) continue;
        SCOPED_TRACE(name);
        if (!fs::exists(Program(name))) {
            ADD_FAILURE() << name << " was not built";
            continue;
        }
        RunResult r = RunProgram({Program(name), "--help"}, "", "");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
        r = RunProgram({Program(name), "--version"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Only the start is compared; the text after "(Splash) " is left open.
        EXPECT_EQ(r.out.rfind(std::string(name) + " (Splash) ", 0), 0u) << r.out;
    }
}

}  // namespace
