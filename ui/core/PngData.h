#pragma once
// The structure of PNG bytes, checked without decoding: what a picture keeps until it is first used.
//
// The empty end chunk every picture closes with is compared with its one CRC instead of computed.
#include <cstddef>
#include <cstdint>

// True when the bytes begin with the 8-byte PNG signature.
bool HasPngSignature(const uint8_t* data, size_t size);

// The CRC-32 of PNG chunks (and zlib, gzip): reflected polynomial 0xEDB88320, starting and ending
// inverted. Runs of 64 bytes or more are folded whole by carry-less multiplication where the
// processor has it (checked once, at the first call); shorter ones go through tables eight bytes a
// step. Both give the same value.
uint32_t PngCrc32(const uint8_t* data, size_t size);
// The same CRC through the tables alone, on any processor.
uint32_t PngCrc32ByTables(const uint8_t* data, size_t size);
// Whether PngCrc32 folds long runs on this processor.
bool PngCrc32Folds();

struct TdxPngHeader {
    int Width = 0;
    int Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColorType = 0;
};

// Checks the signature, every chunk's length and CRC, the header chunk first and valid, a palette
// where the colour type needs one, image data, and the end chunk; bytes after the end chunk are
// left alone, as decoders do. Raises EInvalidGraphic "PNG image is not valid: <what>" otherwise.
TdxPngHeader CheckPngData(const uint8_t* data, size_t size);
