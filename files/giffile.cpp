// giffile.cpp - checked animated GIF files (giffile.h), with an LZW coder
// of our own: giflib's spends most of its time in its hash table.
#include "files/giffile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/outfile.h"
#include "files/quote.h"

static void PutWord16(std::vector<uint8_t>& bytes, int v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}

// What has been put together goes to the file; the first failure is kept.
static bool Flush(GifOutput& out, std::string& error) {
    errno = 0;
    if (std::fwrite(out.bytes.data(), 1, out.bytes.size(), out.out.file) != out.bytes.size()) {
        out.writeErrno = errno;
        error = WriteFailure(out.path, out.writeErrno);
        out.bytes.clear();
        return false;
    }
    out.bytes.clear();
    return true;
}

bool GifCreate(GifOutput& out, const std::string& path, int width, int height, std::string& error) {
    out = GifOutput{};
    out.path = path;
    out.width = width;
    out.height = height;
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        error =
            "cannot write " + ShownName(path) + ": a GIF of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (!OutputOpen(out.out, path, error)) return false;
    out.open = true;
    return true;
}

static void PutColours(std::vector<uint8_t>& bytes, const uint8_t* rgb) { bytes.insert(bytes.end(), rgb, rgb + 768); }

// The screen, with the first picture's colours as the file's, and the loop.
static void StartScreen(GifOutput& out, const uint8_t* rgb) {
    std::vector<uint8_t>& b = out.bytes;
    const char* head = "GIF89a";
    b.insert(b.end(), head, head + 6);
    PutWord16(b, out.width);
    PutWord16(b, out.height);
    b.push_back(0xF7);  // a table of 256 colours, 8 bits of colour resolution
    b.push_back(0);     // background
    b.push_back(0);     // square pixels
    PutColours(b, rgb);
    std::memcpy(out.fileRgb, rgb, sizeof out.fileRgb);
    const uint8_t loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    b.insert(b.end(), loop, loop + sizeof loop);
    out.started = true;
}

// The LZW code of a w x h rectangle of 8-bit pixels (rows row bytes apart),
// in sub-blocks of 255 bytes. The dictionary is a tree: each code's first
// child and next sibling, and the byte that leads to it.
static void PutLzw(std::vector<uint8_t>& b, const uint8_t* pixels, size_t row, int w, int h) {
    constexpr int Clear = 256, End = 257, MaxCodes = 4096;
    static uint16_t firstChild[MaxCodes], nextSibling[MaxCodes];
    static uint8_t byteOf[MaxCodes];
    b.push_back(8);  // minimum code size
    size_t blockStart = b.size();
    b.push_back(0);
    uint32_t bits = 0;
    int bitCount = 0;
    auto put = [&](int code, int size) {
        bits |= uint32_t(code) << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            b.push_back(uint8_t(bits));
            bits >>= 8;
            bitCount -= 8;
            if (b.size() - blockStart == 256) {
                b[blockStart] = 255;
                blockStart = b.size();
                b.push_back(0);
            }
        }
    };
    int codeSize = 9, next = End + 1;
    std::memset(firstChild, 0, sizeof firstChild);
    put(Clear, codeSize);
    int prefix = pixels[0];
    for (int y = 0; y < h; y++) {
        const uint8_t* line = pixels + size_t(y) * row;
        for (int x = y == 0 ? 1 : 0; x < w; x++) {
            const uint8_t k = line[x];
            int child = firstChild[prefix], before = 0;
            while (child != 0 && byteOf[child] != k) {
                before = child;
                child = nextSibling[child];
            }
            if (child != 0) {
                // Found: first among its siblings from now on, as the
                // pictures' runs ask for the same ones again and again.
                if (before != 0) {
                    nextSibling[before] = nextSibling[child];
                    nextSibling[child] = firstChild[prefix];
                    firstChild[prefix] = uint16_t(child);
                }
                prefix = child;
                continue;
            }
            put(prefix, codeSize);
            // Full a code before the end, as giflib clears, which every reader takes.
            if (next < MaxCodes - 1) {
                if (next == 1 << codeSize) codeSize++;
                byteOf[next] = k;
                nextSibling[next] = firstChild[prefix];
                firstChild[next] = 0;
                firstChild[prefix] = uint16_t(next);
                next++;
            } else {
                put(Clear, codeSize);
                std::memset(firstChild, 0, sizeof firstChild);
                codeSize = 9;
                next = End + 1;
            }
            prefix = k;
        }
    }
    put(prefix, codeSize);
    // The reader adds an entry for the last code too, and may widen its codes.
    if (next == 1 << codeSize && codeSize < 12) codeSize++;
    put(End, codeSize);
    if (bitCount > 0) put(0, 8 - bitCount);
    if (b.size() - blockStart == 1) {
        b.pop_back();
    } else {
        b[blockStart] = uint8_t(b.size() - blockStart - 1);
    }
    b.push_back(0);  // the end of the picture's blocks
}

// Shorter than this, browsers stretch a picture to 10 cs.
constexpr int64_t ShortestDelay = 2;

struct ChangedRect {
    int x, y, w, h;  // w == 0: nothing changed
};

static bool SameWord(const uint8_t* a, const uint8_t* b) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x == y;
}

// Where pixels differ from what is shown, as one rectangle.
static ChangedRect FindChange(const GifOutput& out, const uint8_t* pixels) {
    const size_t row = size_t(out.width);
    const uint8_t* shown = out.shownPixels.data();
    int top = 0, bottom = out.height - 1;
    while (top <= bottom && std::memcmp(pixels + top * row, shown + top * row, row) == 0) top++;
    if (top > bottom) return {0, 0, 0, 0};
    while (std::memcmp(pixels + bottom * row, shown + bottom * row, row) == 0) bottom--;
    int left = out.width, right = -1;
    for (int y = top; y <= bottom; y++) {
        const uint8_t* a = pixels + y * row;
        const uint8_t* b = shown + y * row;
        int x = 0;
        while (x + 8 <= left && SameWord(a + x, b + x)) x += 8;
        while (x < left && a[x] == b[x]) x++;
        left = std::min(left, x);
        int r = out.width - 1;
        while (r - 8 >= right && SameWord(a + r - 7, b + r - 7)) r -= 8;
        while (r > right && a[r] == b[r]) r--;
        right = std::max(right, r);
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

static bool WritePending(GifOutput& out, std::string& error) {
    const int delay = int(out.pendingUntil - out.centiseconds);
    out.centiseconds = out.pendingUntil;
    out.pending = false;
    const uint8_t* pixels = out.pendingPixels.data();
    const uint8_t* rgb = out.pendingRgb;
    if (!out.started) StartScreen(out, rgb);

    // Over the same colours only the change is drawn; else the whole.
    ChangedRect rect = {0, 0, out.width, out.height};
    if (!out.shownPixels.empty() && std::memcmp(rgb, out.shownRgb, sizeof out.shownRgb) == 0) {
        rect = FindChange(out, pixels);
        if (rect.w == 0) rect = {0, 0, 1, 1};  // a picture of its own all the same: it keeps its time
    }

    std::vector<uint8_t>& b = out.bytes;
    // The picture stays in place under the next; delay in hundredths.
    const uint8_t control[] = {0x21, 0xF9, 4, 1 << 2, uint8_t(delay), uint8_t(delay >> 8), 0, 0};
    b.insert(b.end(), control, control + sizeof control);
    b.push_back(0x2C);
    PutWord16(b, rect.x);
    PutWord16(b, rect.y);
    PutWord16(b, rect.w);
    PutWord16(b, rect.h);
    const bool ownColours = std::memcmp(rgb, out.fileRgb, sizeof out.fileRgb) != 0;
    b.push_back(ownColours ? 0x87 : 0);
    if (ownColours) PutColours(b, rgb);
    const size_t row = size_t(out.width);
    PutLzw(b, pixels + size_t(rect.y) * row + size_t(rect.x), row, rect.w, rect.h);
    if (!Flush(out, error)) return false;

    if (out.shownPixels.empty()) out.shownPixels.resize(row * size_t(out.height));
    for (int y = rect.y; y < rect.y + rect.h; y++)
        std::memcpy(out.shownPixels.data() + y * row + rect.x, pixels + y * row + rect.x, size_t(rect.w));
    std::memcpy(out.shownRgb, rgb, sizeof out.shownRgb);
    return true;
}

bool GifAddPicture(GifOutput& out, const uint8_t* pixels, const uint8_t* rgb, int64_t untilCentiseconds,
                   std::string& error) {
    const size_t size = size_t(out.width) * size_t(out.height);
    // The same picture again only stays longer, up to the longest delay a
    // picture can say (then it is a picture of its own).
    if (out.pending && untilCentiseconds - out.centiseconds <= 65535 &&
        std::memcmp(rgb, out.pendingRgb, sizeof out.pendingRgb) == 0 &&
        std::memcmp(pixels, out.pendingPixels.data(), size) == 0) {
        out.pendingUntil = untilCentiseconds;
        return true;
    }
    // A picture too short to show on its own replaces the waiting one.
    const bool replaces = out.pending && untilCentiseconds - out.pendingUntil < ShortestDelay;
    if (out.pending && !replaces && !WritePending(out, error)) return false;
    out.pendingPixels.assign(pixels, pixels + size);
    std::memcpy(out.pendingRgb, rgb, sizeof out.pendingRgb);
    out.pendingUntil = untilCentiseconds;
    out.pending = true;
    return true;
}

bool GifFinish(GifOutput& out, std::string& error) {
    if (!out.open) return true;
    if (out.pending && !WritePending(out, error)) {
        GifAbandon(out);
        return false;
    }
    if (!out.started) {
        error = "cannot write " + ShownName(out.path) + ": no picture was shown";
        GifAbandon(out);
        return false;
    }
    out.bytes.push_back(0x3B);  // the trailer
    out.open = false;
    if (!Flush(out, error)) {
        OutputDiscard(out.out);
        return false;
    }
    return OutputCommit(out.out, error);
}

void GifAbandon(GifOutput& out) {
    out.open = false;
    out.pending = false;
    OutputDiscard(out.out);
}
