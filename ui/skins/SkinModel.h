#pragma once
// The object model of one skin: groups of named elements with their picture strips, named colours
// and typed named properties, lazily sorted for binary search, and one change notification per
// outermost update.
//
// Under Wine most of the skin units' start is fresh memory touched, so the model makes little up
// front. An element holds its offsets and sizes in place (TdxSkinInlinePart). A pack's element
// record gives a glyph or borders only when it holds something a new one does not; an element read
// from a program's resource keeps its image record's fields and a view of its picture (checked at
// the read) until Image() is first asked, which makes the image without changing the element's
// Stamp; an element of any other stream reads its image at once. The element makes its canvas at
// its first paint and its GDI+ brush at its first translucent fill, with the colour resolved when
// it was assigned.
//
// A skin read from a program's resource (TdxSkin::LoadFromResource) is read and checked whole at
// once (SkinPack.h), so each error of a damaged pack is raised there with its class and text, but
// builds nothing: it keeps the pack's bytes (with a hold on the module) and builds its colours,
// properties and groups on the first call that needs them. Its lists are reached only through the
// accessors, which build first; the build notifies no listener (they heard of the pack when it was
// read), and a skin info over such a skin runs its lookups when first asked for (CheckedSkinInfo)
// or when the content is built (IdxSkinContentListener). Clear and a new pack drop a content never
// built.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Persistent.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Graphics.h"
#include "ui/core/CoreClasses.h"
#include "ui/core/GdiPlusApi.h"
#include "ui/core/GdiPlusClasses.h"
#include "ui/core/Geometry.h"

enum TdxSkinElementState {
    esNormal,
    esHot,
    esPressed,
    esDisabled,
    esActive,
    esFocused,
    esDroppedDown,
    esChecked,
    esHotCheck,
    esActiveDisabled,
    esCheckPressed
};
constexpr int dxSkinElementStateCount = 11;

// Bit n stands for the state of ordinal n; stored as a word.
using TdxSkinElementStates = uint16_t;
constexpr TdxSkinElementStates dxSkinAllStates = (1u << dxSkinElementStateCount) - 1;
constexpr TdxSkinElementStates StateBit(TdxSkinElementState state) {
    return static_cast<TdxSkinElementStates>(1u << state);
}
inline TdxSkinElementStates MakeStates(std::initializer_list<TdxSkinElementState> states) {
    TdxSkinElementStates result = 0;
    for (TdxSkinElementState state : states)
        result |= StateBit(state);
    return result;
}

enum TdxSkinImageLayout { ilHorizontal, ilVertical };
enum TdxSkinStretchMode { smStretch, smTile, smNoResize };
enum TdxSkinGradientMode { gmHorizontal, gmVertical, gmForwardDiagonal, gmBackwardDiagonal };

VZ_EXCEPTION_CLASS(EdxSkin, Exception);

// Texts of the skin library.
extern const AnsiString sdxSkinResourceType; // "DXSKINS"
extern const AnsiString sdxSkinInvalidStreamFormat;
extern const AnsiString sdxSkinOldVersion;

// The next value of the process-wide element stamp counter.
uint64_t NextSkinElementStamp();

// Where a skin tells that it cannot draw an element as its pack gives it: a picture that fails to
// decode at its first use (the element then draws as a missing one), or a paint that failed.
// Paints of elements, glyphs and borders raise nothing, since the window that paints them would
// fail at every paint and an error cannot unwind through the system's frames: this is the one
// sign, given once per element, naming it by its path. Returns the previous hook; an empty hook
// restores the default, a line to the debugger's output (OutputDebugString).
using TdxSkinFailureHook = std::function<void(const AnsiString& text)>;
TdxSkinFailureHook SetSkinFailureHook(TdxSkinFailureHook hook);
// Hands text to the hook; never raises.
void ReportSkinFailure(const AnsiString& text) noexcept;

class TdxSkin;
class TdxSkinCanvas;
class TdxSkinControlGroup;
class TdxSkinElement;
class TdxSkinProperty;

class IdxSkinChangeListener {
public:
    virtual void SkinChanged(TdxSkin* skin) = 0;

protected:
    ~IdxSkinChangeListener() = default;
};

// A listener that also wants to hear when a skin builds the content it heard of earlier (a pack
// read from a program's resource builds it on first use, without a change notification).
class IdxSkinContentListener {
public:
    virtual void SkinContentBuilt(TdxSkin* skin) = 0;

protected:
    ~IdxSkinContentListener() = default;
};

class IdxSkinInfoSource {
public:
    virtual TdxSkin* GetSkin() = 0;

protected:
    ~IdxSkinInfoSource() = default;
};

// A part an object holds in place, used as the owning pointer it stands for: a pack read makes
// thousands of elements, and a heap block for each of their parts costs more than the part.
template <class T> class TdxSkinInlinePart {
public:
    template <class... Args>
    explicit TdxSkinInlinePart(Args&&... args) : value_(std::forward<Args>(args)...) {}
    TdxSkinInlinePart(const TdxSkinInlinePart&) = delete;
    TdxSkinInlinePart& operator=(const TdxSkinInlinePart&) = delete;

    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* get() { return &value_; }

private:
    T value_;
};

// ---------------------------------------------------------------------------------------------
// The named base of every object of a skin. Every class of the model can be made from its class
// reference (CreateSkinObject), so that readers and Clone make objects of the stored class.
class TdxSkinCustomPersistentObject : public TPersistent {
public:
    VZ_CLASS(TdxSkinCustomPersistentObject, TPersistent)
    explicit TdxSkinCustomPersistentObject(TPersistent* owner = nullptr, const AnsiString& name = {});

    TPersistent* GetOwner() override { return Owner; }
    virtual void DoChanged();
    // A new object of this class with no owner and the same name, assigned from this one.
    virtual std::unique_ptr<TdxSkinCustomPersistentObject> Clone();
    template <class T> std::unique_ptr<T> CloneAs() {
        return std::unique_ptr<T>(static_cast<T*>(Clone().release()));
    }

    AnsiString Name;
    TPersistent* Owner;
    int LookupState = 0; // 0 not looked up, 1 found by a skin info, 2 a placeholder it made
    TNotifyEvent OnChange;
};

// A new object of aClass (a descendant of T) with the given owner and name.
template <class T>
std::unique_ptr<T> CreateSkinObject(TClass aClass, TPersistent* owner, const AnsiString& name) {
    std::unique_ptr<T> object = aClass->Create<T>();
    object->Owner = owner;
    object->Name = name;
    return object;
}

// ---------------------------------------------------------------------------------------------
class TdxSkinPersistent : public TdxSkinCustomPersistentObject {
public:
    VZ_CLASS(TdxSkinPersistent, TdxSkinCustomPersistentObject)
    explicit TdxSkinPersistent(TPersistent* owner = nullptr, const AnsiString& name = {});
    ~TdxSkinPersistent() override;

    // Replaces the properties by clones of the source's.
    void Assign(TPersistent* source) override;

    virtual void Changed();
    virtual void Sort();
    virtual void ChildChanged(TObject* sender);
    virtual void Delete(TdxSkinCustomPersistentObject* item);

    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate();
    void CancelUpdate() { --UpdateCount; }
    void CheckSorted() { SetSorted(true); }
    void SetSorted(bool value);
    // Whether the content still waits to be built from a kept pack (only a skin read from a
    // program's resource does); every access to the lists below builds it first.
    bool ContentPending() const { return contentPending_; }

    TdxSkinProperty* AddProperty(const AnsiString& name, TClass propertyClass);
    template <class T> T* AddProperty(const AnsiString& name) {
        return static_cast<T*>(AddProperty(name, T::StaticClass()));
    }
    void AddChild(TdxSkinCustomPersistentObject* item, TcxObjectList& list);
    TdxSkinProperty* GetPropertyByName(const AnsiString& name);
    int PropertyCount() const {
        CheckContent();
        return Properties.Count();
    }
    TdxSkinProperty* PropertyAt(int index) const;

    void ReadProperties(TStream* stream);
    void WriteProperties(TStream* stream);
    // Reads one property list into owner.
    static void ReadPropertyList(TStream* stream, TdxSkinPersistent* owner);

    int UpdateCount = 0;
    bool Modified = false;
    bool Sorted = false;

protected:
    // Builds the content when it is pending.
    void CheckContent() const {
        if (contentPending_) const_cast<TdxSkinPersistent*>(this)->BuildContent();
    }
    virtual void BuildContent() {}

    // Reached through the accessors above only, which build a pending content first.
    TcxObjectList Properties;
    bool contentPending_ = false;
    // Frees the items of list and empties it.
    static void ClearList(TcxObjectList& list) { list.Clear(); }
    void SortList(TcxObjectList& list);
    static TdxSkinCustomPersistentObject* FindInList(const TcxObjectList& list, const AnsiString& name);
};

// ---------------------------------------------------------------------------------------------
// Properties.
class TdxSkinProperty : public TdxSkinCustomPersistentObject {
public:
    VZ_CLASS(TdxSkinProperty, TdxSkinCustomPersistentObject)
    using TdxSkinCustomPersistentObject::TdxSkinCustomPersistentObject;

    virtual void ReadData(TStream*) {}
    virtual void ReadFromStream(TStream* stream); // the name, then the data
    virtual void WriteData(TStream*) {}
    virtual void WriteToStream(TStream* stream); // the class name, the name, then the data
    virtual void GetDescription(AnsiString& text);
    virtual bool Compare(TdxSkinProperty* property);

protected:
    // Same name (case-sensitive) and same class.
    bool SameKind(TdxSkinProperty* property) const;
};

class TdxSkinIntegerProperty : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinIntegerProperty, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    int Value() const { return value_; }
    void SetValue(int value);

private:
    int value_ = 0;
};

class TdxSkinBooleanProperty : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinBooleanProperty, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    bool Value() const { return value_; }
    void SetValue(bool value);

private:
    bool value_ = false;
};

class TdxSkinColor : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinColor, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    TColor Value() const { return value_; }
    void SetValue(TColor value);

private:
    TColor value_ = clDefault;
};

class TdxSkinRectProperty : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinRectProperty, TdxSkinProperty)
    explicit TdxSkinRectProperty(TPersistent* owner = nullptr, const AnsiString& name = {});
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    TcxRect& Value() { return *value_; }
    const TRect& Rect() const { return value_->Rect(); }

private:
    std::unique_ptr<TcxRect> value_;
};

class TdxSkinSizeProperty : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinSizeProperty, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    int cx() const { return value_.cx; }
    int cy() const { return value_.cy; }
    void SetCx(int value);
    void SetCy(int value);
    const TSize& Value() const { return value_; }

private:
    TSize value_{0, 0};
};

class TdxSkinStringProperty : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinStringProperty, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    const AnsiString& Value() const { return value_; }
    void SetValue(const AnsiString& value);

private:
    AnsiString value_;
};

class TdxSkinBorder : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinBorder, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    void Assign(TPersistent* source) override;
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    bool Compare(TdxSkinProperty* property) override;
    // Drawn by the element drawing unit.
    virtual void Draw(HDC dc, const TRect& r);
    virtual void DrawEx(TdxSkinCanvas* canvas, const TRect& r);

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int Thin() const { return thin_; }
    void SetThin(int value);
    // What ReadData does with the values it read: the thickness straight in, then the colour's setter.
    void ReadValues(TColor color, int thin);
    int Kind = 0; // 0 left, 1 top, 2 right, 3 bottom

private:
    TColor color_ = clNone;
    int thin_ = 1;
};

class TdxSkinBorders : public TdxSkinProperty {
public:
    VZ_CLASS(TdxSkinBorders, TdxSkinProperty)
    explicit TdxSkinBorders(TPersistent* owner = nullptr, const AnsiString& name = {});
    void Assign(TPersistent* source) override;
    bool Compare(TdxSkinProperty* property) override;
    virtual void BorderChanged(TObject* sender);

    TdxSkinBorder& Left() { return items_[0]; }
    TdxSkinBorder& Top() { return items_[1]; }
    TdxSkinBorder& Right() { return items_[2]; }
    TdxSkinBorder& Bottom() { return items_[3]; }
    TdxSkinBorder& Items(int kind) { return items_[kind]; }
    // The name a border of a kind gets at creation: "Left", "Top", "Right", "Bottom".
    static const char* KindName(int kind);

private:
    TdxSkinBorder items_[4];
};

// ---------------------------------------------------------------------------------------------
// A picture strip of state frames.
class TdxSkinImage : public TPersistent {
public:
    VZ_CLASS(TdxSkinImage, TPersistent)
    explicit TdxSkinImage(TdxSkinElement* owner = nullptr);
    ~TdxSkinImage() override;

    TPersistent* GetOwner() override;
    void Assign(TPersistent* source) override; // from another image only

    virtual void Changed();
    // The state map: FrameSize, StateCount, StateBounds.
    virtual void Recalculate();
    // Drawn by the element drawing unit.
    virtual void DrawPart(TdxSkinCanvas* canvas, const TRect& dest, bool isCenter, bool resize,
                          const TRect& source);
    virtual bool Compare(TdxSkinImage* image);
    virtual void Draw(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state);
    virtual void DrawEx(TdxSkinCanvas* canvas, const TRect& r, int imageIndex, TdxSkinElementState state);

    void ReadFromStream(TStream* stream);
    void WriteToStream(TStream* stream);
    // Takes the fields a record gave, as ReadFromStream does, and a checked PNG that stays
    // readable while keeper lives (none: no picture).
    void TakeRecord(const TRect& margins, TdxSkinImageLayout layout, TdxSkinElementStates states,
                    TdxSkinStretchMode stretch, TColor gradientBegin, TColor gradientEnd,
                    TdxSkinGradientMode gradient, const uint8_t* picture, size_t pictureSize,
                    std::shared_ptr<const void> keeper);

    void Clear();
    bool IsEmpty() const;
    void GetName(AnsiString& name) const;
    void GetSourceName(AnsiString& name) const;
    // Recomputes the state map when something changed it.
    void CheckInfo();
    // The frame of a state for an image index: the state's frame moved past imageIndex blocks.
    TRect GetStateBounds(int imageIndex, TdxSkinElementState state);
    // A state the strip lacks becomes its first present state.
    TdxSkinElementState ValidateState(TdxSkinElementState state);
    // The nine parts of r (k = column x 3 + row) by the margins; a part is computed only while its
    // present flag is set, which then says whether it is non-empty. With shrink, margins wider or
    // higher than r shrink in proportion and their parts become resized.
    void CalculatePartRects(const TRect& r, TRect parts[9], bool present[9], bool shrink);

    TdxSkinGradientMode Gradient() const { return gradient_; }
    void SetGradient(TdxSkinGradientMode value);
    TColor GradientBeginColor() const { return gradientBeginColor_; }
    void SetGradientBeginColor(TColor value);
    TColor GradientEndColor() const { return gradientEndColor_; }
    void SetGradientEndColor(TColor value);
    TdxSkinImageLayout ImageLayout() const { return imageLayout_; }
    void SetImageLayout(TdxSkinImageLayout value);
    TdxSkinElementStates States() const { return states_; }
    void SetStates(TdxSkinElementStates value);
    TdxSkinStretchMode Stretch() const { return stretch_; }
    void SetStretch(TdxSkinStretchMode value);
    TcxRect& Margins() { return *margins_; }
    void SetMargins(TcxRect* value) { margins_->Assign(value); }
    TdxPNGImage& Texture() { return *texture_; }
    // Whether the picture failed to decode, decoding it now when no use has yet.
    bool PictureFailed() {
        texture_->Image();
        return texture_->DecodeFailed();
    }
    const TSize& FrameSize() {
        CheckInfo();
        return frameSize_;
    }
    int StateCount() {
        CheckInfo();
        return stateCount_;
    }
    // The frame of a state in the first image block; a state the strip lacks has the first frame.
    TRect StateBounds(TdxSkinElementState state);

    bool Dirty = true;
    TNotifyEvent OnChange;
    TdxSkinElement* Owner;
    bool PartResized[3][3] = {}; // [column, row]; set by the element drawing unit
    AnsiString SourceName;

private:
    TdxSkinElement* SkinElement() const { return Owner; }
    // The texture's change: a new picture, or one that failed to decode.
    void TextureChanged();

    TdxSkinGradientMode gradient_ = gmHorizontal;
    TColor gradientBeginColor_ = clNone;
    TColor gradientEndColor_ = clNone;
    TdxSkinImageLayout imageLayout_ = ilHorizontal;
    TdxSkinInlinePart<TcxRect> margins_;
    TSize frameSize_{0, 0};
    int stateCount_ = 0;
    TdxSkinElementStates states_ = 0;
    TdxSkinStretchMode stretch_ = smStretch;
    TdxSkinInlinePart<TdxPNGImage> texture_;
};

// ---------------------------------------------------------------------------------------------
class TdxSkinElement : public TdxSkinPersistent {
public:
    VZ_CLASS(TdxSkinElement, TdxSkinPersistent)
    explicit TdxSkinElement(TPersistent* owner = nullptr, const AnsiString& name = {});
    ~TdxSkinElement() override;

    void Assign(TPersistent* source) override;

    virtual bool CompareProperties(TdxSkinElement* element);
    virtual void GetImageFileName(TdxSkinImage* image, AnsiString& name);
    virtual void ReadFromStream(TStream* stream, double version);
    virtual void WriteToStream(TStream* stream, double version);
    // Reads one element record into element.
    static void ReadRecord(TStream* stream, double version, TdxSkinElement* element);
    // The same over a pack source of the reader (a stream, or a memory stream's bytes in place).
    template <class Source> static void ReadRecordFrom(Source& source, double version, TdxSkinElement* element);
    virtual bool Compare(TdxSkinElement* element);
    // Drawn by the element drawing unit.
    virtual void Render(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state);

    TdxSkinControlGroup* GetGroup() const;
    void GetPath(AnsiString& path) const;
    TSize GetImageSize() { return Image().FrameSize(); }
    // False too for an element whose picture failed to decode: it draws the opaque missing look.
    bool HasAlpha();
    // Whether the image's or the glyph's picture failed to decode (decoded now when no use has
    // yet); such an element draws as SkinEmptyElement does, in place of a missing one.
    bool PictureFailed() { return Image().PictureFailed() || (glyph_ && glyph_->PictureFailed()); }
    // Tells what failed through the skin's failure hook, naming the element; the first time only.
    void ReportFailure(const AnsiString& what) noexcept;
    virtual void DrawEx(TdxSkinCanvas* canvas, const TRect& r, int imageIndex, TdxSkinElementState state);
    virtual void DrawColor(TdxSkinCanvas* canvas, const TRect& r);
    void Changed() override;
    void DoChanged() override;

    // New at creation and at every change of the element or its parts, from one process-wide
    // counter: an element cache compares it, as a new element may take a freed one's address.
    uint64_t Stamp = NextSkinElementStamp();

    uint8_t Alpha() const { return alpha_; }
    void SetAlpha(uint8_t value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int ImageCount() const { return imageCount_; }
    void SetImageCount(int value);
    TColor TextColor() const { return textColor_; }
    void SetTextColor(TColor value);
    bool IsColorAssigned() const { return isColorAssigned_; }
    // The GDI+ solid brush of Color and Alpha; nullptr until a colour is assigned. Made on first
    // use (only translucent fills need it), with the colour the last assignment gave it.
    GpSolidFill* Brush() const;

    // The borders and the glyph are made on first use, holding what a new element holds: most
    // elements of a pack have neither, and the two take half of an element's memory.
    TdxSkinBorders& Borders() { return borders_ ? *borders_ : MakeBorders(); }
    void SetBorders(TdxSkinBorders* value) { Borders().Assign(value); }
    bool BordersMade() const { return borders_ != nullptr; }
    bool GlyphMade() const { return glyph_ != nullptr; }
    // Made on the element's first paint.
    TdxSkinCanvas* Canvas() const;
    TcxRect& ContentOffset() { return *contentOffset_; }
    void SetContentOffset(TcxRect* value) { contentOffset_->Assign(value); }
    TdxSkinImage& Glyph() { return glyph_ ? *glyph_ : MakeGlyph(); }
    void SetGlyph(TdxSkinImage* value) { Glyph().Assign(value); }
    // The image too is made on first use where its pack was read from a program's resource: until
    // then the element keeps the record's fields and a view of its checked picture.
    TdxSkinImage& Image() { return image_ ? *image_ : MakeImage(); }
    void SetImage(TdxSkinImage* value) { Image().Assign(value); }
    bool ImageMade() const { return image_ != nullptr; }
    TcxSize& MinSize() { return *minSize_; }
    void SetMinSize(TcxSize* value) { minSize_->Assign(value); }

private:
    TdxSkinBorders& MakeBorders();
    TdxSkinImage& MakeGlyph();
    TdxSkinImage& MakeImage();
    // The glyph and image records of ReadRecord.
    void ReadImages(TStream* stream);
    // Reads the image record into imageSource_ when its picture can stay a view of the resident
    // pack; false, having read nothing, where the image must be read now.
    bool ReadImageSource(TStream* stream);

    // What the image is made from: a new image's values until a pack gives others.
    struct TImageSource {
        TRect Margins{0, 0, 0, 0};
        TColor GradientBegin = clNone;
        TColor GradientEnd = clNone;
        const uint8_t* Picture = nullptr;
        size_t PictureSize = 0;
        std::shared_ptr<const void> Keeper;
        TdxSkinElementStates States = 0;
        TdxSkinImageLayout Layout = ilHorizontal;
        TdxSkinStretchMode Stretch = smStretch;
        TdxSkinGradientMode Gradient = gmHorizontal;
    };
    TImageSource imageSource_;

    uint8_t alpha_ = 255;
    std::unique_ptr<TdxSkinBorders> borders_;
    mutable GpSolidFill* brush_ = nullptr;
    DWORD brushColor_ = 0;     // what the brush is to fill with, once it is made
    bool brushWanted_ = false; // a colour was assigned while GDI+ was on
    mutable std::unique_ptr<TdxSkinCanvas> canvas_;
    TColor color_ = clDefault;
    TdxSkinInlinePart<TcxRect> contentOffset_;
    std::unique_ptr<TdxSkinImage> glyph_;
    std::unique_ptr<TdxSkinImage> image_;
    int imageCount_ = 1;
    bool isColorAssigned_ = false;
    bool failureReported_ = false;
    TdxSkinInlinePart<TcxSize> minSize_;
    TColor textColor_ = clDefault;
};

// The look of a missing element, in r of dc: white, framed one pixel wide in red.
void DrawMissingSkinElement(HDC dc, const TRect& r);

// Stands in for a missing element; the control painters draw it then.
class TdxSkinEmptyElement : public TdxSkinElement {
public:
    VZ_CLASS(TdxSkinEmptyElement, TdxSkinElement)
    using TdxSkinElement::TdxSkinElement;
    void Render(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state) override;
};

// ---------------------------------------------------------------------------------------------
class TdxSkinControlGroup : public TdxSkinPersistent {
public:
    VZ_CLASS(TdxSkinControlGroup, TdxSkinPersistent)
    explicit TdxSkinControlGroup(TPersistent* owner = nullptr, const AnsiString& name = {});
    ~TdxSkinControlGroup() override;

    // Replaces the elements and properties by clones of the source's.
    void Assign(TPersistent* source) override;
    void Sort() override;

    virtual void ReadFromStream(TStream* stream, double version);
    virtual void WriteToStream(TStream* stream);
    // Reads the rest of a group record (after its name) into group.
    static void ReadRecord(TStream* stream, double version, TdxSkinControlGroup* group);

    TdxSkinElement* AddElement(const AnsiString& name) {
        return AddElementOfClass(name, TdxSkinElement::StaticClass());
    }
    TdxSkinElement* AddElementOfClass(const AnsiString& name, TClass elementClass);
    TdxSkinElement* GetElementByName(const AnsiString& name);
    int ElementCount() const { return Elements.Count(); }
    TdxSkinElement* ElementAt(int index) const;
    TdxSkin* GetSkin() const;

    TcxObjectList Elements;
};

// ---------------------------------------------------------------------------------------------
class TdxSkin : public TdxSkinPersistent {
public:
    VZ_CLASS(TdxSkin, TdxSkinPersistent)
    // With loadOnCreate the pack of the resource "DXSKINS"/name of module is read at once.
    explicit TdxSkin(const AnsiString& name = {}, HMODULE module = nullptr, bool loadOnCreate = false);
    ~TdxSkin() override;

    // Replaces colours, groups and properties by clones of the source's.
    void Assign(TPersistent* source) override;
    void DoChanged() override;
    void Sort() override;
    void Delete(TdxSkinCustomPersistentObject* item) override;
    // A skin of the same class named after this skin's own Name, assigned from this one.
    std::unique_ptr<TdxSkinCustomPersistentObject> Clone() override;

    virtual void LoadFromResource(HMODULE module);
    // Replaces the whole content by the pack at the stream's position. The pack is read apart
    // first: on any error the skin, its name and version included, stays as it was. A pack in a
    // program's resource is read and checked whole here, and its content is built from the kept
    // bytes on the first call that needs it, without notifying anyone.
    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToStream(TStream* stream);

    TdxSkinColor* AddColor(const AnsiString& name, TColor value);
    TdxSkinControlGroup* AddGroup(const AnsiString& name);
    TdxSkinColor* GetColorByName(const AnsiString& name);
    TdxSkinControlGroup* GetGroupByName(const AnsiString& name);
    int ColorCount() const {
        CheckContent();
        return Colors.Count();
    }
    TdxSkinColor* ColorAt(int index) const;
    int GroupCount() const {
        CheckContent();
        return Groups.Count();
    }
    TdxSkinControlGroup* GroupAt(int index) const;
    void Clear();
    void SetName(const AnsiString& name) { Name = name; }

    void AddListener(IdxSkinChangeListener* listener);
    void RemoveListener(IdxSkinChangeListener* listener);
    void NotifyListeners();

    std::vector<IdxSkinChangeListener*> Listeners;
    // The skin's own name and event, apart from the inherited ones: the inherited Name keeps the
    // name given at creation (the resource name), this one is the name read from a pack.
    AnsiString Name;
    TNotifyEvent OnChange;
    double Version = 1.02;

protected:
    void BuildContent() override;

    // Reached through the accessors only, which build a pending content first.
    TcxObjectList Colors;
    TcxObjectList Groups;

private:
    // Reads the pack into this (fresh) skin; without build, from a memory stream, it checks the
    // whole pack over its bytes in place (name and version kept) and builds nothing (any other
    // stream is built, which checks it alike).
    void ReadPack(TStream* stream, bool build);
    // Takes over the content of source inside one update.
    void TakeContent(TdxSkin& source);
    // Takes over the name and version of source, which checked the pack of bytes kept alive by
    // keeper, inside one update; the content is built from them when first needed.
    void TakePack(TdxSkin& source, const uint8_t* pack, size_t size, std::shared_ptr<const void> keeper);
    // Moves the items of source into this skin without notifying.
    void AdoptItems(TdxSkin& source);
    // Forgets a pending content without building it.
    void DropPendingContent();

    struct TPendingPack {
        const uint8_t* Data = nullptr;
        size_t Size = 0;
        std::shared_ptr<const void> Keeper;
    };
    TPendingPack pending_;
};

// AElement, or SkinEmptyElement when it is nil.
TdxSkinElement* SkinElementOrEmpty(TdxSkinElement* element);
extern TdxSkinElement* SkinEmptyElement;
// The registered property classes, in registration order.
const std::vector<TClass>& SkinPropertyClasses();
void RegisterSkinPropertyClass(TClass propertyClass);
// The colour GDI+ draws for a TColor and an alpha: alpha, red, green, blue from the high byte down.
DWORD dxColorToARGB(TColor color, uint8_t alpha);

// Unit start and end: the model's globals are made through the units loader.
void SkinModelInitialize();
void SkinModelFinalize();
