/*
 * Holds the in-memory skin tree. A skin owns colours, properties and control groups, and each
 * group owns elements. Each element owns an image, an optional glyph and borders, plus typed
 * properties. AddChild gives each child an owner and an OnChange that calls the parent's
 * ChildChanged, so a change to a leaf climbs node by node until the skin notifies its listeners.
 * Changed marks a node modified and unsorted, and BeginUpdate/EndUpdate fold a batch of changes
 * into one notification. Name lookups use binary search over lists sorted by CompareNames, and
 * unit load and unload register the classes and create the shared empty element.
 */
#include "ui/skins/SkinModel.h"

#include <algorithm>
#include <bit>
#include <array>

#include "ui/skins/SkinCanvas.h"
#include "ui/skins/SkinPack.h"

const AnsiString sdxSkinResourceType = "DXSKINS";
const AnsiString sdxSkinInvalidStreamFormat = "Invalid stream format";
const AnsiString sdxSkinOldVersion = "The skin data version is older than the current Quorvane version.\r\n"
                                     "Skins cannot be loaded due to a version mismatch.";

namespace {
// Exists only between SkinUnitLoad and SkinUnitUnload; while null, SkinPropertyClasses returns an
// empty list and RegisterSkinPropertyClass only calls RegisterClass.
std::vector<TClass>* propertyClasses = nullptr;
TdxSkinFailureHook failureHook; // empty: the default

// One case-sensitive order for sorting and searching: the byte order of the names.
int CompareNames(const AnsiString& a, const AnsiString& b) {
    // SortList and FindInList must both use this comparison, or the binary search would walk a
    // differently ordered list and miss names.
    return CompareStr(a, b);
}

// Checked downcast of one list slot: an item of another class, or a null slot, throws EInvalidCast
// instead of returning a wrong pointer.
template <class T> T* TypedItem(const TcxObjectList& list, int index) {
    auto* item = dynamic_cast<T*>(list.ItemAt(index));
    if (!item) throw EInvalidCast("Invalid class typecast");
    return item;
}

// Moves the items of source to the end of dest without freeing them.
void MoveItems(TcxObjectList& source, TcxObjectList& dest) {
    for (int i = 0; i < source.Count(); ++i)
        dest.Add(source.Items(i));
    // Only the base TList pointers are dropped, so the items now belong to dest alone.
    source.TList::Clear();
}
} // namespace

// ---------------------------------------------------------------------------------------------
TdxSkinFailureHook SetSkinFailureHook(TdxSkinFailureHook hook) {
    // Returns the previous hook so a caller can put it back later.
    return std::exchange(failureHook, std::move(hook));
}

// Nothing escapes: an exception from the hook or from building the text is swallowed, so painting
// code can call this freely.
void ReportSkinFailure(const AnsiString& text) noexcept {
    try {
        if (failureHook)
            failureHook(text);
        else
            OutputDebugStringA((text + "\n").c_str());
    } catch (...) {
        // The report is all a failed paint leaves; a hook that fails cannot be told of it.
    }
}

// ---------------------------------------------------------------------------------------------
TdxSkinCustomPersistentObject::TdxSkinCustomPersistentObject(TPersistent* owner, const AnsiString& name)
    : Name(name), Owner(owner) {}

// AddChild installs this callback as the parent's ChildChanged, so each DoChanged is one step of a
// change climbing the tree.
void TdxSkinCustomPersistentObject::DoChanged() {
    if (OnChange) OnChange(this);
}

// Builds an unowned object of the same dynamic class and copies content into it by Assign; the
// caller owns the result until AddChild hands it to a list.
std::unique_ptr<TdxSkinCustomPersistentObject> TdxSkinCustomPersistentObject::Clone() {
    auto clone = CreateSkinObject<TdxSkinCustomPersistentObject>(ClassType(), nullptr, Name);
    clone->Assign(this);
    return clone;
}

// ---------------------------------------------------------------------------------------------
TdxSkinPersistent::TdxSkinPersistent(TPersistent* owner, const AnsiString& name)
    : TdxSkinCustomPersistentObject(owner, name) {}

TdxSkinPersistent::~TdxSkinPersistent() = default;

// Replaces this node's properties with clones of the source's. The update bracket turns the many
// AddChild calls into one notification, and the catch keeps UpdateCount balanced when a clone
// throws.
void TdxSkinPersistent::Assign(TPersistent* source) {
    auto* persistent = dynamic_cast<TdxSkinPersistent*>(source);
    if (!persistent) {
        TPersistent::Assign(source);
        return;
    }
    CheckContent();
    BeginUpdate();
    try {
        ClearList(Properties);
        for (int i = 0; i < persistent->PropertyCount(); ++i)
            AddChild(persistent->PropertyAt(i)->Clone().release(), Properties);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Any change may add or rename a child, so the sorted flag is cleared even inside an update; only
// the notification waits for the update count to reach zero.
void TdxSkinPersistent::Changed() {
    Modified = true;
    Sorted = false;
    if (UpdateCount == 0) DoChanged();
}

// Sorts the properties only; subclasses with more lists extend this.
void TdxSkinPersistent::Sort() {
    CheckContent();
    SortList(Properties);
}

void TdxSkinPersistent::ChildChanged(TObject*) {
    Changed();
}

// Searches only Properties; an item that is not there is neither deleted nor reported.
void TdxSkinPersistent::Delete(TdxSkinCustomPersistentObject* item) {
    CheckContent();
    if (Properties.Remove(item) >= 0) {
        delete item;
        Changed();
    }
}

// Every EndUpdate that brings the count to zero fires Changed, even when nothing changed. For
// example, Begin, Begin, End leaves the count at 1 and stays silent; the next End gives one
// notification.
void TdxSkinPersistent::EndUpdate() {
    if (--UpdateCount == 0) Changed();
}

// Turning the flag on sorts at once, while turning it off leaves the lists in their current order.
void TdxSkinPersistent::SetSorted(bool value) {
    CheckContent();
    if (Sorted == value) return;
    if (value) Sort();
    Sorted = value;
}

// The list owns the new property; the returned pointer does not.
TdxSkinProperty* TdxSkinPersistent::AddProperty(const AnsiString& name, TClass propertyClass) {
    auto property = CreateSkinObject<TdxSkinProperty>(propertyClass, this, name);
    TdxSkinProperty* result = property.get();
    AddChild(property.release(), Properties);
    return result;
}

// The item is appended at the end, so Changed clears the sorted flag and the next name lookup
// sorts again.
void TdxSkinPersistent::AddChild(TdxSkinCustomPersistentObject* item, TcxObjectList& list) {
    CheckContent();
    item->Owner = this;
    item->OnChange = [this](TObject* sender) { ChildChanged(sender); };
    list.Add(item);
    Changed();
}

// Returns nullptr for an unknown name; CheckSorted runs first because FindInList needs name order.
TdxSkinProperty* TdxSkinPersistent::GetPropertyByName(const AnsiString& name) {
    CheckSorted();
    return static_cast<TdxSkinProperty*>(FindInList(Properties, name));
}

// A slot holding something other than a property throws EInvalidCast.
TdxSkinProperty* TdxSkinPersistent::PropertyAt(int index) const {
    CheckContent();
    return TypedItem<TdxSkinProperty>(Properties, index);
}

// With duplicate names, their relative order is unspecified, and FindInList returns whichever one
// it reaches first.
void TdxSkinPersistent::SortList(TcxObjectList& list) {
    list.Sort([](void* a, void* b) {
        return CompareNames(static_cast<TdxSkinCustomPersistentObject*>(a)->Name,
                            static_cast<TdxSkinCustomPersistentObject*>(b)->Name);
    });
}

// Binary search over a list already in CompareNames order. For names A, C, E, a search for D tries
// C (too low, low=2), then E (too high, high=1), and returns nullptr. An empty list returns
// nullptr at once.
TdxSkinCustomPersistentObject* TdxSkinPersistent::FindInList(const TcxObjectList& list,
                                                             const AnsiString& name) {
    int low = 0, high = list.Count() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        auto* item = static_cast<TdxSkinCustomPersistentObject*>(list.Items(mid));
        int c = CompareNames(item->Name, name);
        if (c < 0)
            low = mid + 1;
        else if (c > 0)
            high = mid - 1;
        else
            return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Properties.
void TdxSkinProperty::ReadFromStream(TStream* stream) {
    // Reads no class name, although WriteToStream writes one first, so the stream must already be
    // past it.
    Name = ReadPackString(stream);
    ReadData(stream);
}

void TdxSkinProperty::WriteToStream(TStream* stream) {
    WritePackString(stream, ClassName());
    WritePackString(stream, Name);
    WriteData(stream);
}

// Removes every occurrence of both words, ignoring case; TdxSkinIntegerProperty becomes Integer,
// and TdxSkinColor becomes Color.
void TdxSkinProperty::GetDescription(AnsiString& text) {
    text = ClassName();
    for (const char* word : {"TdxSkin", "Property"}) {
        const AnsiString upperWord = UpperCase(word);
        for (;;) {
            // The search runs on an upper-cased copy, and erasing at the same index works because
            // upper-casing keeps the length.
            size_t at = UpperCase(text).find(upperWord);
            if (at == AnsiString::npos) break;
            text.erase(at, upperWord.size());
        }
    }
}

// A property class without its own Compare never compares equal, not even to itself.
bool TdxSkinProperty::Compare(TdxSkinProperty*) {
    return false;
}

// Same dynamic class and same name; null gives false.
bool TdxSkinProperty::SameKind(TdxSkinProperty* property) const {
    return property && property->ClassType() == ClassType() && property->Name == Name;
}

// Assign goes through SetValue, so listeners hear only of a real difference, and a source of
// another type falls through to the base Assign.
#define VZ_VALUE_PROPERTY_ASSIGN(Class)                                                                      \
    void Class::Assign(TPersistent* source) {                                                                \
        if (auto* other = dynamic_cast<Class*>(source))                                                      \
            SetValue(other->Value());                                                                        \
        else                                                                                                 \
            TdxSkinProperty::Assign(source);                                                                 \
    }                                                                                                        \
    bool Class::Compare(TdxSkinProperty* property) {                                                         \
        return SameKind(property) && static_cast<Class*>(property)->Value() == Value();                      \
    }

VZ_VALUE_PROPERTY_ASSIGN(TdxSkinIntegerProperty)
VZ_VALUE_PROPERTY_ASSIGN(TdxSkinBooleanProperty)
VZ_VALUE_PROPERTY_ASSIGN(TdxSkinColor)

void TdxSkinIntegerProperty::ReadData(TStream* stream) {
    value_ = ReadPackInteger(stream);
}
void TdxSkinIntegerProperty::WriteData(TStream* stream) {
    WritePackInteger(stream, value_);
}
void TdxSkinIntegerProperty::SetValue(int value) {
    if (value_ == value) return;
    value_ = value;
    DoChanged();
}

void TdxSkinBooleanProperty::ReadData(TStream* stream) {
    // Any nonzero byte reads as true; WriteData writes only 1 or 0.
    value_ = ReadPackByte(stream) != 0;
}
void TdxSkinBooleanProperty::WriteData(TStream* stream) {
    WritePackByte(stream, value_ ? 1 : 0);
}
void TdxSkinBooleanProperty::SetValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    DoChanged();
}

void TdxSkinColor::ReadData(TStream* stream) {
    value_ = ReadPackInteger(stream);
}
void TdxSkinColor::WriteData(TStream* stream) {
    WritePackInteger(stream, value_);
}
void TdxSkinColor::SetValue(TColor value) {
    if (value_ == value) return;
    value_ = value;
    DoChanged();
}

// Edits to the owned rectangle are reported as this property's own change.
TdxSkinRectProperty::TdxSkinRectProperty(TPersistent* owner, const AnsiString& name)
    : TdxSkinProperty(owner, name), value_(std::make_unique<TcxRect>(this)) {
    value_->OnChange = [this](TObject*) { DoChanged(); };
}
void TdxSkinRectProperty::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TdxSkinRectProperty*>(source))
        value_->Assign(other->value_.get());
    else
        TdxSkinProperty::Assign(source);
}
bool TdxSkinRectProperty::Compare(TdxSkinProperty* property) {
    return SameKind(property) && static_cast<TdxSkinRectProperty*>(property)->value_->SameAs(*value_);
}
// Writes through the rectangle pointer rather than a setter.
void TdxSkinRectProperty::ReadData(TStream* stream) {
    *value_->GetRectPointer() = ReadPackRect(stream);
}
void TdxSkinRectProperty::WriteData(TStream* stream) {
    WritePackRect(stream, value_->Rect());
}

// Width and height are set one at a time, so copying can notify twice.
void TdxSkinSizeProperty::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TdxSkinSizeProperty*>(source)) {
        SetCx(other->cx());
        SetCy(other->cy());
    } else {
        TdxSkinProperty::Assign(source);
    }
}
bool TdxSkinSizeProperty::Compare(TdxSkinProperty* property) {
    if (!SameKind(property)) return false;
    const TSize& other = static_cast<TdxSkinSizeProperty*>(property)->value_;
    return other.cx == value_.cx && other.cy == value_.cy;
}
void TdxSkinSizeProperty::ReadData(TStream* stream) {
    value_ = ReadPackSize(stream);
}
void TdxSkinSizeProperty::WriteData(TStream* stream) {
    WritePackSize(stream, value_);
}
void TdxSkinSizeProperty::SetCx(int value) {
    if (value_.cx == value) return;
    value_.cx = value;
    DoChanged();
}
void TdxSkinSizeProperty::SetCy(int value) {
    if (value_.cy == value) return;
    value_.cy = value;
    DoChanged();
}

void TdxSkinStringProperty::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TdxSkinStringProperty*>(source))
        SetValue(other->Value());
    else
        TdxSkinProperty::Assign(source);
}
// Equality here uses AnsiCompareStr, while SetValue tests with ==.
bool TdxSkinStringProperty::Compare(TdxSkinProperty* property) {
    return SameKind(property) &&
           AnsiCompareStr(static_cast<TdxSkinStringProperty*>(property)->value_, value_) == 0;
}
void TdxSkinStringProperty::ReadData(TStream* stream) {
    value_ = ReadPackString(stream);
}
void TdxSkinStringProperty::WriteData(TStream* stream) {
    WritePackString(stream, value_);
}
void TdxSkinStringProperty::SetValue(const AnsiString& value) {
    if (value_ == value) return;
    value_ = value;
    DoChanged();
}

// A source that is not a border is silently ignored. Kind is copied directly, so only colour and
// thickness differences notify.
void TdxSkinBorder::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TdxSkinBorder*>(source);
    if (!other) return;
    SetColor(other->color_);
    Kind = other->Kind;
    SetThin(other->thin_);
}
bool TdxSkinBorder::Compare(TdxSkinProperty* property) {
    // Unlike SameKind, this compares Kind instead of Name.
    auto* other = dynamic_cast<TdxSkinBorder*>(property);
    return other && other->ClassType() == ClassType() && other->color_ == color_ && other->thin_ == thin_ &&
           other->Kind == Kind;
}
// The stream holds colour then thickness. Thickness is stored without notifying, so only a colour
// difference fires DoChanged.
void TdxSkinBorder::ReadData(TStream* stream) {
    TColor color = ReadPackInteger(stream);
    thin_ = ReadPackInteger(stream);
    SetColor(color);
}
void TdxSkinBorder::WriteData(TStream* stream) {
    WritePackInteger(stream, color_);
    WritePackInteger(stream, thin_);
}
void TdxSkinBorder::ReadValues(TColor color, int thin) {
    thin_ = thin;
    SetColor(color);
}
void TdxSkinBorder::SetColor(TColor value) {
    if (color_ == value) return;
    color_ = value;
    DoChanged();
}
void TdxSkinBorder::SetThin(int value) {
    if (thin_ == value) return;
    thin_ = value;
    DoChanged();
}

// Valid only for kinds 0 to 3, which are Left, Top, Right and Bottom.
const char* TdxSkinBorders::KindName(int kind) {
    static const char* const names[4] = {"Left", "Top", "Right", "Bottom"};
    return names[kind];
}
// Four embedded sides, each named by its kind, whose changes surface as one change of the whole
// borders property.
TdxSkinBorders::TdxSkinBorders(TPersistent* owner, const AnsiString& name) : TdxSkinProperty(owner, name) {
    for (int kind = 0; kind < 4; ++kind) {
        items_[kind].Owner = this;
        items_[kind].Name = KindName(kind);
        items_[kind].Kind = kind;
        items_[kind].OnChange = [this](TObject* sender) { BorderChanged(sender); };
    }
}
// Copies side by side; any other source type is ignored.
void TdxSkinBorders::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TdxSkinBorders*>(source))
        for (int kind = 0; kind < 4; ++kind)
            items_[kind].Assign(&other->items_[kind]);
}
// Compares each side in kind order; the names of the two borders properties are not compared.
bool TdxSkinBorders::Compare(TdxSkinProperty* property) {
    auto* other = dynamic_cast<TdxSkinBorders*>(property);
    if (!other || other->ClassType() != ClassType()) return false;
    for (int kind = 0; kind < 4; ++kind)
        if (!items_[kind].Compare(&other->items_[kind])) return false;
    return true;
}
void TdxSkinBorders::BorderChanged(TObject*) {
    DoChanged();
}

// ---------------------------------------------------------------------------------------------
TdxSkinImage::TdxSkinImage(TdxSkinElement* owner) : Owner(owner), margins_(this) {
    // Margin edits count as image changes, while a new picture takes the TextureChanged path.
    margins_->OnChange = [this](TObject*) { Changed(); };
    texture_->OnChange = [this](TObject*) { TextureChanged(); };
}

// A new picture invalidates the state map and the owner's cached renderings; the owner's listeners
// hear of it when the image changes. A picture that failed to decode is told once.
void TdxSkinImage::TextureChanged() {
    Dirty = true;
    if (Owner) Owner->Stamp = NextSkinElementStamp();
    // Only a failed decode is reported. Through an owner the report happens at most once per
    // element, but an unowned image reports every time.
    if (!texture_->DecodeFailed()) return;
    const AnsiString what =
        "its picture cannot be decoded (" + texture_->DecodeError() + "); it draws as a missing element";
    if (Owner)
        Owner->ReportFailure(what);
    else
        ReportSkinFailure("Skin image: " + what);
}

TdxSkinImage::~TdxSkinImage() = default;

TPersistent* TdxSkinImage::GetOwner() {
    return Owner;
}

// A source of another type is ignored. An empty source clears this image, and otherwise the
// picture and the source's resolved name are copied; every setter after that notifies only on a
// difference.
void TdxSkinImage::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TdxSkinImage*>(source);
    if (!other) return;
    if (other->IsEmpty()) {
        Clear();
    } else {
        texture_->Assign(other->texture_.get());
        other->GetSourceName(SourceName);
        Dirty = true;
    }
    SetGradientBeginColor(other->gradientBeginColor_);
    SetGradientEndColor(other->gradientEndColor_);
    SetGradient(other->gradient_);
    SetImageLayout(other->imageLayout_);
    margins_->Assign(other->margins_.get());
    SetStates(other->states_);
    SetStretch(other->stretch_);
}

// Loads a read record by assigning fields directly, without Changed, so no OnChange fires. A
// zero-size picture leaves the texture untouched.
void TdxSkinImage::TakeRecord(const TRect& margins, TdxSkinImageLayout layout, TdxSkinElementStates states,
                              TdxSkinStretchMode stretch, TColor gradientBegin, TColor gradientEnd,
                              TdxSkinGradientMode gradient, const uint8_t* picture, size_t pictureSize,
                              std::shared_ptr<const void> keeper) {
    *margins_->GetRectPointer() = margins;
    imageLayout_ = layout;
    states_ = states;
    stretch_ = stretch;
    gradientBeginColor_ = gradientBegin;
    gradientEndColor_ = gradientEnd;
    gradient_ = gradient;
    if (pictureSize > 0 && !texture_->KeepPngMemory(picture, pictureSize, keeper)) {
        // GDI+ went since the read: the bytes take the stream road now, as a read would.
        TMemoryStream stream;
        // WriteBuffer takes an int, so the size is narrowed here.
        stream.WriteBuffer(picture, static_cast<int>(pictureSize));
        stream.SetPosition(0);
        texture_->LoadFromStream(&stream);
    }
    Dirty = true;
}

void TdxSkinImage::Changed() {
    Dirty = true;
    if (OnChange) OnChange(this);
}

void TdxSkinImage::Recalculate() {
    // Frame size is the texture divided by the image count and the number of states along the
    // layout axis. For example, a horizontal strip 300x40 with one image and three state bits
    // gives 100x40, with integer division truncating.
    frameSize_ = TSize{texture_->Width(), texture_->Height()};
    stateCount_ = std::popcount(static_cast<unsigned>(states_));
    // SetImageCount keeps the owner's count at 1 or more, so this divisor is never zero.
    int imageCount = Owner ? Owner->ImageCount() : 1;
    // With no states set, one frame is the whole texture.
    if (stateCount_ > 0) {
        if (imageLayout_ == ilHorizontal)
            frameSize_.cx = frameSize_.cx / imageCount / stateCount_;
        else
            frameSize_.cy = frameSize_.cy / imageCount / stateCount_;
    }
}

// Computed from the state map rather than kept per state: thousands of pictures are read at start
// and few are ever drawn.
TRect TdxSkinImage::StateBounds(TdxSkinElementState state) {
    CheckInfo();
    // The strip holds the present states in order: a state's slot is the count of those before it.
    const unsigned bit = 1u << state;
    // For example, with states 0, 2 and 3 present (mask 1101) and state 3 asked for, bit is 8 and
    // the mask below it is 101, so the slot is 2. A state that is absent falls back to slot 0. The
    // state must be below 32 for the shift.
    const int slot = states_ & bit ? std::popcount(static_cast<unsigned>(states_ & (bit - 1))) : 0;
    if (imageLayout_ == ilHorizontal)
        return TRect{slot * frameSize_.cx, 0, (slot + 1) * frameSize_.cx, frameSize_.cy};
    return TRect{0, slot * frameSize_.cy, frameSize_.cx, (slot + 1) * frameSize_.cy};
}

// Recalculates frame size and state count only after something marked the image dirty.
void TdxSkinImage::CheckInfo() {
    if (!Dirty) return;
    Dirty = false;
    Recalculate();
}

// Compares layout, states, gradient, stretch, frame size, margins and pixels; SourceName is not
// compared.
bool TdxSkinImage::Compare(TdxSkinImage* image) {
    if (!image) return false;
    return imageLayout_ == image->imageLayout_ && IsEmpty() == image->IsEmpty() &&
           states_ == image->states_ && gradient_ == image->gradient_ &&
           gradientBeginColor_ == image->gradientBeginColor_ &&
           gradientEndColor_ == image->gradientEndColor_ && stretch_ == image->stretch_ &&
           FrameSize().cx == image->FrameSize().cx && FrameSize().cy == image->FrameSize().cy &&
           margins_->SameAs(*image->margins_) && texture_->SamePixels(*image->texture_);
}

void TdxSkinImage::Clear() {
    TMemoryStream nothing; // an empty stream empties the picture
    texture_->LoadFromStream(&nothing);
    SourceName.clear();
    Changed();
}

// An image counts as empty only when it has neither a source name nor a picture.
bool TdxSkinImage::IsEmpty() const {
    return SourceName.empty() && texture_->Empty();
}

void TdxSkinImage::GetName(AnsiString& name) const {
    name.clear();
    // The owner supplies the element name with an _Image.png or _Glyph.png suffix; an empty or
    // unowned image gets an empty name.
    if (!IsEmpty() && Owner) Owner->GetImageFileName(const_cast<TdxSkinImage*>(this), name);
}

void TdxSkinImage::GetSourceName(AnsiString& name) const {
    name = SourceName;
    // An explicit SourceName wins. Otherwise group path and file name are joined, so element Edit
    // in group Button gives Button\Edit_Image.png.
    if (name.empty() && !IsEmpty() && Owner) {
        AnsiString path, file;
        Owner->GetPath(path);
        GetName(file);
        name = path + file;
    }
}

// Each setter notifies through Changed only when the value really differs, which also marks the
// frame data dirty.
#define VZ_IMAGE_SETTER(Setter, Type, field)                                                                 \
    void TdxSkinImage::Setter(Type value) {                                                                  \
        if (field == value) return;                                                                          \
        field = value;                                                                                       \
        Changed();                                                                                           \
    }
VZ_IMAGE_SETTER(SetGradient, TdxSkinGradientMode, gradient_)
VZ_IMAGE_SETTER(SetGradientBeginColor, TColor, gradientBeginColor_)
VZ_IMAGE_SETTER(SetGradientEndColor, TColor, gradientEndColor_)
VZ_IMAGE_SETTER(SetImageLayout, TdxSkinImageLayout, imageLayout_)
VZ_IMAGE_SETTER(SetStates, TdxSkinElementStates, states_)
VZ_IMAGE_SETTER(SetStretch, TdxSkinStretchMode, stretch_)

// ---------------------------------------------------------------------------------------------
TdxSkinElement::TdxSkinElement(TPersistent* owner, const AnsiString& name)
    : TdxSkinPersistent(owner, name), contentOffset_(this), minSize_(this) {
    auto childChanged = [this](TObject* sender) { ChildChanged(sender); };
    // Offset and minimum-size edits reach this element's change chain the same way children do.
    contentOffset_->OnChange = childChanged;
    minSize_->OnChange = childChanged;
}

TdxSkinBorders& TdxSkinElement::MakeBorders() {
    // Replaces any earlier borders object and routes its changes to ChildChanged.
    borders_ = std::make_unique<TdxSkinBorders>(this, "Borders");
    borders_->OnChange = [this](TObject* sender) { ChildChanged(sender); };
    return *borders_;
}

TdxSkinImage& TdxSkinElement::MakeImage() {
    image_ = std::make_unique<TdxSkinImage>(this);
    // Making the image is no change of the element: its stamp stays.
    const uint64_t stamp = Stamp;
    // The stored record is moved out and reset, so it feeds at most one image.
    TImageSource source = std::move(imageSource_);
    imageSource_ = TImageSource{};
    image_->TakeRecord(source.Margins, source.Layout, source.States, source.Stretch, source.GradientBegin,
                       source.GradientEnd, source.Gradient, source.Picture, source.PictureSize,
                       std::move(source.Keeper));
    Stamp = stamp;
    // The handler is wired only after TakeRecord, so loading the record never reaches
    // ChildChanged.
    image_->OnChange = [this](TObject* sender) { ChildChanged(sender); };
    return *image_;
}

TdxSkinImage& TdxSkinElement::MakeGlyph() {
    // A new glyph starts empty; no stored record feeds it.
    glyph_ = std::make_unique<TdxSkinImage>(this);
    glyph_->OnChange = [this](TObject* sender) { ChildChanged(sender); };
    return *glyph_;
}

TdxSkinCanvas* TdxSkinElement::Canvas() const {
    // Created on first use; the const method can fill canvas_ only because that member is mutable.
    if (!canvas_) canvas_ = std::make_unique<TdxSkinCanvas>();
    return canvas_.get();
}

GpSolidFill* TdxSkinElement::Brush() const {
    // The brush is made on first use, and only if SetColor asked for one while GDI+ is active;
    // otherwise this returns null.
    if (!brush_ && brushWanted_ && GdiPlusActive())
        CheckGdiPlusStatus(dxGpApi.GdipCreateSolidFill(brushColor_, &brush_));
    return brush_;
}

TdxSkinElement::~TdxSkinElement() {
    // The brush is freed only while GDI+ is active.
    if (brush_ && GdiPlusActive()) dxGpApi.GdipDeleteBrush(brush_);
}

void TdxSkinElement::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TdxSkinElement*>(source)) {
        BeginUpdate();
        try {
            Image().Assign(&other->Image());
            // Glyph and borders are copied only when either side has one, so copying two plain
            // elements creates neither.
            if (glyph_ || other->glyph_) Glyph().Assign(&other->Glyph());
            SetColor(other->color_);
            SetAlpha(other->alpha_);
            contentOffset_->Assign(other->contentOffset_.get());
            SetImageCount(other->imageCount_);
            if (borders_ || other->borders_) Borders().Assign(&other->Borders());
            minSize_->Assign(other->minSize_.get());
            SetTextColor(other->textColor_);
            // Properties are copied last by the base class, inside the same update, so the whole
            // copy gives one notification.
            TdxSkinPersistent::Assign(source);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    } else {
        TdxSkinPersistent::Assign(source);
    }
}

// Compares by position, and Compare also checks names, so the same properties in a different order
// compare unequal.
bool TdxSkinElement::CompareProperties(TdxSkinElement* element) {
    if (PropertyCount() != element->PropertyCount()) return false;
    for (int i = 0; i < PropertyCount(); ++i)
        if (!PropertyAt(i)->Compare(element->PropertyAt(i))) return false;
    return true;
}

void TdxSkinElement::GetImageFileName(TdxSkinImage* image, AnsiString& name) {
    // Any image other than the main one is named as the glyph.
    name = TdxSkinCustomPersistentObject::Name + (image == image_.get() ? "_Image.png" : "_Glyph.png");
}

bool TdxSkinElement::Compare(TdxSkinElement* element) {
    // Parts neither element has made yet hold the same defaults.
    return element && element->Name == Name && element->color_ == color_ &&
           element->imageCount_ == imageCount_ && element->alpha_ == alpha_ &&
           element->textColor_ == textColor_ && element->minSize_->SameAs(*minSize_) &&
           element->contentOffset_->SameAs(*contentOffset_) &&
           ((!borders_ && !element->borders_) || Borders().Compare(&element->Borders())) &&
           CompareProperties(element) && Image().Compare(&element->Image()) &&
           ((!glyph_ && !element->glyph_) || Glyph().Compare(&element->Glyph()));
}

TdxSkinControlGroup* TdxSkinElement::GetGroup() const {
    // Null when the owner is not a control group.
    return dynamic_cast<TdxSkinControlGroup*>(Owner);
}

void TdxSkinElement::GetPath(AnsiString& path) const {
    TdxSkinControlGroup* group = GetGroup();
    // Gives the group name plus a backslash, or just a backslash when the element has no group.
    path = (group ? group->Name : AnsiString()) + "\\";
}

// A failed picture never counts as transparent. Without a picture, the element's alpha decides,
// and with one the texture's alpha decides.
bool TdxSkinElement::HasAlpha() {
    if (PictureFailed()) return false;
    if (Image().IsEmpty()) return alpha_ < 255;
    return image_->Texture().UsesAlpha();
}

// Reports at most once per element, with text like Skin element Button\Edit: followed by the
// reason.
void TdxSkinElement::ReportFailure(const AnsiString& what) noexcept {
    if (failureReported_) return;
    failureReported_ = true;
    try {
        AnsiString path;
        GetPath(path);
        ReportSkinFailure("Skin element " + path + Name + ": " + what);
    } catch (...) {
        // Out of memory for the text: nothing to tell it with.
    }
}

void TdxSkinElement::SetAlpha(uint8_t value) {
    if (alpha_ == value) return;
    alpha_ = value;
    // Reapplies the current colour so the brush colour picks up the new alpha; SetColor does the
    // notifying.
    SetColor(color_);
}

void TdxSkinElement::SetColor(TColor value) {
    color_ = value;
    // clDefault and clNone leave the colour unassigned, and the resolved brush colour and brush
    // request keep their earlier state.
    isColorAssigned_ = value != clDefault && value != clNone;
    if (isColorAssigned_ && IsGdiPlusAvailable()) {
        // The colour is resolved now, as the brush would have taken it; the brush itself waits.
        brushColor_ = dxColorToARGB(value, alpha_);
        brushWanted_ = true;
        if (brush_) CheckGdiPlusStatus(dxGpApi.GdipSetSolidFillColor(brush_, brushColor_));
    }
    // Notifies even when the colour is unchanged.
    DoChanged();
}

void TdxSkinElement::SetImageCount(int value) {
    // Counts below 1 become 1, so 0 is stored as 1.
    value = std::max(value, 1);
    if (imageCount_ == value) return;
    imageCount_ = value;
    // Frame sizes depend on the image count, so both pictures must recalculate.
    if (image_) image_->Dirty = true;
    if (glyph_) glyph_->Dirty = true;
    DoChanged();
}

void TdxSkinElement::SetTextColor(TColor value) {
    textColor_ = value;
    // Notifies even when the colour is unchanged.
    DoChanged();
}

// ---------------------------------------------------------------------------------------------
TdxSkinControlGroup::TdxSkinControlGroup(TPersistent* owner, const AnsiString& name)
    : TdxSkinPersistent(owner, name) {}

TdxSkinControlGroup::~TdxSkinControlGroup() = default;

// A group source has its elements cloned here; any source, group or not, then reaches the base
// Assign for properties.
void TdxSkinControlGroup::Assign(TPersistent* source) {
    BeginUpdate();
    try {
        if (auto* other = dynamic_cast<TdxSkinControlGroup*>(source)) {
            ClearList(Elements);
            for (int i = 0; i < other->ElementCount(); ++i)
                AddChild(other->ElementAt(i)->Clone().release(), Elements);
        }
        TdxSkinPersistent::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TdxSkinControlGroup::Sort() {
    // Sorts properties, then elements, so both lookup kinds can binary-search.
    TdxSkinPersistent::Sort();
    SortList(Elements);
}

TdxSkinElement* TdxSkinControlGroup::AddElementOfClass(const AnsiString& name, TClass elementClass) {
    auto element = CreateSkinObject<TdxSkinElement>(elementClass, this, name);
    TdxSkinElement* result = element.get();
    AddChild(element.release(), Elements);
    return result;
}

TdxSkinElement* TdxSkinControlGroup::GetElementByName(const AnsiString& name) {
    CheckSorted();
    return static_cast<TdxSkinElement*>(FindInList(Elements, name));
}

TdxSkinElement* TdxSkinControlGroup::ElementAt(int index) const {
    // A slot holding something other than an element throws EInvalidCast.
    return TypedItem<TdxSkinElement>(Elements, index);
}

TdxSkin* TdxSkinControlGroup::GetSkin() const {
    // Null when the owner is not a skin.
    return dynamic_cast<TdxSkin*>(Owner);
}

// ---------------------------------------------------------------------------------------------
TdxSkin::TdxSkin(const AnsiString& name, HMODULE module, bool loadOnCreate)
    : TdxSkinPersistent(nullptr, name), Name(name) {
    if (loadOnCreate) LoadFromResource(module);
}

TdxSkin::~TdxSkin() = default;

// Clones colours and groups from a skin source, then lets the base copy properties, all inside one
// update.
void TdxSkin::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TdxSkin*>(source);
    CheckContent();
    BeginUpdate();
    try {
        if (other) {
            ClearList(Colors);
            ClearList(Groups);
            for (int i = 0; i < other->ColorCount(); ++i)
                AddChild(other->ColorAt(i)->Clone().release(), Colors);
            for (int i = 0; i < other->GroupCount(); ++i)
                AddChild(other->GroupAt(i)->Clone().release(), Groups);
        }
        TdxSkinPersistent::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Listeners hear first, then the OnChange handler.
void TdxSkin::DoChanged() {
    NotifyListeners();
    if (OnChange) OnChange(this);
}

void TdxSkin::Sort() {
    TdxSkinPersistent::Sort();
    SortList(Groups);
    SortList(Colors);
}

// Removes the item from Properties or from Colors, whichever holds it.
void TdxSkin::Delete(TdxSkinCustomPersistentObject* item) {
    TdxSkinPersistent::Delete(item);
    if (Colors.Remove(item) >= 0) {
        delete item;
        Changed();
    }
}

std::unique_ptr<TdxSkinCustomPersistentObject> TdxSkin::Clone() {
    auto clone = CreateSkinObject<TdxSkin>(ClassType(), nullptr, Name);
    // Assign copies no names, so the skin's own name is set explicitly.
    clone->Name = Name;
    clone->Assign(this);
    return clone;
}

TdxSkinColor* TdxSkin::AddColor(const AnsiString& name, TColor value) {
    // The add and the value change are bracketed so they give one notification.
    BeginUpdate();
    TdxSkinColor* color = nullptr;
    try {
        auto created = std::make_unique<TdxSkinColor>(this, name);
        color = created.get();
        AddChild(created.release(), Colors);
        color->SetValue(value);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return color;
}

TdxSkinControlGroup* TdxSkin::AddGroup(const AnsiString& name) {
    auto group = std::make_unique<TdxSkinControlGroup>(this, name);
    TdxSkinControlGroup* result = group.get();
    AddChild(group.release(), Groups);
    return result;
}

TdxSkinColor* TdxSkin::GetColorByName(const AnsiString& name) {
    CheckSorted();
    return static_cast<TdxSkinColor*>(FindInList(Colors, name));
}

TdxSkinControlGroup* TdxSkin::GetGroupByName(const AnsiString& name) {
    CheckSorted();
    return static_cast<TdxSkinControlGroup*>(FindInList(Groups, name));
}

TdxSkinColor* TdxSkin::ColorAt(int index) const {
    CheckContent();
    return TypedItem<TdxSkinColor>(Colors, index);
}

TdxSkinControlGroup* TdxSkin::GroupAt(int index) const {
    CheckContent();
    return TypedItem<TdxSkinControlGroup>(Groups, index);
}

void TdxSkin::Clear() {
    // Any pending pack is dropped too, so nothing refills the cleared lists.
    DropPendingContent();
    ClearList(Groups);
    ClearList(Colors);
    ClearList(Properties);
    Changed();
}

void TdxSkin::AddListener(IdxSkinChangeListener* listener) {
    // Adding the same listener twice makes it hear each change twice.
    Listeners.push_back(listener);
}

void TdxSkin::RemoveListener(IdxSkinChangeListener* listener) {
    auto at = std::find(Listeners.begin(), Listeners.end(), listener);
    // Removes only the first occurrence of the listener.
    if (at != Listeners.end()) Listeners.erase(at);
}

void TdxSkin::NotifyListeners() {
    // The raised count makes a change made by a listener only mark the skin instead of notifying
    // again. The count is lowered without EndUpdate, so no extra Changed follows.
    ++UpdateCount;
    try {
        // A listener may remove itself: walk a copy.
        std::vector<IdxSkinChangeListener*> listeners = Listeners;
        for (IdxSkinChangeListener* listener : listeners)
            listener->SkinChanged(this);
    } catch (...) {
        --UpdateCount;
        throw;
    }
    --UpdateCount;
}

// Rewires each item's owner and change handler to this skin before moving the pointers, then
// leaves source's lists empty without freeing anything.
void TdxSkin::AdoptItems(TdxSkin& source) {
    auto adopt = [this](TcxObjectList& from, TcxObjectList& to) {
        for (int i = 0; i < from.Count(); ++i) {
            auto* item = static_cast<TdxSkinCustomPersistentObject*>(from.Items(i));
            item->Owner = this;
            item->OnChange = [this](TObject* sender) { ChildChanged(sender); };
        }
        MoveItems(from, to);
    };
    adopt(source.Colors, Colors);
    adopt(source.Properties, Properties);
    adopt(source.Groups, Groups);
    // Adopted items are appended, so the lists are no longer in name order.
    Sorted = false;
}

void TdxSkin::DropPendingContent() {
    contentPending_ = false;
    pending_ = TPendingPack{};
}

// Replaces all content with source's items, name and version; the Changed inside the bracket only
// marks, so listeners hear once, at EndUpdate.
void TdxSkin::TakeContent(TdxSkin& source) {
    BeginUpdate();
    DropPendingContent();
    ClearList(Groups);
    ClearList(Colors);
    ClearList(Properties);
    AdoptItems(source);
    Name = source.Name;
    Version = source.Version;
    Changed();
    EndUpdate();
}

// Clears the lists and stores the pack bytes with their keeper in pending_ instead of building
// items, then copies name and version with a single notification.
void TdxSkin::TakePack(TdxSkin& source, const uint8_t* pack, size_t size, std::shared_ptr<const void> keeper) {
    BeginUpdate();
    ClearList(Groups);
    ClearList(Colors);
    ClearList(Properties);
    pending_ = TPendingPack{pack, size, std::move(keeper)};
    contentPending_ = true;
    Name = source.Name;
    Version = source.Version;
    Changed();
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
TdxSkinElement* SkinEmptyElement = nullptr;

// Null becomes the shared empty element, which itself is null before unit load and after unload.
TdxSkinElement* SkinElementOrEmpty(TdxSkinElement* element) {
    return element ? element : SkinEmptyElement;
}

const std::vector<TClass>& SkinPropertyClasses() {
    static const std::vector<TClass> none;
    return propertyClasses ? *propertyClasses : none;
}

void RegisterSkinPropertyClass(TClass propertyClass) {
    // Before unit load, or after unload, the class is registered with RegisterClass but not
    // recorded in the list.
    if (propertyClasses) propertyClasses->push_back(propertyClass);
    RegisterClass(propertyClass);
}

// For example, red 0x12, green 0x34, blue 0x56 with alpha 0x80 gives 0x80123456; ColorToRGB
// resolves the colour first.
DWORD dxColorToARGB(TColor color, uint8_t alpha) {
    COLORREF rgb = ColorToRGB(color);
    return (static_cast<DWORD>(alpha) << 24) | (static_cast<DWORD>(GetRValue(rgb)) << 16) |
           (static_cast<DWORD>(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

namespace {
// Shared by load and unload so that the same classes are registered and unregistered.
std::array<TClass, 3> StructureClasses() {
    return {TdxSkinControlGroup::StaticClass(), TdxSkinElement::StaticClass(), TdxSkinImage::StaticClass()};
}

// Creates the empty element and the class list before registering property classes, so that they
// land in the list.
void SkinUnitLoad() {
    SkinEmptyElement = new TdxSkinEmptyElement(nullptr, "");
    propertyClasses = new std::vector<TClass>();
    SkinPartStream()->Initialize(nullptr, 0, 0);
    for (TClass aClass : StructureClasses())
        RegisterClass(aClass);
    for (TClass aClass : {TdxSkinIntegerProperty::StaticClass(), TdxSkinColor::StaticClass(),
                          TdxSkinRectProperty::StaticClass(), TdxSkinSizeProperty::StaticClass(),
                          TdxSkinBooleanProperty::StaticClass(), TdxSkinStringProperty::StaticClass()})
        RegisterSkinPropertyClass(aClass);
    if (IsGdiPlusAvailable()) EnsurePngEncoderClsid();
}

void SkinUnitUnload() {
    // Unregisters every class recorded while loaded, including any added later through
    // RegisterSkinPropertyClass.
    if (propertyClasses)
        for (TClass aClass : *propertyClasses)
            UnRegisterClass(aClass);
    delete propertyClasses;
    propertyClasses = nullptr;
    for (TClass aClass : StructureClasses())
        UnRegisterClass(aClass);
    SkinPartStream()->Initialize(nullptr, 0, 0);
    delete SkinEmptyElement;
    SkinEmptyElement = nullptr;
}
} // namespace

void SkinModelInitialize() {
    // Defers the class registrations to the units loader.
    GetUnitsLoader()->RegisterUnit(SkinUnitLoad, SkinUnitUnload);
}

void SkinModelFinalize() {
    // Unregisters by the unload function that SkinModelInitialize registered.
    GetUnitsLoader()->UnregisterUnit(SkinUnitUnload);
}
