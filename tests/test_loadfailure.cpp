// A picture load that fails never leaves a half-made picture counted: the
// count stays where it was, the pictures below it are untouched, and the next
// load fills the same slot. The stops are caught as exceptions (Run.hooks.programEnd)
// so that the state each one leaves can be looked at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "host/run.h"
#include "imagefiles/loadimage.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "tests/support/bmp.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

struct Stopped {
    uint8_t status;
};

uint8_t ThrowStop(uint32_t, uint8_t status) { throw Stopped{status}; }

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> WithStoredSize(std::vector<uint8_t> bytes, uint32_t size) {
    PutLong(bytes, 2, size);
    return bytes;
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
        ::Run.hooks.programEnd = ThrowStop;
    }
    void TearDown() override {
        ::Run.hooks.programEnd = nullptr;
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
    const std::vector<uint8_t> scx = MakeScx(10, 10, Pattern(10, 10));
    const std::vector<uint8_t> bmp = MakeBmp(BmpOf(5, 3, Pattern(5, 3)));  // rows of 5 + 3 bytes
    BmpLayout deep = BmpOf(4, 4, {});
    deep.bits = 24;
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
        {"BMP of 24 bits", MakeBmp(deep), 1, 0, 0, false},
        {"BMP 321 wide", Cut(MakeBmp(BmpOf(321, 1, {})), 1078), 1, 0, 0, false},
        {"BMP of height 0", MakeBmp(BmpOf(5, 0, {})), 200, 0, 0, true},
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
