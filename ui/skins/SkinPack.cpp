#include "ui/skins/SkinPack.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

// A property class found by name, with one property of it that a check-only read reads the
// data of a property list into (made when first wanted).
struct TFoundClass {
    AnsiString Name;
    TClass Class;
    std::unique_ptr<TdxSkinProperty> Scratch;
};

// Property classes found by name while one pack is read: nothing registers or unregisters a class
// during a read, so a name asked again finds what it found before (the registry's search compares
// every registered class's name ignoring case, for each of a pack's hundreds of properties).
std::vector<TFoundClass>* foundClasses = nullptr;

class TFoundClassesScope {
public:
    TFoundClassesScope() : saved_(std::exchange(foundClasses, &found_)) {}
    ~TFoundClassesScope() { foundClasses = saved_; }
    TFoundClassesScope(const TFoundClassesScope&) = delete;
    TFoundClassesScope& operator=(const TFoundClassesScope&) = delete;

private:
    std::vector<TFoundClass> found_;
    std::vector<TFoundClass>* saved_;
};

// The property class of a name; EClassNotFound for a name that is no property class.
TFoundClass& FindPropertyClass(const AnsiString& name, TFoundClass& single) {
    if (foundClasses)
        for (TFoundClass& found : *foundClasses)
            if (found.Name == name) return found;
    TClass aClass = FindClass(name);
    if (!aClass->InheritsFrom(TdxSkinProperty::StaticClass()))
        throw EClassNotFound(Format("Class %s not found", {aClass->ClassName()}));
    if (!foundClasses) {
        single = TFoundClass{name, aClass, nullptr};
        return single;
    }
    return foundClasses->emplace_back(TFoundClass{name, aClass, nullptr});
}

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

// An ordinal of an enumeration of count values.
template <class E> E ReadOrdinal(TStream* stream, int count) {
    uint8_t value = ReadPackByte(stream);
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

TImageRecord ReadImageRecord(TStream* stream, double version) {
    TImageRecord record;
    record.Margins = ReadPackRect(stream);
    record.Layout = ReadOrdinal<TdxSkinImageLayout>(stream, 2);
    record.States = ReadPackWord(stream);
    if (record.States & ~dxSkinAllStates) RaiseReadError();
    record.Stretch = ReadOrdinal<TdxSkinStretchMode>(stream, 3);
    record.HasGradient = version >= 1.02;
    if (record.HasGradient) {
        record.GradientBegin = ReadPackInteger(stream);
        record.GradientEnd = ReadPackInteger(stream);
        record.Gradient = ReadOrdinal<TdxSkinGradientMode>(stream, 4);
    }
    record.PictureSize = ReadPackInteger(stream);
    CheckPackBytesLeft(stream, record.PictureSize);
    return record;
}

// Reads an image record and its picture, checked, keeping nothing.
void CheckImageRecord(TStream* stream, double version) {
    const TImageRecord record = ReadImageRecord(stream, version);
    const int64_t position = stream->Position();
    CheckPicture(stream, position, record.PictureSize);
    stream->SetPosition(position + record.PictureSize);
}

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
    int32_t count = ReadPackInteger(stream);
    for (int32_t i = 0; i < count; ++i) {
        TFoundClass single;
        TFoundClass& found = FindPropertyClass(ReadPackString(stream), single);
        AnsiString name = ReadPackString(stream);
        if (owner) {
            owner->AddProperty(name, found.Class)->ReadData(stream);
            continue;
        }
        if (!found.Scratch) found.Scratch = CreateSkinObject<TdxSkinProperty>(found.Class, nullptr, {});
        found.Scratch->ReadData(stream);
    }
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
    int32_t count = ReadPackInteger(stream);
    for (int32_t i = 0; i < count; ++i) {
        AnsiString name = ReadPackString(stream);
        if (group)
            group->AddElement(name)->ReadFromStream(stream, version);
        else
            TdxSkinElement::ReadRecord(stream, version, nullptr);
    }
    if (version >= 0.91) {
        ReadPropertyList(stream, group);
        if (group) group->Changed();
    }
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
    TColor color = ReadPackInteger(stream);
    const uint8_t alpha = ReadPackByte(stream);
    // A pack's count below 1 would divide by zero in the frame size; the setter's bound holds.
    const int32_t imageCount = std::max(ReadPackInteger(stream), 1);
    const TRect contentOffset = ReadPackRect(stream);
    if (!element) {
        CheckImageRecord(stream, version); // the glyph
        CheckImageRecord(stream, version); // the image
    } else {
        element->alpha_ = alpha;
        element->imageCount_ = imageCount;
        *element->contentOffset_->GetRectPointer() = contentOffset;
        element->ReadImages(stream);
    }
    struct {
        AnsiString Name;
        TColor Color;
        int32_t Thin;
    } borders[4];
    bool fresh = true;
    for (int kind = 0; kind < 4; ++kind) {
        if (version >= 0.92) ReadPackString(stream);
        borders[kind].Name = ReadPackString(stream);
        borders[kind].Color = ReadPackInteger(stream);
        borders[kind].Thin = ReadPackInteger(stream);
        fresh = fresh && borders[kind].Name == TdxSkinBorders::KindName(kind) && borders[kind].Color == clNone &&
                borders[kind].Thin == 1;
    }
    if (element && (element->borders_ || !fresh))
        for (int kind = 0; kind < 4; ++kind) {
            TdxSkinBorder& border = element->Borders().Items(kind);
            border.Name = borders[kind].Name;
            border.ReadValues(borders[kind].Color, borders[kind].Thin);
        }
    if (element) element->SetColor(color);
    if (version >= 0.93) {
        color = ReadPackInteger(stream);
        if (element) element->textColor_ = color;
    }
    if (version >= 0.94) {
        const TSize minSize = ReadPackSize(stream);
        if (element) *element->minSize_->GetSizePointer() = minSize;
    }
    if (version >= 0.95) ReadPropertyList(stream, element);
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
    TFoundClassesScope classes;
    if (!ReadPackHeader(stream, Version)) throw EdxSkin(sdxSkinInvalidStreamFormat);
    Name = ReadPackString(stream);
    CheckPackVersion(Version);
    BeginUpdate();
    int32_t colorCount = ReadPackInteger(stream);
    for (int32_t i = 0; i < colorCount; ++i) {
        if (Version >= 0.92) ReadPackString(stream);
        AnsiString name = ReadPackString(stream);
        TColor value = ReadPackInteger(stream);
        if (build) AddColor(name, value);
    }
    ReadPropertyList(stream, build ? this : nullptr);
    int32_t groupCount = ReadPackInteger(stream);
    for (int32_t i = 0; i < groupCount; ++i) {
        AnsiString name = ReadPackString(stream);
        TdxSkinControlGroup::ReadRecord(stream, Version, build ? AddGroup(name) : nullptr);
    }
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
