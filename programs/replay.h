// replay.h - a recording of a game: what it takes to play it again exactly.
//
// A recording is text, one item a line:
//   splash-recording 1
//   seed 3141592653                   the random generator's seed at start-up
//   data zeiger.scx 9f86d0...         SHA-256 of each data file ("missing": not there)
//   data kanal.scx ...
//   data gfx2.pal ...
//   12:+space                         the key events in the key language
//   13:-space                         (keynames.h), in delivery order
//   played 70                         frames played so far, now and then
//   frames 812                        frames shown before the game ended
//   end                               the closing line: nothing was cut off
// Blank lines and lines starting with # are ignored. seed, frames and each
// data line come once; every event lies in frames 1 to the frame count, in
// frame order (also within a line). A UTF-8 byte-order mark first is
// ignored; UTF-16 is refused. A recording is written as the game runs
// (host/run.h): header first, the frames line and the closing line last. One
// that was cut off (its program killed) plays with force as far as its last
// whole line: the frames that its "played" lines and events reach.
//
//   GameRecord r; std::string error;
//   if (!ReadRecordingFile(path, r, error)) ...;
//   if (!SameDataFiles(r.data, DataFileHashes(), error)) ...;   // in the data folder
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/lines.h"
#include "game/datafiles.h"
#include "host/keynames.h"

using DataHashes = std::array<std::string, DataFileCount>;

struct GameRecord {
    uint32_t seed;
    DataHashes data;
    uint32_t frames;  // frames played; a replay plays no more
    KeyEvents keys;
    bool cut;  // read with force without its closing line: frames is as far as it goes
};

// A day of play at 70.086 frames a second.
constexpr uint32_t RecordingMaxFrames = 6055430;
// Recordings are read line by line within these limits.
constexpr size_t RecordingMaxLine = 1024;
constexpr size_t RecordingMaxSize = 16 * 1024 * 1024;
constexpr LineLimits RecordingLimits = {RecordingMaxLine, RecordingMaxSize};

// The lines a recording starts with: the format, seed and data files.
std::string FormatRecordingHeader(const GameRecord& r);
// The recording as text, its closing line last.
std::string FormatRecording(const GameRecord& r);

// What a recording may lack and still be played: with force, one without its
// closing line (cut off: a last line without its line end is left out, and
// the frames are as far as its lines go) or with events past its frame count
// (left out).
struct RecordingCheck {
    GameRecord* record;
    bool force;
    bool magic, seed, frames, end;
    bool data[DataFileCount];
    bool page;           // for the page, whose messages offer no --force
    bool pastEnd;        // an event beyond the frame count was left out
    uint32_t lastFrame;  // of the last event
    uint32_t played;     // the most frames a "played" line gave
    long lastEventLine;  // where the last event was written
};
void RecordingCheckStart(RecordingCheck& c, GameRecord& r, bool force);
// One line of the recording (its line end gone), numbered from 1; false with a message naming it.
bool RecordingLine(RecordingCheck& c, std::string_view line, long number, std::string& error);
// After the last line: false when something the recording needs is missing.
bool RecordingCheckEnd(RecordingCheck& c, std::string& error);

// The whole recording in text (any bytes, NULs too), read as a file of them
// is; false with a message naming the line that is wrong. page: the
// messages offer no --force.
bool ParseRecording(std::string_view text, GameRecord& r, std::string& error, bool force = false, bool page = false);
// The recording in the file at path, read line by line (RecordingLimits);
// false with a message that names the file.
bool ReadRecordingFile(const std::string& path, GameRecord& r, std::string& error, bool force = false);

// A data file is hashed only when it is a regular file of at most this many
// bytes, read in pieces: far more than the largest picture the game's heap
// holds (592,138 bytes), as the game reads a BMP's rows from anywhere in it.
constexpr uint64_t DataFileMaxSize = 64 * 1024 * 1024;
// SHA-256 of each data file in the current folder (names without regard to
// case, as the game opens them): "missing" only for one that is not there,
// "" for one that is but has no hash (a FIFO, a device, a file too large),
// with the reason in why (when given; empty for a hashed file).
DataHashes DataFileHashes(DataHashes* why = nullptr);
// "" when every file here has a hash or is missing; else why a recording
// cannot be made: "cannot record with the data files in FOLDER: no hash of
// kanal.scx (REASON)".
std::string UnhashedDataFiles(const DataHashes& here, const DataHashes& why, const std::string& folder);
// False with a message naming each file that is not the recording's, and
// how: "the data files in FOLDER are not the recording's: gfx2.pal differs,
// kanal.scx is missing here (no such file)". A missing file matches only a
// file recorded as missing; one without a hash matches nothing.
bool SameDataFiles(const DataHashes& recorded, const DataHashes& here, std::string& error,
                   const DataHashes* why = nullptr, const std::string& folder = "");
