// status.cpp - the status line.
#include "game/status.h"

#include <cstring>
#include <string_view>

#include "arith/real48.h"
#include "game/aim.h"
#include "screen/text.h"

// n in decimal at out, a minus first when negative; returns the end.
static char* PutNumber(char* out, int32_t n) {
    // Through 64 bits, so that the most negative value has a magnitude.
    int64_t magnitude = n < 0 ? -int64_t(n) : int64_t(n);
    char digits[12];
    int k = 0;
    do {
        digits[k++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *out++ = '-';
    while (k > 0) *out++ = digits[--k];
    return out;
}

std::string NumberToText(int32_t n) {
    char text[12];
    return std::string(text, PutNumber(text, n));
}

// The power's whole part and its thousandths, as the status line writes them.
static void PowerParts(int32_t& whole, int32_t& thousandths) {
    Extended power = ToExtended(Power);
    whole = Trunc(power);
    thousandths = Trunc((power - ToExtended(whole)) * ToExtended(1000));
}

std::string AngleText() { return NumberToText(Round(ToExtended(Angle))); }

std::string PowerText() {
    int32_t t, f;
    PowerParts(t, f);
    return NumberToText(t) + "." + NumberToText(f);
}

// Every frame draws it, so each line is put together in a buffer of its own.
void DrawStatusLine() {
    char line[32];
    int32_t a = Round(ToExtended(Angle));
    char* end = PutNumber(line + 4, a);
    std::memcpy(line, "\xE0 = ", 4);
    DrawText(1, 1, StatusColour, std::string_view(line, size_t(end - line)));
    int32_t t, f;
    PowerParts(t, f);
    std::memcpy(line, "Kraft = ", 8);
    end = PutNumber(line + 8, t);
    *end++ = '.';
    end = PutNumber(end, f);
    DrawText(1, 9, StatusColour, std::string_view(line, size_t(end - line)));
}
