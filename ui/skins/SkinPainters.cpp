/*
 * Registers painters for the built-in skins and one user skin, and loads user skins from pack
 * streams. SkinPainterUnits hands out unit entries whose initializers give load and unload
 * callbacks to the units loader. Loading builds a skin info from a module resource, hands it to
 * the style painter registry, and keeps a raw pointer in builtInSkinInfos or userSkinInfo. Every
 * painter's GetSkinInfo reads those pointers. LoadUserSkinFromStream reloads the user skin in
 * place from a container of packs or from a single plain pack.
 */
#include "ui/skins/SkinPainters.h"

#include "platform/core/Strings.h"
#include "ui/core/GdiPlusApi.h"
#include "ui/core/LookAndFeel.h"
#include "ui/core/PainterRegistry.h"
#include "ui/skins/SkinPack.h"

namespace {
// The units' skin infos, owned by their registry entries.
TdxSkinLookAndFeelPainterInfo* builtInSkinInfos[dxBuiltInSkinCount] = {};
// Owned by the registry entry under kUserSkinName. It stays null when GDI+ is missing or
// registration fails, and every user skin loader then returns false.
TdxSkinUserLookAndFeelPainterInfo* userSkinInfo = nullptr;

constexpr const char* kUserSkinName = "UserSkin";
constexpr const char* kUserSkinResource = "DefaultUserSkinData";
// Used as the smallest valid entry size in LoadUserSkinFromStream.
constexpr int kPackHeaderSize = 18;

// Registers info under name; the info is freed when the registry refuses it.
template <class Info>
Info* RegisterSkin(const AnsiString& name, TcxCustomLookAndFeelPainterClass painter, const char* resource) {
    // The skin is built from the module's resource of that name. The info takes the new skin.
    auto info = std::make_unique<Info>(new TdxSkin(resource, GetModuleHandle(nullptr), true));
    Info* result = info.get();
    TcxExtendedStylePainters* registry = GetStylePainterRegistry();
    std::unique_ptr<TObject> data(std::move(info));
    // With no registry, data goes out of scope here and frees the info, so the caller gets null
    // and never a dangling pointer.
    if (!registry || !registry->Register(name, painter, std::move(data))) return nullptr;
    return result;
}

void UnregisterSkin(const AnsiString& name) {
    if (TcxExtendedStylePainters* registry = GetStylePainterRegistry()) registry->Unregister(name);
}

template <int Index> void LoadBuiltInSkin() {
    // Without GDI+ nothing is registered and the slot stays null.
    if (!IsGdiPlusAvailable()) return;
    const TdxBuiltInSkin& skin = BuiltInSkin(Index);
    // The built-in skin's name also serves as its resource name.
    builtInSkinInfos[Index] = RegisterSkin<TdxSkinLookAndFeelPainterInfo>(skin.Name, skin.Painter, skin.Name);
}

template <int Index> void UnloadBuiltInSkin() {
    // Cleared before the registry frees the info, so the slot never holds a freed pointer.
    builtInSkinInfos[Index] = nullptr;
    UnregisterSkin(BuiltInSkin(Index).Name);
}

template <int Index> void BuiltInSkinInitialize() {
    GetUnitsLoader()->RegisterUnit(LoadBuiltInSkin<Index>, UnloadBuiltInSkin<Index>);
}

template <int Index> void BuiltInSkinFinalize() {
    GetUnitsLoader()->UnregisterUnit(UnloadBuiltInSkin<Index>);
}

void LoadUserSkin() {
    if (!IsGdiPlusAvailable()) return;
    userSkinInfo = RegisterSkin<TdxSkinUserLookAndFeelPainterInfo>(
        kUserSkinName, TdxSkinsUserSkinPainter::Painter(), kUserSkinResource);
}

void UnloadUserSkin() {
    userSkinInfo = nullptr;
    UnregisterSkin(kUserSkinName);
}

void UserSkinInitialize() {
    GetUnitsLoader()->RegisterUnit(LoadUserSkin, UnloadUserSkin);
}

void UserSkinFinalize() {
    GetUnitsLoader()->UnregisterUnit(UnloadUserSkin);
}

bool ReadInteger(TStream* stream, int32_t& value) {
    // A short read counts as failure, and value must not be trusted then.
    return stream->Read(&value, sizeof(value)) == static_cast<int>(sizeof(value));
}
} // namespace

#define VZ_SKIN_PAINTER_BODY(index, name, Class, unitName)                                                   \
    const Class* Class::Painter() {                                                                          \
        static const Class painter;                                                                          \
        return &painter;                                                                                     \
    }                                                                                                        \
    TdxSkinLookAndFeelPainterInfo* Class::GetSkinInfo() const {                                              \
        return CheckedSkinInfo(builtInSkinInfos[index]);                                                     \
    }                                                                                                        \
    void Class::GetSkinUnitName(AnsiString& unit) const {                                                    \
        unit = unitName;                                                                                     \
    }
// Defines a static singleton Painter, GetSkinInfo and GetSkinUnitName for each built-in skin,
// indexed into builtInSkinInfos.
VZ_BUILT_IN_SKINS(VZ_SKIN_PAINTER_BODY)
#undef VZ_SKIN_PAINTER_BODY

const TdxBuiltInSkin& BuiltInSkin(int index) {
#define VZ_SKIN_ENTRY(index, name, Class, unitName) {name, Class::Painter(), unitName},
    static const TdxBuiltInSkin skins[dxBuiltInSkinCount] = {VZ_BUILT_IN_SKINS(VZ_SKIN_ENTRY)};
#undef VZ_SKIN_ENTRY
    // The index is not range-checked. Callers pass template indices from VZ_BUILT_IN_SKINS.
    return skins[index];
}

// ---------------------------------------------------------------------------------------------
void TdxSkinUserLookAndFeelPainterInfo::SkinChanged(TdxSkin* skin) {
    TdxSkinLookAndFeelPainterInfo::SkinChanged(skin);
    // After the base class takes the new skin, every look-and-feel under the root is refreshed so
    // controls repaint with it.
    if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->UpdateAndNotifyAll();
}

const TdxSkinsUserSkinPainter* TdxSkinsUserSkinPainter::Painter() {
    static const TdxSkinsUserSkinPainter painter;
    return &painter;
}

TdxSkinLookAndFeelPainterInfo* TdxSkinsUserSkinPainter::GetSkinInfo() const {
    return CheckedSkinInfo(userSkinInfo);
}

void TdxSkinsUserSkinPainter::GetSkinUnitName(AnsiString& unit) const {
    unit = "dxSkinsDefaultPainters";
}

TdxSkinUserLookAndFeelPainterInfo* UserSkinInfo() {
    return CheckedSkinInfo(userSkinInfo);
}

// ---------------------------------------------------------------------------------------------
void ReadSkinPackName(TStream* stream, AnsiString& name) {
    name = ReadPackString(stream);
}

bool LoadUserSkinAt(TStream* stream, int64_t position) {
    if (!userSkinInfo || !userSkinInfo->Skin) return false;
    stream->SetPosition(position);
    // The result of LoadFromStream is not checked. True only means a load was attempted.
    userSkinInfo->Skin->LoadFromStream(stream);
    return true;
}

bool LoadUserSkinFromStream(TStream* stream, const AnsiString& skinName) {
    if (!userSkinInfo || !userSkinInfo->Skin) return false;
    double version = 0;
    // Packs of version 1.0 or lower are refused before anything is read.
    if (!ReadPackHeader(stream, version) || version <= 1.0) return false;
    int32_t count = 0;
    // Nothing to load is no load.
    if (!ReadInteger(stream, count) || count <= 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t size = 0;
        if (!ReadInteger(stream, size)) return false;
        int64_t position = stream->Position();
        double entryVersion = 0;
        if (!ReadPackHeader(stream, entryVersion)) {
            // A plain pack fails here at its first "entry"; a later one is a damaged container.
            if (i == 0) return LoadUserSkinAt(stream, 0);
            return false;
        }
        // An empty name selects the first entry.
        if (skinName.empty()) return LoadUserSkinAt(stream, position);
        AnsiString name;
        ReadSkinPackName(stream, name);
        // Names are compared case-insensitively. The skin loads from the entry's header, not from
        // after its name.
        if (SameText(name, skinName)) return LoadUserSkinAt(stream, position);
        // Judged only here: a plain pack's first "size" is name text.
        if (size < kPackHeaderSize || position + size > stream->Size()) return false;
        // Skips to the next entry's size field.
        stream->SetPosition(position + size);
    }
    return false;
}

bool LoadUserSkinFromFile(const AnsiString& fileName, const AnsiString& skinName) {
    if (!userSkinInfo) return false;
    // Other processes may keep the file open for writing while it is read.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    return LoadUserSkinFromStream(&stream, skinName);
}

// ---------------------------------------------------------------------------------------------
std::vector<UnitEntry> SkinPainterUnits(int firstOrder) {
    std::vector<UnitEntry> units{
        {"dxSkinsDefaultPainters", firstOrder, UserSkinInitialize, UserSkinFinalize}};
// Each built-in unit is inserted at index 1, so built-ins follow the user skin unit in reverse
// declaration order. Skins A then B give [user, B, A].
#define VZ_SKIN_UNIT(index, name, Class, unitName)                                                           \
    units.insert(units.begin() + 1,                                                                          \
                 UnitEntry{unitName, 0, BuiltInSkinInitialize<index>, BuiltInSkinFinalize<index>});
    VZ_BUILT_IN_SKINS(VZ_SKIN_UNIT)
#undef VZ_SKIN_UNIT
    for (size_t i = 0; i < units.size(); ++i)
        units[i].Order = firstOrder + static_cast<int>(i);
    // Orders were renumbered from firstOrder, so [user, B, A] gets firstOrder, firstOrder+1 and
    // firstOrder+2.
    return units;
}
