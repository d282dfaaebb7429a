// replay.h - a recording of a game: what it takes to play it again exactly.
//
// A recording is text, one item a line:
//   splash-recording 1
//   seed 3141592653                   the random generator's seed at start-up
//   data zeiger.scx 9f86d0...         SHA-256 of each data file ("missing")
//   data kanal.scx ...
//   data gfx2.pal ...
//   frames 812                        frames shown before the game ended
//   12:+space                         the key events in the key language
//   13:-space                         (keynames.h), in delivery order
// Blank lines and lines starting with # are ignored.
//
//   GameRecord r; std::string error;
//   if (!ParseRecording(text, r, error)) ...;
//   if (!SameDataFiles(r.data, DataFileHashes(), error)) ...;   // in the data folder
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/datafiles.h"
#include "host/keynames.h"

using DataHashes = std::array<std::string, DataFileCount>;

struct GameRecord {
    uint32_t seed;
    DataHashes data;
    uint32_t frames;  // 0: not known (the game did not end)
    KeyEvents keys;
};

std::string FormatRecording(const GameRecord& r);
// Writes r into file (made for path) and closes it; false with the message
// when a byte of it did not arrive.
bool WriteRecording(FILE* file, const std::string& path, const GameRecord& r, std::string& error);
// False with a message naming the line that is wrong.
bool ParseRecording(std::string_view text, GameRecord& r, std::string& error);

// SHA-256 of each data file in the current folder (names without regard to
// case, as the game opens them); "missing" for one that cannot be read.
DataHashes DataFileHashes();
// False with a message naming the files that differ.
bool SameDataFiles(const DataHashes& recorded, const DataHashes& here, std::string& error);
