// The status line: the angle rounded half to even, the power with its digits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "game/aim.h"
#include "game/status.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/text.h"
#include "tests/support/longdouble.h"

namespace {

// INT32_MIN is the edge case here: its magnitude does not fit in an int32_t, so negating it before
// taking the digits would overflow.
TEST(NumberToText, Table) {
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-7, "-7"},
                 {10, "10"},
                 {-120, "-120"},
                 {INT32_MAX, "2147483647"},
                 {INT32_MIN, "-2147483648"},
                 {1000000, "1000000"}};
    for (const auto& c : cases) EXPECT_EQ(NumberToText(c.n), c.text) << c.n;
}

uint8_t Shown[ScreenBytes], Expected[ScreenBytes];

// The status line for angle and power, next to the two texts drawn directly.
void Compare(long double angle, long double power, const std::string& line1, const std::string& line2) {
    // The status line takes its values from these globals, so they must be set before it is drawn.
    Angle = ToReal48(Lit(angle));
    Power = ToReal48(Lit(power));
    std::memset(Shown, 0, sizeof Shown);
    std::memset(Expected, 0, sizeof Expected);
    // Both drawings go wherever BackBuffer points, so switching it between them gives two separate
    // frames to compare byte for byte.
    BackBuffer = Shown;
    DrawStatusLine();
    BackBuffer = Expected;
    DrawText(1, 1, 23, line1);
    DrawText(1, 9, 23, line2);
    BackBuffer = nullptr;
    EXPECT_EQ(std::memcmp(Shown, Expected, sizeof Shown), 0) << "angle " << double(angle) << " shows " << line1;
}

// Ties go to the even neighbour, 44.5 to 44 but 45.5 to 46, and a negative angle that rounds to
// zero shows no minus sign.
TEST(StatusLine, AngleRoundsHalfToEven) {
    const struct {
        long double angle;
        const char* shown;
    } cases[] = {{44.5L, "44"},    {45.5L, "46"}, {45.49L, "45"}, {-0.5L, "0"}, {-0.51L, "-1"}, {-0.0491L, "0"},
                 {81.4587L, "81"}, {0, "0"},      {5, "5"},       {0.5L, "0"},  {1.5L, "2"}};
    for (const auto& c : cases) Compare(c.angle, 20, std::string("\xE0 = ") + c.shown, "Kraft = 20.0");
}

TEST(StatusLine, PowerShowsWholePartPointAndThousandths) {
    Compare(0, 2, "\xE0 = 0", "Kraft = 2.0");
    Compare(0, 30, "\xE0 = 0", "Kraft = 30.0");
    // The thousandths are 250 here, while a whole power shows a single 0 after the point, not
    // three.
    Compare(0, 21.25L, "\xE0 = 0", "Kraft = 21.250");
}

TEST(StatusLine, DrawnInColour23FromColumn1AndRow1) {
    Angle = ToReal48(ToExtended(45));
    Power = ToReal48(ToExtended(20));
    std::memset(Shown, 0, sizeof Shown);
    BackBuffer = Shown;
    DrawStatusLine();
    BackBuffer = nullptr;
    int lit = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            uint8_t c = Shown[y * ScreenWidth + x];
            if (!c) continue;
            lit++;
            EXPECT_EQ(c, StatusColour);
            EXPECT_TRUE(x >= 1 && y >= 1 && y <= 16) << x << "," << y;
            // Text from column 1 with n characters of 8 pixels ends at column 8n: 48 for the six
            // above, 96 for the twelve below.
            EXPECT_LE(x, y <= 8 ? 8 * 6 : 8 * 12) << x << "," << y;  // "α = 45" and "Kraft = 20.0"
        }
    // A blank frame would skip every check in the loop and pass without this.
    EXPECT_GT(lit, 0);
}

}  // namespace
