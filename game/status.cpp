// status.cpp - the status line.
#include "game/status.h"

#include "arith/real48.h"
#include "game/aim.h"
#include "screen/text.h"

std::string NumberToText(int32_t n) {
    // Through 64 bits, so that the most negative value has a magnitude.
    int64_t magnitude = n < 0 ? -int64_t(n) : int64_t(n);
    char digits[12];
    int k = 0;
    do {
        digits[k++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text = n < 0 ? "-" : "";
    while (k > 0) text += digits[--k];
    return text;
}

std::string AngleText() { return NumberToText(Round(ToExtended(Angle))); }

std::string PowerText() {
    Extended power = ToExtended(Power);
    int32_t t = Trunc(power);
    int32_t f = Trunc((power - ToExtended(t)) * ToExtended(1000));
    return NumberToText(t) + "." + NumberToText(f);
}

void DrawStatusLine() {
    DrawText(1, 1, StatusColour, "\xE0 = " + AngleText());
    DrawText(1, 9, StatusColour, "Kraft = " + PowerText());
}
