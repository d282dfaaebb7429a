// datafiles.h - the game's three data files, by the names it opens them
// with (in the current folder, without regard to case).
#pragma once

inline constexpr const char PointerFile[] = "zeiger.scx";  // the needle, into PointerSlot
inline constexpr const char ChannelFile[] = "kanal.scx";   // the channel, into ChannelSlot
inline constexpr const char PaletteFile[] = "gfx2.pal";

// In the order the game loads them; a recording names them in this order.
constexpr int DataFileCount = 3;
inline constexpr const char* DataFileNames[DataFileCount] = {PointerFile, ChannelFile, PaletteFile};
