// The CRC that checks PNG chunks: known check values, and random runs of every length around the
// folding's steps at every alignment against a bit-by-bit reference, through the tables and through
// the folding where the processor has it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ui/core/PngData.h"

namespace {
uint32_t BitwiseCrc(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}
} // namespace

TEST(PngCrc, KnownCheckValues) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"IEND", 0xAE426082u}, // the end chunk every PNG closes with
        {std::string(4096, '\0'), 0xC71C0011u},
        {std::string(1000, '\xFF'), 0xE0533230u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        EXPECT_EQ(PngCrc32(Bytes(c.bytes), c.bytes.size()), c.crc);
        EXPECT_EQ(PngCrc32ByTables(Bytes(c.bytes), c.bytes.size()), c.crc);
    }
}

TEST(PngCrc, RandomRunsAgreeWithTheBitwiseReference) {
    std::mt19937 random(20261211);
    std::vector<uint8_t> data(70000);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 300; ++size)
        sizes.push_back(size); // every step of the folding: below 64, 64-byte blocks, 16-byte rests, tails
    for (size_t size : {1023u, 1024u, 4097u, 65536u, 69990u})
        sizes.push_back(size);
    for (size_t size : sizes)
        for (size_t offset : {0u, 1u, 3u, 7u, 8u}) {
            const uint8_t* p = data.data() + offset;
            const uint32_t expected = BitwiseCrc(p, size);
            ASSERT_EQ(PngCrc32(p, size), expected) << size << " bytes at offset " << offset;
            ASSERT_EQ(PngCrc32ByTables(p, size), expected) << size << " bytes at offset " << offset;
        }
    std::printf("folding on this processor: %s\n", PngCrc32Folds() ? "yes" : "no");
}
