// Output for a console goes on in whole lines, and a long line in whole
// characters: never part of a character's bytes.
#include <gtest/gtest.h>

#include <string>

#include "files/consolelines.h"

namespace {

// Checks how pending console output is cut into pieces and how help text loses its column layout.
// ConsoleChunk is asked for a byte count and WithoutColumns for a rewritten text; the two tests
// are independent.
TEST(ConsoleChunk, WholeLinesAndNeverAPartOfACharacter) {
    // A line without its end is held at one byte less than this length. Beyond it the line goes
    // out, except for the bytes of an unfinished last character.
    const std::string longLine(ConsoleLineMax, 'x');
    const struct {
        const char* name;
        std::string pending;
        bool atEnd;
        // Bytes to write from the front of pending: "a\nb\n" and a begun line give 4, two for each
        // whole line.
        size_t shown;
    } cases[] = {
        {"nothing", "", false, 0},
        {"a line", "Spiele \xC3\x84\n", false, 10},
        {"two lines and a start", "a\nb\nSpiele \xC3", false, 4},
        {"a line begun", "Spiele \xC3", false, 0},
        {"at the end, all", "Spiele \xC3", true, 8},
        {"a CR LF line", "a\r\n", false, 3},
        {"a long line", longLine + "y", false, ConsoleLineMax + 1},
        {"a long line, a 2-byte character cut", longLine + "\xC3", false, ConsoleLineMax},
        {"a long line, a 3-byte character cut", longLine + "\xE2\x82", false, ConsoleLineMax},
        {"a long line, a 4-byte character cut", longLine + "\xF0\x9F\x92", false, ConsoleLineMax},
        {"a long line, a whole 4-byte character", longLine + "\xF0\x9F\x92\xA7", false, ConsoleLineMax + 4},
        {"a long line of stray continuations", longLine + "\x84\x84", false, ConsoleLineMax + 2},
        {"a short line is held", std::string(ConsoleLineMax - 1, 'x'), false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ConsoleChunk(c.pending, c.atEnd), c.shown) << c.name;
}

TEST(WithoutColumns, AnIndentedLinesColumnsAreJoined) {
    const struct {
        // Only a line indented by two spaces changes: it loses the indent, and its first wide gap
        // becomes a colon and a space. Later double spaces stay, as do trailing spaces with no
        // description after them.
        std::string text, shown;
    } cases[] = {
        {"Usage: splash [OPTIONS]\n\nOptions:\n", "Usage: splash [OPTIONS]\n\nOptions:\n"},
        {"  -h,--help                   print this help and end\n", "-h,--help: print this help and end\n"},
        {"  --data DIR                  the folder of zeiger.scx,  kanal.scx",
         "--data DIR: the folder of zeiger.scx,  kanal.scx"},
        {"  --force\n", "--force\n"},
        {"  --force   \n", "--force   \n"},
        {"splash: bad  seed (usage: ...)\n", "splash: bad  seed (usage: ...)\n"},
        {" one space  kept\n", " one space  kept\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutColumns(c.text), c.shown) << c.text;
}

}  // namespace
