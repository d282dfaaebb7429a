// The Windows icon file: its header and directory point at each picture.
#include <gtest/gtest.h>

#include "files/icofile.h"

// Builds an icon from three small made-up pictures and reads it back low byte first, checking the
// header, then each directory entry and the bytes it points at.
static uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

TEST(IcoFile, DirectoryPointsAtEachPictureInTurn) {
    const std::vector<IcoPicture> pictures = {{16, {1, 2, 3}}, {48, {4, 5}}, {256, {6, 7, 8, 9}}};
    const std::vector<uint8_t> ico = IcoFile(pictures);
    // The pictures hold 3 + 2 + 4 bytes, so 63 in all; a wrong size stops here, before the
    // unchecked indexing below.
    ASSERT_EQ(ico.size(), 6u + 3 * 16 + 9);
    EXPECT_EQ(Le16(ico, 0), 0u);
    EXPECT_EQ(Le16(ico, 2), 1u);  // an icon
    EXPECT_EQ(Le16(ico, 4), 3u);
    uint32_t offset = 6 + 3 * 16;
    for (size_t i = 0; i < pictures.size(); i++) {
        const size_t entry = 6 + 16 * i;
        // The side has one byte, so 256 is written as 0.
        const uint8_t side = pictures[i].size == 256 ? 0 : uint8_t(pictures[i].size);
        EXPECT_EQ(ico[entry], side) << i;
        EXPECT_EQ(ico[entry + 1], side) << i;
        EXPECT_EQ(Le32(ico, entry + 8), pictures[i].png.size()) << i;
        EXPECT_EQ(Le32(ico, entry + 12), offset) << i;
        for (size_t k = 0; k < pictures[i].png.size(); k++) EXPECT_EQ(ico[offset + k], pictures[i].png[k]) << i;
        // Pictures lie back to back: offsets 54, 57, 59.
        offset += uint32_t(pictures[i].png.size());
    }
}
