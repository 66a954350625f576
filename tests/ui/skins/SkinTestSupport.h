/*
 * Packs travel between these helpers as byte strings: PackWriter builds one by hand or BytesOf
 * takes one from a saved stream. StreamOf turns the string into a memory stream rewound for
 * loading, and ModuleWithPacks embeds such strings as "DXSKINS" resources in a copy of the running
 * program. A loaded skin is then checked either as text, through Dump walking colours, skin
 * properties, groups and elements by index, or structurally through SameSkins, which stops at the
 * first difference. RecordingListener lets a test see the order in which several listeners are
 * notified by sharing one log string.
 */
#pragma once
// What the skin tests share: the built-in pack names, a text form of a skin in the manifest's
// lines, a whole-skin comparison and a small pack writer for hand-made packs.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Streams.h"
#include "ui/skins/SkinModel.h"

namespace skintest {

inline const std::vector<std::string>& BuiltInSkinNames() {
    // A function-local static, built on the first call and returned by reference afterwards.
    static const std::vector<std::string> names = {"Black",           "Blue",
                                                   "Caramel",         "Coffee",
                                                   "GlassOceans",     "iMaginary",
                                                   "Lilian",          "LiquidSky",
                                                   "LondonLiquidSky", "McSkin",
                                                   "DadavAzodo",      "Office2007Black",
                                                   "Office2007Blue",  "Office2007Green",
                                                   "Office2007Pink",  "Office2007Silver",
                                                   "Silver",          "Stardust",
                                                   "Summer2008",      "Valentine",
                                                   "Xmas2008Blue"};
    return names;
}

// A folder of the build tree as Wine sees it (drive Z:).
inline std::string BuildPath(const std::string& relative) {
    // With VZ_BINARY_DIR unset the folder part is empty, so BuildPath("skins") gives "Z:/skins".
    const char* bin = std::getenv("VZ_BINARY_DIR");
    return std::string("Z:") + (bin ? bin : "") + "/" + relative;
}

inline std::string ReadTextFile(const std::string& path) {
    // Binary mode keeps the bytes as stored; a file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string ResourceBytes(const std::string& name) {
    // The resource is looked up by name under type "DXSKINS" in the running program's own module;
    // the string is sized to the stream so ReadBuffer fills it exactly.
    TResourceStream stream(GetModuleHandle(nullptr), name, "DXSKINS");
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// Writes one line per property: scope, class name, name, then the value formatted by its concrete
// type; a property of none of the listed types ends right after its name.
inline void PropertyLines(std::ostringstream& out, const char* scope, TdxSkinPersistent& owner) {
    for (int i = 0; i < owner.PropertyCount(); ++i) {
        TdxSkinProperty* p = owner.PropertyAt(i);
        out << "prop " << scope << " " << p->ClassName() << " " << p->Name << " ";
        if (auto* v = dynamic_cast<TdxSkinIntegerProperty*>(p))
            out << v->Value();
        else if (auto* b = dynamic_cast<TdxSkinBooleanProperty*>(p))
            out << (b->Value() ? 1 : 0);
        else if (auto* c = dynamic_cast<TdxSkinColor*>(p))
            out << c->Value();
        else if (auto* r = dynamic_cast<TdxSkinRectProperty*>(p))
            out << r->Rect().left << " " << r->Rect().top << " " << r->Rect().right << " "
                << r->Rect().bottom;
        else if (auto* s = dynamic_cast<TdxSkinSizeProperty*>(p))
            out << s->cx() << " " << s->cy();
        else if (auto* t = dynamic_cast<TdxSkinStringProperty*>(p))
            out << t->Value();
        out << "\n";
    }
}

inline void ImageLine(std::ostringstream& out, const char* which, TdxSkinImage& image) {
    // Records margins, layout, states, stretch, gradient colours and mode, and only the texture's
    // width and height, so two dumps can match while their pixels differ.
    const TRect& m = image.Margins().Rect();
    out << "image " << which << " " << m.left << " " << m.top << " " << m.right << " " << m.bottom << " "
        << image.ImageLayout() << " " << image.States() << " " << image.Stretch() << " "
        << image.GradientBeginColor() << " " << image.GradientEndColor() << " " << image.Gradient() << " "
        << image.Texture().Width() << " " << image.Texture().Height() << "\n";
}

// The skin in the manifest's lines, in stored order.
inline std::string Dump(TdxSkin& skin) {
    std::ostringstream out;
    char version[32];
    // Two decimals keep the text stable across tiny representation differences, e.g. 1.1 prints as
    // "1.10".
    std::snprintf(version, sizeof(version), "%.2f", skin.Version);
    out << "skin " << skin.Name << " " << version << "\n";
    for (int i = 0; i < skin.ColorCount(); ++i)
        out << "color " << skin.ColorAt(i)->Name << " " << skin.ColorAt(i)->Value() << "\n";
    PropertyLines(out, "skin", skin);
    for (int g = 0; g < skin.GroupCount(); ++g) {
        TdxSkinControlGroup* group = skin.GroupAt(g);
        out << "group " << group->Name << "\n";
        for (int e = 0; e < group->ElementCount(); ++e) {
            TdxSkinElement* el = group->ElementAt(e);
            const TRect& o = el->ContentOffset().Rect();
            out << "element " << el->Name << " " << el->Color() << " " << int(el->Alpha()) << " "
                << el->ImageCount() << " " << o.left << " " << o.top << " " << o.right << " " << o.bottom
                << " " << el->TextColor() << " " << el->MinSize().Width() << " " << el->MinSize().Height()
                << "\n";
            ImageLine(out, "glyph", el->Glyph());
            ImageLine(out, "image", el->Image());
            // Each of the four borders, indexes 0 to 3, is given its own line with its colour and
            // thin value.
            for (int k = 0; k < 4; ++k)
                out << "border " << k << " " << el->Borders().Items(k).Color() << " "
                    << el->Borders().Items(k).Thin() << "\n";
            PropertyLines(out, "element", *el);
        }
        // A group's properties are written after all its elements, not before them.
        PropertyLines(out, "group", *group);
    }
    return out.str();
}

inline bool SameProperties(TdxSkinPersistent& a, TdxSkinPersistent& b) {
    // Properties are compared pairwise by index, so the same set in a different order counts as
    // different.
    if (a.PropertyCount() != b.PropertyCount()) return false;
    for (int i = 0; i < a.PropertyCount(); ++i)
        if (!a.PropertyAt(i)->Compare(b.PropertyAt(i))) return false;
    return true;
}

// Names, versions, colours, properties, groups and every element (pixels included), in order.
inline bool SameSkins(TdxSkin& a, TdxSkin& b) {
    // Names and counts are checked first so the indexed loops below never read past the end of the
    // shorter skin.
    if (a.Name != b.Name || a.Version != b.Version || a.ColorCount() != b.ColorCount() ||
        a.GroupCount() != b.GroupCount() || !SameProperties(a, b))
        return false;
    for (int i = 0; i < a.ColorCount(); ++i)
        if (!a.ColorAt(i)->Compare(b.ColorAt(i))) return false;
    for (int g = 0; g < a.GroupCount(); ++g) {
        TdxSkinControlGroup* ga = a.GroupAt(g);
        TdxSkinControlGroup* gb = b.GroupAt(g);
        if (ga->Name != gb->Name || ga->ElementCount() != gb->ElementCount() || !SameProperties(*ga, *gb))
            return false;
        for (int e = 0; e < ga->ElementCount(); ++e)
            if (!ga->ElementAt(e)->Compare(gb->ElementAt(e))) return false;
    }
    return true;
}

// Little-endian pack bytes by hand.
struct PackWriter {
    std::string bytes;
    // Appends the value's in-memory bytes, which give the little-endian layout only on a
    // little-endian host.
    PackWriter& Int(int32_t v) {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    PackWriter& Byte(uint8_t v) {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    PackWriter& Word(uint16_t v) {
        bytes.append(reinterpret_cast<const char*>(&v), 2);
        return *this;
    }
    PackWriter& Double(double v) {
        bytes.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    // Length prefix of four bytes and no terminator: Str("ab") appends 6 bytes.
    PackWriter& Str(const std::string& s) {
        Int(static_cast<int32_t>(s.size()));
        bytes += s;
        return *this;
    }
    PackWriter& Raw(const std::string& s) {
        bytes += s;
        return *this;
    }
    // Left, top, right, bottom as four Ints, 16 bytes in all.
    PackWriter& Rect(int l, int t, int r, int b) { return Int(l).Int(t).Int(r).Int(b); }
};

inline std::unique_ptr<TMemoryStream> StreamOf(const std::string& bytes) {
    auto stream = std::make_unique<TMemoryStream>();
    // An empty string skips the write and leaves an empty stream; the position goes back to 0 so a
    // loader reads from the first byte.
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

inline std::string BytesOf(TMemoryStream& stream) {
    // Copies the whole stream from its start, whatever its current position.
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A copy of this program with the packs added as "DXSKINS" resources, loaded as a module; path
// names the copy, for the caller to delete once the module is freed.
inline HMODULE ModuleWithPacks(const std::vector<std::pair<std::string, std::string>>& packs,
                               std::string& path) {
    char self[MAX_PATH], temp[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps parallel test processes apart; a second call in the same
    // process reuses and overwrites the same file.
    path = std::string(temp) + "vz-skin-packs-" + std::to_string(GetCurrentProcessId()) + ".exe";
    // On any failure below, null is returned with path already set, and the caller can read
    // GetLastError.
    if (!CopyFileA(self, path.c_str(), FALSE)) return nullptr;
    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    if (!update) return nullptr;
    for (auto& [name, bytes] : packs)
        UpdateResourceA(update, "DXSKINS", name.c_str(), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                        const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    if (!EndUpdateResourceA(update, FALSE)) return nullptr;
    // DONT_RESOLVE_DLL_REFERENCES maps the copy for resource lookup without running its entry
    // point or loading its imports.
    return LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
}

// Counts notifications, writing each into a shared log.
struct RecordingListener : IdxSkinChangeListener {
    RecordingListener(std::string tag, std::string* log) : tag(std::move(tag)), log(log) {}
    // Every call is counted; the tag and a space go into the log only when one was given, so two
    // listeners sharing it record e.g. "a b ".
    void SkinChanged(TdxSkin*) override {
        ++calls;
        if (log) *log += tag + " ";
    }
    std::string tag;
    std::string* log;
    int calls = 0;
};

} // namespace skintest
