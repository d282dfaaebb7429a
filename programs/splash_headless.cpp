// splash-headless - the game without a window, for tests, tools and recordings.
//
//   splash-headless --data data --frames 600 --keys 26:space,40:space
//                   --trace run.jsonl --png last.png --gif shot.gif --scale 2
//   splash-headless --data data --frames 700 --realtime --stats   (at 70.086 Hz)
//   splash-headless --data data --keys 26:space,40:space,300:esc --record game.rec
//
// Runs the very start-up and frame loop of the game; the keyboard is a script.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/cmdline.h"
#include "files/outfile.h"
#include "game/game.h"
#include "host/headless.h"
#include "host/keynames.h"
#include "host/pacing.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "programs/replay.h"
#include "programs/startup.h"
#include "programs/tracefile.h"
#if SPLASH_HEADLESS_PICTURES
#include "programs/record.h"
#endif
#ifdef _WIN32
#include "host/windows.h"
#endif

#if SPLASH_HEADLESS_PICTURES
static RecordOptions Pictures;
#endif

// The recording's path (--record): written as the game runs (host/run.h).
static std::string RecordPath;
static int RecordJournal = -1;

// An output that cannot be written ends the run at once: what it would have
// written is lost anyway.
[[noreturn]] static void OutputFailure(const std::string& error) {
    TraceAbandon();
    RunJournalAbandon();
#if SPLASH_HEADLESS_PICTURES
    RecordAbandon();
#endif
    OutputFailed(error);
}

static void FrameDone(uint32_t frame) {
    std::string error;
    if (!TraceFrame(frame, error)) OutputFailure(error);
#if SPLASH_HEADLESS_PICTURES
    if (!RecordFrame(frame, error)) OutputFailure(error);
#endif
    if (RunJournalFailed(RecordJournal, error)) OutputFailure(error);
}

static uint8_t ProgramEnd(uint32_t, uint8_t status) {
    std::string error;
    if (!EndRun(error)) OutputFailure(error);
#if SPLASH_HEADLESS_PICTURES
    if (!RecordEnd(error)) OutputFailure(error);
#endif
    if (!RunJournalFinish(RecordJournal, error)) OutputFailure(error);
    return status;
}

// Whether the keys can end the game: Escape pressed, or Ctrl+Break.
static bool KeysCanEnd(const KeyEvents& events) {
    for (const KeyEvent& e : events)
        for (const KeySignal& s : KeyEventSignals(e))
            if (s.kind == SignalCtrlBreak || (s.kind != SignalRelease && s.code == ScanEscape)) return true;
    return false;
}

// A run that nothing ends would take a core for ever and show nothing.
static void RefuseEndlessRun() {
#ifdef _WIN32
    // Double-clicked, it has a console of its own that no one reads.
    if (ConsoleOfItsOwn())
        ShowMessage(
            "splash-headless.exe plays Splash without a window, for traces, pictures and recordings, "
            "and is started from a console with what to play, for example:\n\n"
            "splash-headless.exe --frames 600 --png last.png\n\n"
            "splash.exe is the game in a window. splash-headless.exe --help lists the options, and "
            "MANUAL.txt describes them.",
            false);
#endif
    UsageError("nothing would end the run: give --frames, --replay or an Escape in the keys");
}

int main(int argc, char** argv) {
    CLI::App app;
    CommandLineStart(app, "splash-headless", "The game without a window: the keyboard is a script.");
    AddRunOptions(app);
    // The key scripts in the order named, files among the --keys.
    struct KeySource {
        bool file;
        std::string text;
    };
    std::vector<KeySource> keySources;
    OptionManual(AddFramesOption(app, Run.endFrame, 1, "the recording's length, else when the game ends"),
                 "Without it, a recording to replay, or an Escape or Ctrl-Break in the keys, nothing would end the "
                 "run: it is refused as a usage error.");
    OptionManual(
        app.add_option_function<std::string>(
               "--keys",
               [&](const std::string& spec) {
                   keySources.push_back({false, spec});
               },
               "key events, FRAME:KEY,... in the key names")
            ->type_name("SPEC")
            ->trigger_on_parse(),
        "Comma-separated: `F:KEY` a tap (pressed before frame F, released before frame F+1), `F:+KEY` a "
        "press, `F:-KEY` a release; frames count from 1. KEY is a key of the PC keyboard by its name, "
        "without regard to case: `esc`, `space`, `enter`, `a`..`z`, `0`..`9`, `f1`..`f24`, `lshift`, "
        "`lctrl`, `lalt`, `capslock`, `kp0`..`kp9`, `up`, `pause`, `ctrl-break` and the others that the "
        "table of key names lists. `F:+KEY=N` stores character code N (or `none` for no stroke) instead of the key's "
        "own. A held key repeats only where a further press is written.");
    OptionManual(app.add_option_function<std::string>(
                        "--keys-file",
                        [&](const std::string& path) {
                            if (path.empty()) throw CLI::ValidationError("--keys-file needs a name, not an empty one");
                            keySources.push_back({true, path});
                        },
                        "key events from a file, by commas or lines")
                     ->type_name("FILE")
                     ->trigger_on_parse(),
                 "The same events as `--keys`, separated by commas or line ends; - is the standard input.");
#if SPLASH_HEADLESS_PICTURES
    Pictures.scale = 1;
    AddOutputOption(app, "--png", Pictures.pngPath, "a PNG of the last frame shown");
    OptionManual(AddOutputOption(app, "--gif", Pictures.gifPath, "an animated GIF of the run, at the game's speed"),
                 "Every second frame, 35 a second, and the last frame shown; each picture holds only what changed "
                 "since the one before.");
    AddPath(app, "--frames-dir", Pictures.framesDir, "DIR", "every frame as a PNG in DIR: frame-000001.png, ...");
    AddScaleOption(app, Pictures.scale, 1, "the pictures");
#else
    for (const char* name : {"--png", "--gif", "--frames-dir", "--scale"})
        AddMissingOption(app, name, "it has no libpng and giflib");
#endif
    AddRecordOption(app, RecordPath);
    OptionManual(app.add_flag("--realtime", Headless.realtime, "at the VGA's 70.086 Hz, not as fast as it goes"),
                 "It waits for each retrace as the window does; the game played is the same.");
    AddStatsOption(app, Headless.stats,
                   "the frames shown, the mean frame period, its 99th percentile deviation and the CPU time per "
                   "second (without --realtime the frames and the mean period only)");
    OptionManual(app.get_option("--help"),
                 "The options of this build: without libpng and giflib, as under node, there are no `--png`, "
                 "`--gif`, `--frames-dir` and `--scale`.");
    CommandLineParse(app, argc, argv);
    if (Headless.stats) Stats.enabled = true;
#if SPLASH_HEADLESS_PICTURES
    CheckStandardOutput({{"--trace", &Startup.tracePath}, {"--png", &Pictures.pngPath}, {"--gif", &Pictures.gifPath}});
#endif

    KeyEvents events;
    for (const KeySource& source : keySources) {
        std::string error;
        if (source.file) {
            if (!ReadKeyScriptFile(source.text, events, error)) Refuse(error);
        } else if (!ParseKeyScript(source.text, events, error)) {
            UsageError(error);
        }
    }
    if (!Startup.replayPath.empty() && !events.empty())
        UsageError("--replay plays the recorded keys; --keys and --keys-file do not go with it");
    if (Run.endFrame == 0 && Startup.replayPath.empty() && !KeysCanEnd(events)) RefuseEndlessRun();

    // A recording needs the seed: without --seed or --replay, the clock's, known now.
    const bool recording = !RecordPath.empty();
#if SPLASH_HEADLESS_PICTURES
    StartRun({&Pictures.pngPath, &Pictures.gifPath, &RecordPath}, {&Pictures.framesDir}, recording, recording);
#else
    StartRun({&RecordPath}, {}, recording, recording);
#endif
    if (!Startup.replayPath.empty()) {
        events = Startup.replay.keys;
        // A recording plays at most its own frames.
        if (Run.endFrame == 0 || Run.endFrame > Startup.replay.frames) Run.endFrame = Startup.replay.frames;
    }
    // Events of one frame keep the order written; a tap's release joins the
    // next frame where it was written.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    Run.fromSource = true;
    Run.source = events;
    Run.hooks = {FrameDone, ProgramEnd};

#if SPLASH_HEADLESS_PICTURES
    if (std::string error; !RecordOpen(Pictures, error)) {
        TraceAbandon();
        RecordAbandon();
        Refuse(error);
    }
#endif
    // Last, when nothing else can refuse the run: a refused run leaves no journal.
    RecordJournal = StartJournal(RecordPath);
    HeadlessEndOnSignals();
    RunGame();
}
