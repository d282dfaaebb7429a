// A picture load that fails never leaves a half-made picture counted: the
// count stays where it was, the pictures below it are untouched, and the next
// load fills the same slot. The stops are caught as exceptions (TestProgramEnd)
// so that the state each one leaves can be looked at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "imagefiles/loadimage.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/support/headless_hooks.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

struct Stopped {
    uint8_t status;
};

void ThrowStop(uint8_t status) { throw Stopped{status}; }

void PutLong(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An 8-bit BMP of the common layout, rows padded to a multiple of 4.
std::vector<uint8_t> MakeBmp(uint32_t width, uint32_t height, uint16_t bits = 8) {
    const uint32_t w = width & 0xFFFF, h = height & 0xFFFF, pad = (4 - w % 4) % 4;
    std::vector<uint8_t> file(1078, 0);
    file[0] = 'B', file[1] = 'M';
    PutLong(file, 10, 1078);
    PutLong(file, 14, 40);
    PutLong(file, 18, width);
    PutLong(file, 22, height);
    file[26] = 1;
    file[28] = uint8_t(bits), file[29] = uint8_t(bits >> 8);
    for (int i = 54; i < 1078; i++) file[size_t(i)] = uint8_t(i * 3);
    for (uint32_t r = 0; r < h && bits == 8; r++) {
        for (uint32_t x = 0; x < w; x++) file.push_back(uint8_t(x * 5 + r * 11 + 1));
        for (uint32_t k = 0; k < pad; k++) file.push_back(0xC0);
    }
    PutLong(file, 2, uint32_t(file.size()));
    return file;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> WithStoredSize(std::vector<uint8_t> bytes, uint32_t size) {
    PutLong(bytes, 2, size);
    return bytes;
}

std::vector<uint8_t> Pattern(uint32_t size) {
    std::vector<uint8_t> p(size);
    for (uint32_t i = 0; i < size; i++) p[i] = uint8_t(i * 7 + 1);
    return p;
}

// Files the file service has open now; closes them.
int CloseOpenFiles() {
    int closed = 0;
    for (int fd = 0; fd < 1024; fd++) {
        DosFile file{fd};
        if (FileClose(file) == DosOk) closed++;
    }
    return closed;
}

struct LoadFailure : testing::Test {
    TempDir dir;
    fs::path previous;
    uint32_t heapBefore = 0;
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(dir.path);
        ImageTable = {};
        heapBefore = HeapInUse();
        TestProgramEnd = ThrowStop;
    }
    void TearDown() override {
        TestProgramEnd = nullptr;
        CloseOpenFiles();
        for (ImageSlot& s : ImageTable.slots)
            if (s.pixels) ReleaseMemory(s.pixels, uint32_t(s.width) * s.height);
        ImageTable = {};
        EXPECT_EQ(HeapInUse(), heapBefore) << "a block was neither in a slot nor given back";
        fs::current_path(previous);
    }
    // The status the load stopped with, or nothing when it returned. What
    // the stop writes is caught, so that the test's output stays readable.
    std::optional<uint8_t> Load(const std::string& name, std::string* said = nullptr) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::optional<uint8_t> status;
        try {
            LoadImage(name);
        } catch (const Stopped& stop) {
            status = stop.status;
        }
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        if (said) *said = out + err;
        return status;
    }
};

struct FailingFile {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t status;
    uint32_t blockAtSlot0;  // bytes of a pixel block that the failed load took and left
    uint32_t blockElsewhere;
    bool leftOpen;          // the loader closes the file itself only before a message of its own
    bool fillHeap = false;  // heap nearly used up before the load
    bool folder = false;    // a folder of that name in place of the file
};

std::vector<FailingFile> FailingFiles() {
    const std::vector<uint8_t> scx = MakeScx(10, 10, Pattern(100));
    const std::vector<uint8_t> bmp = MakeBmp(5, 3);  // rows of 5 + 3 bytes
    return {
        {"a folder, not a file", {}, 5, 0, 0, false, false, true},
        {"empty file", {}, 100, 0, 0, true},
        {"one byte", {'R'}, 100, 0, 0, true},
        {"no signature", {'G', 'I', 'F', '8', '9', 'a'}, 1, 0, 0, false},
        {"SCX ends in its height", Cut(scx, 7), 100, 0, 0, true},
        {"SCX lacks its last pixel", Cut(scx, scx.size() - 1), 100, 100, 100, true},
        {"SCX beyond the heap", MakeScx(1000, 700, {}), 203, 0, 0, true},
        {"SCX with the heap used up", scx, 203, 0, 0, true, true},
        {"BMP ends before its bits per pixel", Cut(bmp, 29), 100, 0, 0, true},
        {"BMP of 24 bits", MakeBmp(4, 4, 24), 1, 0, 0, false},
        {"BMP 321 wide", Cut(MakeBmp(321, 1), 1078), 1, 0, 0, false},
        {"BMP of height 0", MakeBmp(5, 0), 200, 0, 0, true},
        // Only slot 0 reads the colour table, before the block is taken.
        {"BMP ends in its colours", Cut(bmp, 600), 100, 0, 15, true},
        {"BMP ends in a row", Cut(bmp, 1078 + 8 + 2), 100, 15, 15, true},
        {"BMP ends in its last padding", Cut(bmp, bmp.size() - 1), 100, 15, 15, true},
        {"BMP whose padding comes out negative", WithStoredSize(bmp, 0), 100, 15, 15, true},
        {"BMP with the heap used up", bmp, 203, 0, 0, true, true},
    };
}

TEST_F(LoadFailure, EveryFailureLeavesTheCountAndTheCountedPicturesAlone) {
    WriteFile("gut.scx", MakeScx(3, 2, {1, 2, 3, 4, 5, 6}));
    for (const FailingFile& f : FailingFiles()) {
        fs::remove_all("kanal.scx");
        if (f.folder)
            fs::create_directory("kanal.scx");
        else
            WriteFile("kanal.scx", f.bytes);
        // Slot 0 reads a BMP's colours, slot 1 comes after a good picture, and
        // after slot 255 the count would wrap to 0.
        for (int target : {0, 1, 255}) {
            SCOPED_TRACE(std::string(f.what) + ", into slot " + std::to_string(target));
            ImageTable = {};
            if (target == 1) {
                ASSERT_EQ(Load("gut.scx"), std::nullopt);
            }
            ImageTable.count = uint8_t(target);
            const ImageSlot before = ImageTable.slots[0];
            const uint32_t heap = HeapInUse();
            void* filler = f.fillHeap ? AllocMemory(HeapSize - heap - 10) : nullptr;

            std::string said;
            EXPECT_EQ(Load("kanal.scx", &said), f.status) << said;
            ReleaseMemory(filler, HeapSize - heap - 10);

            EXPECT_EQ(ImageTable.count, target) << "a half-made picture was counted";
            if (target == 1) {
                EXPECT_EQ(ImageTable.slots[0].pixels, before.pixels);
                EXPECT_EQ(ImageTable.slots[0].width, 3);
                EXPECT_EQ(std::memcmp(ImageTable.slots[0].pixels, "\1\2\3\4\5\6", 6), 0);
            }
            const uint32_t block = target == 0 ? f.blockAtSlot0 : f.blockElsewhere;
            EXPECT_EQ(HeapInUse() - heap, block) << "the block that a failed load took stays";
            EXPECT_EQ(CloseOpenFiles(), f.leftOpen ? 1 : 0);

            // The next load fills the very slot the failed one was filling.
            ImageSlot& slot = ImageTable.slots[target];
            if (slot.pixels) ReleaseMemory(slot.pixels, uint32_t(slot.width) * slot.height);
            slot = {};
            ASSERT_EQ(Load("gut.scx"), std::nullopt);
            EXPECT_EQ(ImageTable.count, uint8_t(target + 1));
            ASSERT_NE(slot.pixels, nullptr);
            EXPECT_EQ(slot.width, 3);
            EXPECT_EQ(slot.height, 2);
            EXPECT_EQ(std::memcmp(slot.pixels, "\1\2\3\4\5\6", 6), 0);
            for (ImageSlot& s : ImageTable.slots) {
                if (s.pixels) ReleaseMemory(s.pixels, uint32_t(s.width) * s.height);
                s = {};
            }
            ASSERT_EQ(HeapInUse(), heapBefore);
        }
    }
}

}  // namespace
