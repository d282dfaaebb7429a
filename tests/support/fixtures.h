// fixtures.h - test fixtures shared by the loader and data tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "screen/display.h"
#include "tests/support/run.h"

// Gives back the block of every picture in the ImageTable and empties it.
inline void ReleaseAllPictures() {
    for (ImageSlot& s : ImageTable.slots)
        if (s.pixels) ReleaseMemory(s.pixels, uint32_t(s.width) * s.height);
    ImageTable = {};
}

// A scratch folder as the current directory, and an empty image table.
struct ScratchFolder : testing::Test {
    TempDir dir;
    std::filesystem::path previous;
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        ImageTable = {};
    }
    void TearDown() override {
        ReleaseAllPictures();
        std::filesystem::current_path(previous);
    }
};
