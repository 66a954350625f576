#pragma once
// Damage to a pack's PNG picture that its read cannot see, every chunk's CRC made right again:
// the compressed image data scrambled, or a header that claims 60,000 x 60,000 pixels. Both pass
// the pack's read and fail when the picture is decoded on its first use.
#include <cstdint>
#include <string>

#include "ui/core/PngData.h"

namespace damaged_png {

inline uint32_t Big32At(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline void PutBig32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Sets the CRC of the chunk at at to what its type and data give.
inline void RightCrc(std::string& bytes, size_t at) {
    const uint32_t length = Big32At(bytes, at);
    PutBig32(bytes, at + 8 + length,
             PngCrc32(reinterpret_cast<const uint8_t*>(bytes.data() + at + 4), length + 4));
}

// Every byte of the image data chunks of the PNG at png inverted (the zlib header too, so that
// no decoder reads a row of it).
inline void ScrambleImageData(std::string& bytes, size_t png) {
    for (size_t at = png + 8; at + 12 <= bytes.size();) {
        const uint32_t length = Big32At(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT") {
            for (size_t i = at + 8; i < at + 8 + length; ++i)
                bytes[i] = static_cast<char>(~bytes[i]);
            RightCrc(bytes, at);
        }
        if (type == "IEND") return;
        at += 12 + length;
    }
}

// The header of the PNG at png claims 60,000 x 60,000 pixels.
inline void ClaimHugeSize(std::string& bytes, size_t png) {
    const size_t header = png + 8;
    PutBig32(bytes, header + 8, 60000);
    PutBig32(bytes, header + 12, 60000);
    RightCrc(bytes, header);
}

struct TDamage {
    const char* Name;
    void (*Apply)(std::string& bytes, size_t png);
};
inline const TDamage kDamages[] = {
    {"compressed data scrambled", ScrambleImageData},
    {"a header of 60,000 x 60,000 pixels", ClaimHugeSize},
};

// Where the first picture after the element's name starts in a pack (its glyph's, or its image's
// when it has no glyph picture); npos when there is none.
inline size_t ElementPicture(const std::string& pack, const std::string& element) {
    const auto length = static_cast<uint32_t>(element.size()); // a pack's strings: little-endian length
    const std::string name = std::string(reinterpret_cast<const char*>(&length), 4) + element;
    const size_t at = pack.find(name);
    if (at == std::string::npos) return at;
    return pack.find("\x89PNG\r\n\x1a\n", at + name.size());
}

} // namespace damaged_png
