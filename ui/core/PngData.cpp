#include "ui/core/PngData.h"

#include <array>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "platform/graphics/Graphics.h"

namespace {
const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void Invalid(const AnsiString& what) {
    throw EInvalidGraphic("PNG image is not valid: " + what);
}

uint32_t Big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Eight tables, so that the CRC takes eight bytes a step: the packs' pictures are checked at start.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& Tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        return t;
    }();
    return tables;
}
// The CRC register (the value before the final inversion) carried over size bytes, eight a step.
uint32_t SlicedCrc(uint32_t c, const uint8_t* p, size_t size) {
    const CrcTables& t = Tables();
    for (; size >= 8; p += 8, size -= 8) {
        uint32_t lo = c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    if (size >= 4) {
        c ^= uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
        p += 4;
        size -= 4;
    }
    for (; size > 0; ++p, --size)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__i386__) || defined(__x86_64__)
// Below this many bytes the tables are as quick as folding.
constexpr size_t kFoldingMinimum = 64;

bool ProcessorFolds() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_PCLMUL) && (ecx & bit_SSSE3) && (ecx & bit_SSE4_1);
}

#define VZ_FOLDING __attribute__((target("pclmul,ssse3,sse4.1")))

VZ_FOLDING inline __m128i Load(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

// x multiplied by the two halves of k, added to next.
VZ_FOLDING inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// The CRC register carried over size bytes (at least kFoldingMinimum) by carry-less multiplication:
// 64 bytes a step in four lanes while four blocks of 16 remain, 16 bytes a step after that, then
// reduced to 32 bits (Barrett). The constants are powers of x modulo the reflected polynomial, and
// the polynomial with its quotient for the reduction. A size that is no multiple of 16 gets zeros
// before its first block: with the register folded into the first four bytes (the register starts
// from zero), leading zeros change nothing, so no byte is left over for the tables. The first block
// is shifted in a register (no copy through memory), the rest are read in place.
VZ_FOLDING uint32_t FoldedCrc(uint32_t crc, const uint8_t* p, size_t size) {
    static const uint64_t k1k2[2] = {0x0154442bd4, 0x01c6e41596};
    static const uint64_t k3k4[2] = {0x01751997d0, 0x00ccaa009e};
    static const uint64_t k5k0[2] = {0x0163cd6124, 0};
    static const uint64_t poly[2] = {0x01db710641, 0x01f7011641};
    // The first block shifted by the lead, the register folded in; the rest are whole blocks in place.
    alignas(16) static const uint8_t kShifts[32] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                                    0x80, 0x80, 0x80, 0x80, 0x80, 0,    1,    2,    3,    4,    5,
                                                    6,    7,    8,    9,    10,   11,   12,   13,   14,   15};
    const size_t lead = (16 - size % 16) % 16;
    const __m128i first = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = _mm_shuffle_epi8(first, Load(kShifts + 16 - lead));
    p += 16 - lead;
    size = size + lead - 32; // a multiple of 16, after the second block
    __m128i x2 = Load(p);
    // A lead above 12 moves the register's last bytes on into the second block.
    if (lead > 12) x2 = _mm_xor_si128(x2, _mm_cvtsi32_si128(static_cast<int>(crc >> (8 * (16 - lead)))));
    p += 16;
    if (size >= 32) {
        __m128i x3 = Load(p), x4 = Load(p + 16);
        __m128i k = Load(k1k2);
        for (p += 32, size -= 32; size >= 64; p += 64, size -= 64) {
            x1 = Fold(x1, k, Load(p));
            x2 = Fold(x2, k, Load(p + 16));
            x3 = Fold(x3, k, Load(p + 32));
            x4 = Fold(x4, k, Load(p + 48));
        }
        k = Load(k3k4);
        x1 = Fold(Fold(Fold(x1, k, x2), k, x3), k, x4);
    } else {
        x1 = Fold(x1, Load(k3k4), x2);
    }
    __m128i k = Load(k3k4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = Fold(x1, k, Load(p));
    // 128 bits to 64, then to 32.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = Load(k5k0);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), _mm_srli_si128(x1, 4));
    k = Load(poly);
    __m128i x2r = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2r = _mm_clmulepi64_si128(_mm_and_si128(x2r, low32), k, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2r), 1));
}
#undef VZ_FOLDING
#endif
} // namespace

uint32_t PngCrc32ByTables(const uint8_t* data, size_t size) {
    return SlicedCrc(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

bool PngCrc32Folds() {
#if defined(__i386__) || defined(__x86_64__)
    static const bool folds = ProcessorFolds();
    return folds;
#else
    return false;
#endif
}

uint32_t PngCrc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
#if defined(__i386__) || defined(__x86_64__)
    if (size >= kFoldingMinimum && PngCrc32Folds()) return FoldedCrc(c, data, size) ^ 0xFFFFFFFFu;
#endif
    return SlicedCrc(c, data, size) ^ 0xFFFFFFFFu;
}

namespace {

// A chunk type as a big-endian word, compared with the types below without making a name.
constexpr uint32_t ChunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint8_t(name[3]);
}
constexpr uint32_t kIHDR = ChunkType("IHDR"), kPLTE = ChunkType("PLTE"), kIDAT = ChunkType("IDAT"),
                   kIEND = ChunkType("IEND");
constexpr uint32_t kEmptyEndCrc = 0xAE426082u;

// A chunk type is four ASCII letters.
void CheckTypeLetters(const uint8_t* type) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t letter = type[i] & ~0x20;
        if (letter < 'A' || letter > 'Z') Invalid("a chunk type is not four letters");
    }
}

AnsiString TypeName(const uint8_t* type) {
    return AnsiString(reinterpret_cast<const char*>(type), 4);
}

bool ValidDepth(uint8_t colorType, uint8_t depth) {
    switch (colorType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

TdxPngHeader ReadHeader(const uint8_t* data, uint32_t length) {
    if (length != 13) Invalid("the header chunk is not 13 bytes");
    uint32_t width = Big32(data), height = Big32(data + 4);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        Invalid("the header's size is out of range");
    TdxPngHeader header;
    header.Width = static_cast<int>(width);
    header.Height = static_cast<int>(height);
    header.BitDepth = data[8];
    header.ColorType = data[9];
    if (!ValidDepth(header.ColorType, header.BitDepth)) Invalid("the header's colour type and bit depth");
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) Invalid("the header's compression, filter or interlace");
    return header;
}
} // namespace

bool HasPngSignature(const uint8_t* data, size_t size) {
    return size >= sizeof(kSignature) && std::memcmp(data, kSignature, sizeof(kSignature)) == 0;
}

TdxPngHeader CheckPngData(const uint8_t* data, size_t size) {
    if (!HasPngSignature(data, size)) Invalid("no PNG signature");
    TdxPngHeader header;
    bool palette = false, imageData = false;
    size_t at = sizeof(kSignature);
    for (bool first = true;; first = false) {
        if (size - at < 12) Invalid("cut short");
        uint32_t length = Big32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) Invalid("a chunk runs past the end");
        const uint8_t* type = data + at + 4;
        const uint8_t* body = type + 4;
        const uint32_t kind = Big32(type);
        CheckTypeLetters(type);
        // The empty end chunk every picture closes with has one CRC, that of its type alone.
        const uint32_t crc = length == 0 && kind == kIEND ? kEmptyEndCrc : PngCrc32(type, length + 4);
        if (crc != Big32(body + length)) Invalid("the CRC of chunk " + TypeName(type));
        at += length + 12;
        if (first != (kind == kIHDR)) Invalid("the header chunk is not first and alone");
        if (first) {
            header = ReadHeader(body, length);
        } else if (kind == kPLTE) {
            palette = true;
        } else if (kind == kIDAT) {
            if (header.ColorType == 3 && !palette) Invalid("image data before the palette");
            imageData = true;
        } else if (kind == kIEND) {
            if (!imageData) Invalid("no image data");
            return header;
        } else if (!(type[0] & 0x20)) {
            Invalid("unknown critical chunk " + TypeName(type));
        }
    }
}
