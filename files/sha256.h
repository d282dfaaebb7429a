// sha256.h - SHA-256 (FIPS 180-4), to tell data files apart in recordings.
//
//   Sha256 h; Sha256Start(h); Sha256Add(h, bytes, n); std::string hex = Sha256Hex(h);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
    uint32_t state[8];
    uint64_t length;  // bytes added
    uint8_t block[64];
    size_t used;  // bytes of block filled
};

void Sha256Start(Sha256& h);
void Sha256Add(Sha256& h, const void* data, size_t length);
// Ends the hash; 64 lower-case hex digits.
std::string Sha256Hex(Sha256& h);
