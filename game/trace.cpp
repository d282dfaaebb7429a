// trace.cpp - the trace line of the game state.
#include "game/trace.h"

#include <charconv>
#include <cstring>
#include <string>

#include "arith/shortest.h"
#include "game/aim.h"
#include "game/particle.h"

// The trace is written for every frame, so a line is put together in one
// buffer without allocating, and a stored value's text is made again only
// when the value has changed since the last line: most fields of most
// frames are the same as in the frame before.
struct TraceWriter {
    char* at;
    char* end;
};

static void Put(TraceWriter& w, const char* text, size_t length) {
    std::memcpy(w.at, text, length);
    w.at += length;
}

template <size_t N>
static void PutText(TraceWriter& w, const char (&text)[N]) {
    Put(w, text, N - 1);
}

static void PutInt(TraceWriter& w, long value) { w.at = std::to_chars(w.at, w.end, value).ptr; }

struct RealText {
    bool made;
    Real48 value;
    uint8_t length;
    char text[32];
};

// One for each stored value of a line: angle, power, then x, y, vx, vy, ay of each particle.
static RealText RealTexts[2 + ParticleCount * 5];

size_t WriteShortestReal(char* out, Real48 r) {
#if defined(__cpp_lib_to_chars)
    // Shortest round trip: to_chars without a precision.
    return size_t(std::to_chars(out, out + 31, ToDouble(r)).ptr - out);
#else
    return ShortestDouble(out, ToDouble(r));
#endif
}

std::string ShortestReal(Real48 r) {
    char text[32];
    return std::string(text, WriteShortestReal(text, r));
}

static void PutReal(TraceWriter& w, RealText& cache, Real48 r) {
    if (!cache.made || std::memcmp(cache.value.bytes, r.bytes, sizeof r.bytes) != 0) {
        cache.length = uint8_t(WriteShortestReal(cache.text, r));
        cache.value = r;
        cache.made = true;
    }
    Put(w, cache.text, cache.length);
}

size_t WriteTraceLine(char* line, uint32_t frame) {
    TraceWriter w = {line, line + TraceLineMax};
    RealText* cache = RealTexts;
    PutText(w, "{\"frame\":");
    PutInt(w, long(frame));
    PutText(w, ",\"angle\":");
    PutReal(w, *cache++, Angle);
    PutText(w, ",\"power\":");
    PutReal(w, *cache++, Power);
    PutText(w, ",\"swing\":");
    PutInt(w, SwingCounter);
    PutText(w, ",\"powerStep\":");
    PutInt(w, PowerStep);
    PutText(w, ",\"angleLocked\":");
    PutText(w, AngleLocked ? "1" : "0");
    PutText(w, ",\"powerLocked\":");
    PutText(w, PowerLocked ? "1" : "0");
    PutText(w, ",\"p\":[");
    for (int i = 0; i < ParticleCount; i++) {
        const Particle& p = Particles[i];
        if (i) PutText(w, ",");
        PutText(w, "[");
        for (Real48 r : {p.x, p.y, p.vx, p.vy, p.ay}) {
            PutReal(w, *cache++, r);
            PutText(w, ",");
        }
        PutInt(w, p.colour);
        PutText(w, p.stopped ? ",1" : ",0");
        PutText(w, p.inWater ? ",1]" : ",0]");
    }
    PutText(w, "]}");
    return size_t(w.at - line);
}

std::string TraceLine(uint32_t frame) {
    char line[TraceLineMax];
    return std::string(line, WriteTraceLine(line, frame));
}
