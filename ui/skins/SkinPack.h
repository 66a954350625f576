#pragma once
// The byte form of a skin (the skin pack): primitive readers and writers and the stream window
// through which pictures reach the PNG reader.
//
// A pack is read in two ways that raise the same errors. The check (ReadPack without build,
// TPackCheck in SkinPack.cpp) walks a pack in memory over its bytes in place, its cursor passed by
// value from step to step so that it stays in a register: strings are skipped where they lie, the
// data of the built-in property classes is stepped over by its known size or as a string (any other
// class reads it through the stream into one scratch property of its class), every picture is
// checked as a PNG, and nothing is allocated. The build (ReadPack with build, the group and element
// ReadRecord) reads a memory stream's bytes in place and any other stream field by field; a stream
// that is not a resource view (the user's skin-library file) is built at once, which checks it
// alike. A pack read finds each property class by name once (TPropertyClasses: the names as stored,
// kept in place without a heap block; a name in another letter case asks the registry again and
// finds the same class). Tests hold the two ways to the same errors: each kind of damage read from
// a resource fails with the class and text of the same bytes read from a stream. The check runs on
// the starting thread: under Wine a thread's start and wait cost more than the whole check.
#include <cstdint>

#include "platform/core/Streams.h"
#include "platform/graphics/Graphics.h"

// A window [Start, End) over another stream. Reads are not limited to the window; seeks are.
class TdxSkinPartStream : public TStream {
public:
    VZ_CLASS(TdxSkinPartStream, TStream)
    explicit TdxSkinPartStream(TStream* source = nullptr) : Source(source) {}

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return End - Start; }

    void Initialize(TStream* source, int32_t start, int32_t end);
    void SetBounds(int32_t start, int32_t end);

    TStream* Source;
    int32_t Start = 0;
    int32_t End = 0;
};

// The one window every picture read goes through.
TdxSkinPartStream* SkinPartStream();

// Every read gets all its bytes or raises EReadError "Stream read error". Lengths are checked
// against the bytes that remain before anything is allocated.
AnsiString ReadPackString(TStream* stream);
void WritePackString(TStream* stream, const AnsiString& value);
int32_t ReadPackInteger(TStream* stream);
void WritePackInteger(TStream* stream, int32_t value);
uint8_t ReadPackByte(TStream* stream);
void WritePackByte(TStream* stream, uint8_t value);
uint16_t ReadPackWord(TStream* stream);
double ReadPackDouble(TStream* stream);
TRect ReadPackRect(TStream* stream);
void WritePackRect(TStream* stream, const TRect& value);
TSize ReadPackSize(TStream* stream);
void WritePackSize(TStream* stream, const TSize& value);
// Raises EReadError unless count bytes remain from the position.
void CheckPackBytesLeft(TStream* stream, int64_t count);

// False (version untouched) when the 6 signature bytes are short or not "dxSkin".
bool ReadPackHeader(TStream* stream, double& version);
void WritePackHeader(TStream* stream);
// EdxSkin with the version message below 1.0.
void CheckPackVersion(double version);

constexpr double dxSkinStreamVersion = 1.02;
