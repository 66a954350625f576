#include "ui/skins/SkinPack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/core/PngData.h"
#include "ui/skins/SkinModel.h"

namespace {
const char kSignature[6] = {'d', 'x', 'S', 'k', 'i', 'n'};

[[noreturn]] void RaiseReadError() {
    throw EReadError("Stream read error");
}

// The resource pack being read, whose pictures keep views of its bytes rather than copies; the
// keeper holds the module that has the resource loaded while any view lives.
struct TResidentPack {
    TCustomMemoryStream* Stream = nullptr;
    std::shared_ptr<const void> Keeper;
};
TResidentPack residentPack;

std::shared_ptr<const void> ModuleKeeper(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCSTR>(address), &module))
        return nullptr;
    return std::shared_ptr<const void>(
        module, [](const void* held) { FreeLibrary(static_cast<HMODULE>(const_cast<void*>(held))); });
}

// Names stream as the resident pack while it lives.
class TResidentPackScope {
public:
    explicit TResidentPackScope(TCustomMemoryStream* stream)
        : TResidentPackScope(stream, ModuleKeeper(stream->Memory())) {}
    TResidentPackScope(TCustomMemoryStream* stream, std::shared_ptr<const void> keeper)
        : saved_(std::exchange(residentPack, TResidentPack{stream, std::move(keeper)})) {}
    ~TResidentPackScope() { residentPack = std::move(saved_); }
    TResidentPackScope(const TResidentPackScope&) = delete;
    TResidentPackScope& operator=(const TResidentPackScope&) = delete;

private:
    TResidentPack saved_;
};

// Property classes found by name while one pack is read: nothing registers or unregisters a class
// during a read, so a name asked again finds what it found before (the registry's search compares
// every registered class's name ignoring case, for each of a pack's hundreds of properties). Names
// are kept as stored, in place: a name that differs in letter case is asked of the registry once
// more and finds the same class; a name too long to keep is asked every time.
class TPropertyClasses {
public:
    // How a class's data lies in a pack: a fixed number of bytes, a string, or known only to the
    // class's own read.
    static constexpr int kString = -1, kOwnRead = -2;
    struct TFound {
        char Name[48];
        size_t Length = 0;
        TClass Class = nullptr;
        int Data = kOwnRead;
        // One property of the class that a check reads an own-read class's data into.
        std::unique_ptr<TdxSkinProperty> Scratch;
    };

    // The property class of a name; EClassNotFound for a name that is no property class.
    TFound& Find(std::string_view name) {
        for (size_t i = 0; i < count_; ++i)
            if (found_[i].Length == name.size() && std::memcmp(found_[i].Name, name.data(), name.size()) == 0)
                return found_[i];
        TClass aClass = FindClass(name);
        if (!aClass->InheritsFrom(TdxSkinProperty::StaticClass()))
            throw EClassNotFound(Format("Class %s not found", {aClass->ClassName()}));
        const bool kept = count_ < found_.size() && name.size() <= sizeof(TFound::Name);
        TFound& found = kept ? found_[count_++] : spare_;
        std::memcpy(found.Name, name.data(), kept ? name.size() : 0);
        found.Length = kept ? name.size() : 0;
        found.Class = aClass;
        found.Data = DataOf(aClass);
        found.Scratch.reset();
        return found;
    }

private:
    static int DataOf(TClass aClass) {
        if (aClass == TdxSkinIntegerProperty::StaticClass() || aClass == TdxSkinColor::StaticClass()) return 4;
        if (aClass == TdxSkinBooleanProperty::StaticClass()) return 1;
        if (aClass == TdxSkinRectProperty::StaticClass()) return 16;
        if (aClass == TdxSkinSizeProperty::StaticClass() || aClass == TdxSkinBorder::StaticClass()) return 8;
        if (aClass == TdxSkinStringProperty::StaticClass()) return kString;
        return kOwnRead;
    }

    std::array<TFound, 16> found_;
    size_t count_ = 0;
    TFound spare_;
};

// What one pack read shares: its property classes, and one buffer the class names are read into.
struct TPackScratch {
    TPropertyClasses Classes;
    AnsiString ClassName;
};
TPackScratch* packScratch = nullptr;

class TPackScratchScope {
public:
    TPackScratchScope() : saved_(std::exchange(packScratch, &scratch_)) {}
    ~TPackScratchScope() { packScratch = saved_; }
    TPackScratchScope(const TPackScratchScope&) = delete;
    TPackScratchScope& operator=(const TPackScratchScope&) = delete;

private:
    TPackScratch scratch_;
    TPackScratch* saved_;
};

// A picture of the resident pack kept as a view of its bytes; false where it takes the stream road.
bool KeepResidentPicture(TdxPNGImage& texture, TStream* stream, int64_t position, int32_t size) {
    if (stream != residentPack.Stream) return false;
    const auto* memory = static_cast<const uint8_t*>(residentPack.Stream->Memory());
    return texture.KeepPngMemory(memory + position, static_cast<size_t>(size), residentPack.Keeper);
}

// Loads the picture of size bytes at the stream's position through the shared window.
void LoadPicture(TdxPNGImage& texture, TStream* stream, int64_t position, int32_t size) {
    TdxSkinPartStream* window = SkinPartStream();
    window->Initialize(stream, static_cast<int32_t>(position), static_cast<int32_t>(position + size));
    try {
        texture.LoadFromStream(window);
    } catch (...) {
        window->Initialize(nullptr, 0, 0);
        throw;
    }
    window->Initialize(nullptr, 0, 0);
}

// Checks the picture of size bytes at the stream's position as a read would, keeping nothing: a
// PNG of the resident pack by its structure, anything else by decoding it.
void CheckPicture(TStream* stream, int64_t position, int32_t size) {
    if (size <= 0) return;
    if (stream == residentPack.Stream) {
        const auto* picture = static_cast<const uint8_t*>(residentPack.Stream->Memory()) + position;
        if (TdxPNGImage::KeepsPngMemory(picture, static_cast<size_t>(size))) {
            CheckPngData(picture, static_cast<size_t>(size));
            return;
        }
    }
    TdxPNGImage scratch;
    LoadPicture(scratch, stream, position, size);
}

template <class T> T ReadRaw(TStream* stream) {
    T value;
    if (stream->Read(&value, sizeof(value)) != static_cast<int>(sizeof(value))) RaiseReadError();
    return value;
}

template <class T> void WriteRaw(TStream* stream, const T& value) {
    stream->WriteBuffer(&value, sizeof(value));
}

// Where the records of a pack are read from: a stream, field by field through its reads...
class TStreamSource {
public:
    explicit TStreamSource(TStream* stream) : stream_(stream) {}
    int32_t Int() { return ReadPackInteger(stream_); }
    uint8_t Byte() { return ReadPackByte(stream_); }
    uint16_t Word() { return ReadPackWord(stream_); }
    TRect Rect() { return ReadPackRect(stream_); }
    TSize Size() { return ReadPackSize(stream_); }
    AnsiString Str() { return ReadPackString(stream_); }
    // A string read into a buffer that keeps its room from one string to the next.
    void StrInto(AnsiString& value) { value = ReadPackString(stream_); }
    void SkipStr() {
        const int32_t length = Int();
        if (length <= 0) return;
        CheckLeft(length);
        stream_->Seek(length, soCurrent);
    }
    void CheckLeft(int64_t count) { CheckPackBytesLeft(stream_, count); }
    // The stream, standing where the source stands; Resume after reading it directly.
    TStream* Stream() { return stream_; }
    void Resume() {}
    void Finish() {}

private:
    TStream* stream_;
};

// ...or the bytes of a memory stream in place, with no call per field. Both read the same values
// and fail alike: every field must arrive whole, as EReadError "Stream read error" says otherwise.
class TMemorySource {
public:
    explicit TMemorySource(TCustomMemoryStream* stream)
        : stream_(stream), data_(static_cast<const uint8_t*>(stream->Memory())), size_(stream->Size()),
          position_(stream->Position()) {}
    int32_t Int() { return Raw<int32_t>(); }
    uint8_t Byte() { return Raw<uint8_t>(); }
    uint16_t Word() { return Raw<uint16_t>(); }
    TRect Rect() {
        int32_t v[4];
        Take(v, sizeof(v));
        return TRect{v[0], v[1], v[2], v[3]};
    }
    TSize Size() {
        int32_t v[2];
        Take(v, sizeof(v));
        return TSize{v[0], v[1]};
    }
    AnsiString Str() {
        AnsiString value;
        StrInto(value);
        return value;
    }
    void StrInto(AnsiString& value) {
        const int32_t length = Int();
        if (length <= 0) {
            value.clear();
            return;
        }
        CheckLeft(length);
        value.assign(reinterpret_cast<const char*>(data_ + position_), static_cast<size_t>(length));
        position_ += length;
    }
    void SkipStr() {
        const int32_t length = Int();
        if (length <= 0) return;
        CheckLeft(length);
        position_ += length;
    }
    void CheckLeft(int64_t count) {
        if (count < 0 || size_ - position_ < count) RaiseReadError();
    }
    TStream* Stream() {
        stream_->SetPosition(position_);
        return stream_;
    }
    void Resume() { position_ = stream_->Position(); }
    void Finish() { stream_->SetPosition(position_); }

private:
    template <class T> T Raw() {
        T value;
        Take(&value, sizeof(value));
        return value;
    }
    void Take(void* value, size_t count) {
        CheckLeft(static_cast<int64_t>(count));
        std::memcpy(value, data_ + position_, count);
        position_ += static_cast<int64_t>(count);
    }

    TCustomMemoryStream* stream_;
    const uint8_t* data_;
    int64_t size_;
    int64_t position_;
};

// Runs read over the source that suits the stream, leaving the stream after what it read.
template <class Read> void WithPackSource(TStream* stream, Read&& read) {
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream)) {
        TMemorySource source(memory);
        read(source);
        source.Finish();
    } else {
        TStreamSource source(stream);
        read(source);
    }
}

// An ordinal of an enumeration of count values.
template <class E, class Source> E SourceOrdinal(Source& source, int count) {
    uint8_t value = source.Byte();
    if (value >= count) RaiseReadError();
    return static_cast<E>(value);
}

// The fields of an image record before its picture, read without an image to hold them; the
// stream stands at the picture, whose size is checked against the bytes left.
struct TImageRecord {
    TRect Margins{0, 0, 0, 0};
    TdxSkinImageLayout Layout = ilHorizontal;
    TdxSkinElementStates States = 0;
    TdxSkinStretchMode Stretch = smStretch;
    bool HasGradient = false;
    TColor GradientBegin = clNone;
    TColor GradientEnd = clNone;
    TdxSkinGradientMode Gradient = gmHorizontal;
    int32_t PictureSize = 0;

    // Nothing that a new image does not hold already.
    bool Fresh() const {
        return PictureSize == 0 && Margins.left == 0 && Margins.top == 0 && Margins.right == 0 &&
               Margins.bottom == 0 && Layout == ilHorizontal && States == 0 && Stretch == smStretch &&
               GradientBegin == clNone && GradientEnd == clNone && Gradient == gmHorizontal;
    }
};

template <class Source> TImageRecord ReadImageRecordFrom(Source& source, double version) {
    TImageRecord record;
    record.Margins = source.Rect();
    record.Layout = SourceOrdinal<TdxSkinImageLayout>(source, 2);
    record.States = source.Word();
    if (record.States & ~dxSkinAllStates) RaiseReadError();
    record.Stretch = SourceOrdinal<TdxSkinStretchMode>(source, 3);
    record.HasGradient = version >= 1.02;
    if (record.HasGradient) {
        record.GradientBegin = source.Int();
        record.GradientEnd = source.Int();
        record.Gradient = SourceOrdinal<TdxSkinGradientMode>(source, 4);
    }
    record.PictureSize = source.Int();
    source.CheckLeft(record.PictureSize);
    return record;
}

TImageRecord ReadImageRecord(TStream* stream, double version) {
    TStreamSource source(stream);
    return ReadImageRecordFrom(source, version);
}

// Reads one property list into owner.
template <class Source> void ReadPropertyListFrom(Source& source, TdxSkinPersistent* owner) {
    const int32_t count = source.Int();
    if (count <= 0) return;
    std::optional<TPackScratch> ownScratch;
    TPackScratch& scratch = packScratch ? *packScratch : ownScratch.emplace();
    AnsiString name;
    for (int32_t i = 0; i < count; ++i) {
        source.StrInto(scratch.ClassName);
        TClass propertyClass = scratch.Classes.Find(scratch.ClassName).Class;
        source.StrInto(name);
        owner->AddProperty(name, propertyClass)->ReadData(source.Stream());
        source.Resume();
    }
}

// Reads the rest of a group record (after its name) into group.
template <class Source> void ReadGroupFrom(Source& source, double version, TdxSkinControlGroup* group) {
    const int32_t count = source.Int();
    for (int32_t i = 0; i < count; ++i) {
        TdxSkinElement* element = group->AddElement(source.Str());
        element->ReadFromStream(source.Stream(), version);
        source.Resume();
    }
    if (version >= 0.91) {
        ReadPropertyListFrom(source, group);
        group->Changed();
    }
}

// The check of a pack in memory, walked over its bytes in place: every field, count and string
// as the build reads them, every property class found by name, every picture checked as a PNG, and
// the same error raised for each fault. It builds, keeps and allocates nothing: the cursor goes by
// value from step to step (it stays in registers), strings are skipped or compared where they lie.
class TPackCheck {
public:
    TPackCheck(TCustomMemoryStream* stream, double version)
        : stream_(stream), base_(static_cast<const uint8_t*>(stream->Memory())), end_(base_ + stream->Size()),
          version_(version) {}

    // Checks the colours, properties and groups from at; the stream is left after them.
    void Run() {
        const uint8_t* at = base_ + stream_->Position();
        int32_t count = Int(at);
        for (int32_t i = 0; i < count; ++i) {
            if (version_ >= 0.92) SkipStr(at);
            SkipStr(at);
            Skip(at, 4);
        }
        at = PropertyList(at);
        count = Int(at);
        for (int32_t i = 0; i < count; ++i) {
            SkipStr(at);
            at = Group(at);
        }
        stream_->SetPosition(at - base_);
    }

private:
    using TFound = TPropertyClasses::TFound;

    void Need(const uint8_t* at, int64_t count) const {
        if (count < 0 || end_ - at < count) RaiseReadError();
    }
    void Skip(const uint8_t*& at, int64_t count) const {
        Need(at, count);
        at += count;
    }
    int32_t Int(const uint8_t*& at) const {
        Need(at, 4);
        int32_t value;
        std::memcpy(&value, at, 4);
        at += 4;
        return value;
    }
    // An ordinal of an enumeration of count values.
    void Ordinal(const uint8_t*& at, int count) const {
        Need(at, 1);
        if (*at++ >= count) RaiseReadError();
    }
    std::string_view Str(const uint8_t*& at) const {
        const int32_t length = Int(at);
        if (length <= 0) return {};
        Need(at, length);
        at += length;
        return {reinterpret_cast<const char*>(at - length), static_cast<size_t>(length)};
    }
    void SkipStr(const uint8_t*& at) const { Str(at); }

    const uint8_t* PropertyList(const uint8_t* at) {
        const int32_t count = Int(at);
        for (int32_t i = 0; i < count; ++i) {
            TFound& found = classes_.Find(Str(at));
            SkipStr(at);
            if (found.Data >= 0) {
                Skip(at, found.Data);
            } else if (found.Data == TPropertyClasses::kString) {
                SkipStr(at);
            } else {
                if (!found.Scratch) found.Scratch = CreateSkinObject<TdxSkinProperty>(found.Class, nullptr, {});
                stream_->SetPosition(at - base_);
                found.Scratch->ReadData(stream_);
                at = base_ + stream_->Position();
            }
        }
        return at;
    }

    const uint8_t* Group(const uint8_t* at) {
        const int32_t count = Int(at);
        for (int32_t i = 0; i < count; ++i) {
            SkipStr(at);
            at = Element(at);
        }
        return version_ >= 0.91 ? PropertyList(at) : at;
    }

    const uint8_t* Element(const uint8_t* at) {
        Skip(at, 4 + 1 + 4 + 16); // colour, alpha, image count, content offsets
        at = Image(Image(at));    // the glyph, the image
        for (int kind = 0; kind < 4; ++kind) {
            if (version_ >= 0.92) SkipStr(at);
            SkipStr(at);
            Skip(at, 8); // colour, thickness
        }
        if (version_ >= 0.93) Skip(at, 4);
        if (version_ >= 0.94) Skip(at, 8);
        return version_ >= 0.95 ? PropertyList(at) : at;
    }

    const uint8_t* Image(const uint8_t* at) const {
        Skip(at, 16); // margins
        Ordinal(at, 2);
        Need(at, 2);
        uint16_t states;
        std::memcpy(&states, at, 2);
        at += 2;
        if (states & ~dxSkinAllStates) RaiseReadError();
        Ordinal(at, 3);
        if (version_ >= 1.02) {
            Skip(at, 8);
            Ordinal(at, 4);
        }
        const int32_t size = Int(at);
        Need(at, size);
        if (size > 0) CheckPicture(stream_, at - base_, size);
        return at + std::max(size, 0);
    }

    TCustomMemoryStream* stream_;
    const uint8_t* base_;
    const uint8_t* end_;
    double version_;
    TPropertyClasses classes_;
};

// A view of bytes that stay in memory, read as a stream.
class TdxSkinPackView : public TCustomMemoryStream {
public:
    TdxSkinPackView(const uint8_t* data, size_t size) {
        SetPointer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    }
};

// The version an image of the element is read by: that of the skin that owns the element's group.
double ImageVersion(TdxSkinElement* element) {
    TdxSkinControlGroup* group = element ? element->GetGroup() : nullptr;
    TdxSkin* skin = group ? group->GetSkin() : nullptr;
    return skin ? skin->Version : dxSkinStreamVersion;
}
} // namespace

// ---------------------------------------------------------------------------------------------
int TdxSkinPartStream::Read(void* buffer, int count) {
    return Source->Read(buffer, count);
}

int TdxSkinPartStream::Write(const void* buffer, int count) {
    int result = Source->Write(buffer, count);
    End = static_cast<int32_t>(Source->Position());
    return result;
}

int64_t TdxSkinPartStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t target;
    switch (origin) {
    case soBeginning:
        target = Start + offset;
        break;
    case soCurrent:
        target = Source->Position() + offset;
        break;
    default:
        target = End + offset;
        break;
    }
    target = std::min<int64_t>(std::max<int64_t>(target, Start), End);
    Source->SetPosition(target);
    return Source->Position() - Start;
}

void TdxSkinPartStream::Initialize(TStream* source, int32_t start, int32_t end) {
    Source = source;
    SetBounds(start, end);
}

void TdxSkinPartStream::SetBounds(int32_t start, int32_t end) {
    Start = start;
    End = end;
}

TdxSkinPartStream* SkinPartStream() {
    static TdxSkinPartStream stream;
    return &stream;
}

// ---------------------------------------------------------------------------------------------
void CheckPackBytesLeft(TStream* stream, int64_t count) {
    if (count < 0 || stream->Size() - stream->Position() < count) RaiseReadError();
}

AnsiString ReadPackString(TStream* stream) {
    int32_t length = ReadPackInteger(stream);
    if (length <= 0) return {};
    CheckPackBytesLeft(stream, length);
    AnsiString result(static_cast<size_t>(length), '\0');
    stream->ReadBuffer(result.data(), length);
    return result;
}

void WritePackString(TStream* stream, const AnsiString& value) {
    WritePackInteger(stream, static_cast<int32_t>(value.size()));
    if (!value.empty()) stream->WriteBuffer(value.data(), static_cast<int>(value.size()));
}

int32_t ReadPackInteger(TStream* stream) {
    return ReadRaw<int32_t>(stream);
}

void WritePackInteger(TStream* stream, int32_t value) {
    WriteRaw(stream, value);
}

uint8_t ReadPackByte(TStream* stream) {
    return ReadRaw<uint8_t>(stream);
}

void WritePackByte(TStream* stream, uint8_t value) {
    WriteRaw(stream, value);
}

uint16_t ReadPackWord(TStream* stream) {
    return ReadRaw<uint16_t>(stream);
}

double ReadPackDouble(TStream* stream) {
    return ReadRaw<double>(stream);
}

TRect ReadPackRect(TStream* stream) {
    int32_t v[4];
    for (int32_t& side : v)
        side = ReadPackInteger(stream);
    return TRect{v[0], v[1], v[2], v[3]};
}

void WritePackRect(TStream* stream, const TRect& value) {
    for (LONG side : {value.left, value.top, value.right, value.bottom})
        WritePackInteger(stream, side);
}

TSize ReadPackSize(TStream* stream) {
    int32_t cx = ReadPackInteger(stream);
    int32_t cy = ReadPackInteger(stream);
    return TSize{cx, cy};
}

void WritePackSize(TStream* stream, const TSize& value) {
    WritePackInteger(stream, value.cx);
    WritePackInteger(stream, value.cy);
}

bool ReadPackHeader(TStream* stream, double& version) {
    stream->Seek(4, soCurrent);
    char signature[sizeof(kSignature)];
    if (stream->Read(signature, sizeof(signature)) != static_cast<int>(sizeof(signature)) ||
        std::memcmp(signature, kSignature, sizeof(kSignature)) != 0)
        return false;
    version = ReadPackDouble(stream);
    return true;
}

void WritePackHeader(TStream* stream) {
    WritePackInteger(stream, sizeof(kSignature));
    stream->WriteBuffer(kSignature, sizeof(kSignature));
    WriteRaw(stream, dxSkinStreamVersion);
}

void CheckPackVersion(double version) {
    if (version < 1.0) throw EdxSkin(sdxSkinOldVersion);
}

// ---------------------------------------------------------------------------------------------
void TdxSkinPersistent::ReadProperties(TStream* stream) {
    CheckContent();
    ReadPropertyList(stream, this);
}

void TdxSkinPersistent::ReadPropertyList(TStream* stream, TdxSkinPersistent* owner) {
    WithPackSource(stream, [&](auto& source) { ReadPropertyListFrom(source, owner); });
}

void TdxSkinPersistent::WriteProperties(TStream* stream) {
    WritePackInteger(stream, PropertyCount());
    for (int i = 0; i < PropertyCount(); ++i)
        PropertyAt(i)->WriteToStream(stream);
}

void TdxSkinControlGroup::ReadFromStream(TStream* stream, double version) {
    ReadRecord(stream, version, this);
}

void TdxSkinControlGroup::ReadRecord(TStream* stream, double version, TdxSkinControlGroup* group) {
    WithPackSource(stream, [&](auto& source) { ReadGroupFrom(source, version, group); });
}

void TdxSkinControlGroup::WriteToStream(TStream* stream) {
    WritePackString(stream, Name);
    WritePackInteger(stream, ElementCount());
    for (int i = 0; i < ElementCount(); ++i) {
        WritePackString(stream, ElementAt(i)->Name);
        ElementAt(i)->WriteToStream(stream, dxSkinStreamVersion);
    }
    WriteProperties(stream);
}

void TdxSkinElement::ReadFromStream(TStream* stream, double version) {
    ReadRecord(stream, version, this);
}

void TdxSkinElement::ReadRecord(TStream* stream, double version, TdxSkinElement* element) {
    WithPackSource(stream, [&](auto& source) { ReadRecordFrom(source, version, element); });
}

template <class Source> void TdxSkinElement::ReadRecordFrom(Source& source, double version, TdxSkinElement* element) {
    TColor color = source.Int();
    element->alpha_ = source.Byte();
    // A pack's count below 1 would divide by zero in the frame size; the setter's bound holds.
    element->imageCount_ = std::max(source.Int(), 1);
    *element->contentOffset_->GetRectPointer() = source.Rect();
    element->ReadImages(source.Stream());
    source.Resume();
    struct {
        AnsiString Name;
        TColor Color;
        int32_t Thin;
    } borders[4];
    bool fresh = true;
    for (int kind = 0; kind < 4; ++kind) {
        if (version >= 0.92) source.SkipStr();
        source.StrInto(borders[kind].Name);
        borders[kind].Color = source.Int();
        borders[kind].Thin = source.Int();
        fresh = fresh && borders[kind].Name == TdxSkinBorders::KindName(kind) && borders[kind].Color == clNone &&
                borders[kind].Thin == 1;
    }
    if (element->borders_ || !fresh)
        for (int kind = 0; kind < 4; ++kind) {
            TdxSkinBorder& border = element->Borders().Items(kind);
            border.Name = borders[kind].Name;
            border.ReadValues(borders[kind].Color, borders[kind].Thin);
        }
    element->SetColor(color);
    if (version >= 0.93) element->textColor_ = source.Int();
    if (version >= 0.94) *element->minSize_->GetSizePointer() = source.Size();
    if (version >= 0.95) ReadPropertyListFrom(source, element);
}

void TdxSkinElement::ReadImages(TStream* stream) {
    // A glyph or borders that hold only what new ones hold are left to be made on first use.
    const int64_t glyphStart = stream->Position();
    if (glyph_ || !ReadImageRecord(stream, ImageVersion(this)).Fresh()) {
        stream->SetPosition(glyphStart);
        Glyph().ReadFromStream(stream);
    }
    if (image_ || !ReadImageSource(stream)) Image().ReadFromStream(stream);
}

bool TdxSkinElement::ReadImageSource(TStream* stream) {
    if (stream != residentPack.Stream || !residentPack.Keeper) return false;
    const int64_t start = stream->Position();
    const TImageRecord record = ReadImageRecord(stream, ImageVersion(this));
    const int64_t position = stream->Position();
    const auto* picture = static_cast<const uint8_t*>(residentPack.Stream->Memory()) + position;
    const auto size = static_cast<size_t>(record.PictureSize);
    if (size > 0 && !TdxPNGImage::KeepsPngMemory(picture, size)) {
        stream->SetPosition(start);
        return false;
    }
    if (size > 0) CheckPngData(picture, size); // a damaged picture fails where the image's read fails
    imageSource_.Margins = record.Margins;
    imageSource_.Layout = record.Layout;
    imageSource_.States = record.States;
    imageSource_.Stretch = record.Stretch;
    if (record.HasGradient) {
        imageSource_.GradientBegin = record.GradientBegin;
        imageSource_.GradientEnd = record.GradientEnd;
        imageSource_.Gradient = record.Gradient;
    }
    if (size > 0) {
        imageSource_.Picture = picture;
        imageSource_.PictureSize = size;
        imageSource_.Keeper = residentPack.Keeper;
    }
    stream->SetPosition(position + record.PictureSize);
    return true;
}

void TdxSkinElement::WriteToStream(TStream* stream, double) {
    WritePackInteger(stream, color_);
    WritePackByte(stream, alpha_);
    WritePackInteger(stream, imageCount_);
    WritePackRect(stream, contentOffset_->Rect());
    Glyph().WriteToStream(stream);
    Image().WriteToStream(stream);
    for (int kind = 0; kind < 4; ++kind)
        Borders().Items(kind).WriteToStream(stream);
    WritePackInteger(stream, textColor_);
    WritePackSize(stream, *minSize_->GetSizePointer());
    WriteProperties(stream);
}

void TdxSkinImage::ReadFromStream(TStream* stream) {
    const TImageRecord record = ReadImageRecord(stream, ImageVersion(Owner));
    *margins_->GetRectPointer() = record.Margins;
    imageLayout_ = record.Layout;
    states_ = record.States;
    stretch_ = record.Stretch;
    if (record.HasGradient) {
        gradientBeginColor_ = record.GradientBegin;
        gradientEndColor_ = record.GradientEnd;
        gradient_ = record.Gradient;
    }
    const int32_t size = record.PictureSize;
    int64_t position = stream->Position();
    if (size > 0 && !KeepResidentPicture(*texture_, stream, position, size))
        LoadPicture(*texture_, stream, position, size);
    stream->SetPosition(position + size);
    Dirty = true;
}

void TdxSkinImage::WriteToStream(TStream* stream) {
    WritePackRect(stream, margins_->Rect());
    WritePackByte(stream, static_cast<uint8_t>(imageLayout_));
    stream->WriteBuffer(&states_, sizeof(states_));
    WritePackByte(stream, static_cast<uint8_t>(stretch_));
    WritePackInteger(stream, gradientBeginColor_);
    WritePackInteger(stream, gradientEndColor_);
    WritePackByte(stream, static_cast<uint8_t>(gradient_));
    TMemoryStream picture;
    if (!IsEmpty()) texture_->SaveToStream(&picture);
    WritePackInteger(stream, static_cast<int32_t>(picture.Size()));
    if (picture.Size() > 0) stream->WriteBuffer(picture.Memory(), static_cast<int>(picture.Size()));
}

// ---------------------------------------------------------------------------------------------
void TdxSkin::ReadPack(TStream* stream, bool build) {
    if (!ReadPackHeader(stream, Version)) throw EdxSkin(sdxSkinInvalidStreamFormat);
    Name = ReadPackString(stream);
    CheckPackVersion(Version);
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream); memory && !build) {
        TPackCheck(memory, Version).Run();
        return;
    }
    TPackScratchScope scratch;
    BeginUpdate();
    WithPackSource(stream, [&](auto& source) {
        AnsiString name;
        const int32_t colorCount = source.Int();
        for (int32_t i = 0; i < colorCount; ++i) {
            if (Version >= 0.92) source.SkipStr();
            source.StrInto(name);
            AddColor(name, source.Int());
        }
        ReadPropertyListFrom(source, this);
        const int32_t groupCount = source.Int();
        for (int32_t i = 0; i < groupCount; ++i) {
            source.StrInto(name);
            ReadGroupFrom(source, Version, AddGroup(name));
        }
    });
    CancelUpdate();
}

void TdxSkin::LoadFromStream(TStream* stream) {
    if (!IsGdiPlusAvailable()) return;
    // Read apart, so a damaged pack neither clears this skin nor calls its listeners.
    TdxSkin fresh;
    const bool resident = stream == residentPack.Stream && residentPack.Keeper;
    if (!resident) {
        fresh.ReadPack(stream, true);
        TakeContent(fresh);
        return;
    }
    // The resource stays mapped while the keeper lives: check the pack now, build it when needed.
    const int64_t start = stream->Position();
    fresh.ReadPack(stream, false);
    const auto* memory = static_cast<const uint8_t*>(residentPack.Stream->Memory());
    TakePack(fresh, memory + start, static_cast<size_t>(stream->Position() - start), residentPack.Keeper);
}

void TdxSkin::BuildContent() {
    if (!contentPending_) return;
    TdxSkinPackView view(pending_.Data, pending_.Size);
    TResidentPackScope resident(&view, pending_.Keeper);
    TdxSkin fresh;
    fresh.ReadPack(&view, true);
    // The listeners heard of this content when the pack was read: its build is silent.
    TPendingPack built = std::move(pending_);
    DropPendingContent();
    AdoptItems(fresh);
    // Listeners that look things up in the content do so now, before the caller goes on.
    std::vector<IdxSkinChangeListener*> listeners = Listeners;
    for (IdxSkinChangeListener* listener : listeners)
        if (auto* contentListener = dynamic_cast<IdxSkinContentListener*>(listener))
            contentListener->SkinContentBuilt(this);
}

void TdxSkin::SaveToStream(TStream* stream) {
    WritePackHeader(stream);
    WritePackString(stream, Name);
    WritePackInteger(stream, ColorCount());
    for (int i = 0; i < ColorCount(); ++i)
        ColorAt(i)->WriteToStream(stream);
    WriteProperties(stream);
    WritePackInteger(stream, GroupCount());
    for (int i = 0; i < GroupCount(); ++i)
        GroupAt(i)->WriteToStream(stream);
}

void TdxSkin::LoadFromResource(HMODULE module) {
    TResourceStream stream(module, Name, sdxSkinResourceType.c_str());
    TResidentPackScope resident(&stream);
    LoadFromStream(&stream);
}
