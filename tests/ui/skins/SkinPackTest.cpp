// The skin-pack reader and writer over the generated packs, damaged packs and hand-made ones.
#include <gtest/gtest.h>

#include <direct.h>
#include <algorithm>
#include <functional>
#include <tuple>
#include <typeinfo>

#include "ui/skins/SkinPack.h"
#include "SkinTestSupport.h"

using namespace skintest;

namespace {
// The third argument makes the skin read the resource named by its name from this executable as
// soon as it is built.
std::unique_ptr<TdxSkin> LoadBuiltIn(const std::string& name) {
    return std::make_unique<TdxSkin>(name, GetModuleHandle(nullptr), true);
}

// The file is written in binary mode so the pack's bytes are stored without line-end conversion.
void SaveToFile(const std::string& bytes, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

// Every built-in pack reads to its last byte and holds what the generator's manifest lists;
// written again it reads back equal, pixels included, and the generator's reader checks it too.
TEST(SkinPacks, BuiltInPacksMatchTheirManifestsAndRoundTrip) {
    // The output folder for the re-saved packs is made first; if it already exists, that is fine.
    _mkdir(BuildPath("skins-saved").c_str());
    std::vector<std::string> names = BuiltInSkinNames();
    names.push_back("DefaultUserSkinData");
    std::vector<TColor> contentColors; // each skin tells itself by its "FormContent" colour
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // "DefaultUserSkinData" holds the same bytes as Office2007Black (checked after the loop),
        // so it is compared with that skin's manifest and name.
        const std::string manifestName = name == "DefaultUserSkinData" ? "Office2007Black" : name;
        TResourceStream resource(GetModuleHandle(nullptr), name, "DXSKINS");
        TdxSkin skin(name);
        skin.LoadFromStream(&resource);
        // The reader must stop exactly at the resource's end, with no bytes left over or read past
        // it.
        EXPECT_EQ(resource.Position(), resource.Size());
        EXPECT_EQ(skin.Name, manifestName);
        EXPECT_EQ(skin.GroupCount(), 14);
        EXPECT_EQ(skin.ColorCount(), 11);
        const std::string manifest = ReadTextFile(BuildPath("resources/skins/" + manifestName + ".manifest"));
        ASSERT_FALSE(manifest.empty());
        EXPECT_EQ(Dump(skin), manifest);
        TColor content = skin.GetGroupByName("Form")->GetElementByName("FormContent")->Color();
        // The default data repeats Office2007Black, so it is left out of the uniqueness check and
        // of the saved files.
        if (name != "DefaultUserSkinData") {
            EXPECT_EQ(std::count(contentColors.begin(), contentColors.end(), content), 0);
            contentColors.push_back(content);
        }

        TMemoryStream saved;
        skin.SaveToStream(&saved);
        if (name != "DefaultUserSkinData")
            SaveToFile(BytesOf(saved), BuildPath("skins-saved/" + name + ".skinpack"));
        // The stream is rewound before the saved pack is read back.
        saved.SetPosition(0);
        TdxSkin again("Again");
        again.LoadFromStream(&saved);
        EXPECT_EQ(saved.Position(), saved.Size());
        EXPECT_TRUE(SameSkins(skin, again));
    }
    EXPECT_EQ(ResourceBytes("DefaultUserSkinData"), ResourceBytes("Office2007Black"));
    // 21 distinct FormContent colours means 21 built-in skins, each different from the others.
    EXPECT_EQ(contentColors.size(), 21u);
}

// Resource names are found in any letter case; a missing one is the platform's error.
TEST(SkinPacks, ResourcesAreFoundInAnyLetterCase) {
    std::vector<std::string> names = BuiltInSkinNames();
    names.push_back("DefaultUserSkinData");
    for (const std::string& name : names) {
        for (const std::string& asked : {name, UpperCase(name), LowerCase(name)}) {
            SCOPED_TRACE(asked);
            // The temporary stream is built and thrown away; only the lookup in each letter case
            // is being tested.
            EXPECT_NO_THROW(TResourceStream(GetModuleHandle(nullptr), asked, "DXSKINS"));
        }
    }
    TdxSkin skin("NoSuchSkin");
    // A missing resource throws the platform's EResNotFound, and the skin is left with no groups.
    EXPECT_THROW(skin.LoadFromResource(GetModuleHandle(nullptr)), EResNotFound);
    EXPECT_EQ(skin.GroupCount(), 0);
}

TEST(SkinPacks, LoadOnCreateReadsTheResourceOfTheGivenName) {
    std::unique_ptr<TdxSkin> skin = LoadBuiltIn("imaginary");
    // The skin's Name comes from the pack ("iMaginary"), while the persistent base keeps the
    // resource name it was asked for.
    EXPECT_EQ(skin->Name, "iMaginary");
    EXPECT_EQ(skin->TdxSkinCustomPersistentObject::Name, "imaginary");
    ASSERT_NE(skin->GetGroupByName("Form"), nullptr);
    TdxSkinElement* content = skin->GetGroupByName("Form")->GetElementByName("FormContent");
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->IsColorAssigned());
    EXPECT_NE(content->Brush(), nullptr);
    // The painters' image counts and the frames the skin info normalises.
    EXPECT_EQ(skin->GetGroupByName("Editors")->GetElementByName("Checkbox")->ImageCount(), 3);
    EXPECT_EQ(skin->GetGroupByName("Common")->GetElementByName("ScrollButton")->ImageCount(), 4);
    TdxSkinImage& frame = skin->GetGroupByName("Form")->GetElementByName("FormFrameLeft")->Image();
    // FormFrameLeft's states are reduced to active and active-disabled, with 4-pixel-wide frames.
    EXPECT_EQ(frame.States(), MakeStates({esActive, esActiveDisabled}));
    EXPECT_EQ(frame.FrameSize().cx, 4);
    TdxSkinImage& close = skin->GetGroupByName("Form")->GetElementByName("FormButtonClose")->Image();
    EXPECT_TRUE(close.States() & StateBit(esActiveDisabled));
    EXPECT_FALSE(close.States() & StateBit(esActive));
    EXPECT_FALSE(skin->GetGroupByName("Editors")->GetElementByName("SpinUpGlyph")->Glyph().IsEmpty());
}

// ---------------------------------------------------------------------------------------------
namespace {
// A small skin with one picture, saved; the damaged packs are made from its bytes.
std::string VictimPack() {
    // A small skin with one colour, one integer property and one element holding a picture. The
    // damage tests find offsets inside its saved bytes.
    TdxSkin skin("Victim");
    skin.SetName("Victim");
    skin.AddColor("ContentColor", 0x123456);
    skin.AddProperty<TdxSkinIntegerProperty>("Level")->SetValue(7);
    TdxSkinElement* element = skin.AddGroup("Common")->AddElement("Target");
    TBitmap bitmap(6, 4, pf32bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            static_cast<uint32_t*>(bitmap.ScanLine(y))[x] = 0xFF000000u | (x * 40) << 16 | (y * 60);
    element->Image().Texture().LoadFromBitmap(bitmap);
    element->Image().SetStates(MakeStates({esNormal, esHot}));
    TMemoryStream stream;
    skin.SaveToStream(&stream);
    return BytesOf(stream);
}

// A missing marker fails the test here but still returns npos, so the caller's offsets are then
// meaningless.
size_t Find(const std::string& bytes, const std::string& what) {
    size_t at = bytes.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at;
}

void Put32(std::string& bytes, size_t at, int32_t value) {
    // The four bytes of value are copied in host byte order, which the pack also uses.
    bytes.replace(at, 4, reinterpret_cast<const char*>(&value), 4);
}

struct DamageCase {
    const char* name;
    std::function<std::string(std::string)> damage;
    std::function<void(const Exception&)> check; // the error's class and message
};

// With a null message, only the exception class is checked.
template <class E> std::function<void(const Exception&)> Is(const char* message) {
    return [message](const Exception& e) {
        EXPECT_NE(dynamic_cast<const E*>(&e), nullptr) << e.Message();
        if (message) {
            EXPECT_EQ(e.Message(), message);
        }
    };
}
} // namespace

// A damaged pack gives its error and leaves the skin as it was: content, name and version, with no
// notification of its listeners.
TEST(SkinPacks, DamagedPacksLeaveTheSkinAsItWas) {
    const std::string good = VictimPack();
    // The four bytes before the PNG signature hold the picture size.
    const size_t png = Find(good, "\x89PNG");
    const size_t element = Find(good, "Target") + 6; // the element record follows its name
    // The 29 bytes before the size are the image record: 16 of margins, layout at +16, a 2-byte
    // state word at +17, stretch at +19, two 4-byte gradient colours at +20, and the gradient mode
    // at +28.
    const size_t image = png - 4 - 29;               // margins, layout, states, stretch, gradient
    const DamageCase cases[] = {
        {"cut in the header", [](std::string b) { return b.substr(0, 12); },
         Is<EReadError>("Stream read error")},
        {"cut in a string", [](std::string b) { return b.substr(0, 18 + 4 + 3); },
         Is<EReadError>("Stream read error")},
        {"cut in an element record", [&](std::string b) { return b.substr(0, element + 3); },
         Is<EReadError>("Stream read error")},
        {"cut in a picture", [&](std::string b) { return b.substr(0, png + 20); },
         Is<EReadError>("Stream read error")},
        {"string length 0x7FFFFFFF",
         [](std::string b) {
             // Offset 18 follows the 4-byte signature length, the six signature letters and the
             // 8-byte version, so it is the name's length field.
             Put32(b, 18, 0x7FFFFFFF);
             return b;
         },
         Is<EReadError>("Stream read error")},
        {"picture size negative",
         [&](std::string b) {
             Put32(b, png - 4, -5);
             return b;
         },
         Is<EReadError>("Stream read error")},
        {"picture size past the end",
         [&](std::string b) {
             // Setting the picture size to the whole pack's length makes it always run past what
             // is left after the picture's start.
             Put32(b, png - 4, static_cast<int32_t>(b.size()));
             return b;
         },
         Is<EReadError>("Stream read error")},
        {"state bit above the eleven states",
         [&](std::string b) {
             // +18 is the high byte of the state word, so 0x10 sets bit 12, above the eleven state
             // bits.
             b[image + 18] = 0x10;
             return b;
         },
         Is<EReadError>("Stream read error")},
        {"layout beyond its enumeration",
         [&](std::string b) {
             b[image + 16] = 2;
             return b;
         },
         Is<EReadError>("Stream read error")},
        {"unregistered property class",
         [](std::string b) {
             size_t at = b.find("TdxSkinIntegerProperty");
             // Index 21 is the last letter of the 22-letter class name, giving the unregistered
             // "TdxSkinIntegerPropertX" that the message names.
             b[at + 21] = 'X';
             return b;
         },
         Is<EClassNotFound>("Class TdxSkinIntegerPropertX not found")},
        {"version 0.99",
         [](std::string b) {
             double v = 0.99;
             // The 8-byte version sits at offset 10, right after the signature length and the six
             // letters.
             b.replace(10, 8, reinterpret_cast<const char*>(&v), 8);
             return b;
         },
         Is<EdxSkin>("The skin data version is older than the current Quorvane version.\r\n"
                     "Skins cannot be loaded due to a version mismatch.")},
        {"wrong signature",
         [](std::string b) {
             // Byte 5 is inside the six signature letters.
             b[5] = 'X';
             return b;
         },
         Is<EdxSkin>("Invalid stream format")},
        {"bytes that are not a PNG",
         [&](std::string b) {
             // Twenty-four bytes from the PNG signature are overwritten, so the picture can no
             // longer be decoded; only the base Exception class is required.
             for (size_t i = png; i < png + 24; ++i)
                 b[i] = 'Z';
             return b;
         },
         Is<Exception>(nullptr)},
    };
    std::unique_ptr<TdxSkin> skin = LoadBuiltIn("Blue");
    // A copy taken before any damaged load; each failure must leave the skin equal to it.
    std::unique_ptr<TdxSkin> before = skin->CloneAs<TdxSkin>();
    std::string log;
    RecordingListener listener("listener", &log);
    skin->AddListener(&listener);
    // Listener calls and OnChange both write to the same log, so the log shows their order and
    // count.
    skin->OnChange = [&](TObject*) { log += "OnChange "; };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TMemoryStream> stream = StreamOf(c.damage(good));
        try {
            skin->LoadFromStream(stream.get());
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            c.check(e);
        }
        EXPECT_EQ(skin->Name, "Blue");
        EXPECT_DOUBLE_EQ(skin->Version, 1.02);
        EXPECT_TRUE(SameSkins(*skin, *before));
        // Neither the listeners nor OnChange may have heard of a load that failed.
        EXPECT_EQ(log, "");
    }
    // The same skin then takes a good pack with one notification.
    std::unique_ptr<TMemoryStream> stream = StreamOf(good);
    skin->LoadFromStream(stream.get());
    EXPECT_EQ(skin->Name, "Victim");
    EXPECT_EQ(skin->GroupCount(), 1);
    // One good load tells the listeners first, then OnChange, once each.
    EXPECT_EQ(log, "listener OnChange ");
    skin->RemoveListener(&listener);
}

// ---------------------------------------------------------------------------------------------
namespace {
// A 1.01 pack by hand: no gradient fields; a string property; an image count of 0; a picture of
// size 0; the signature length field holds junk.
std::string OldPack(double version) {
    PackWriter w;
    // -12345 is junk in the signature length field, and the reader must accept it.
    w.Int(-12345).Raw("dxSkin").Double(version).Str("Old");
    w.Int(1).Str("TdxSkinColor").Str("ContentColor").Int(0x00FF00);
    w.Int(1).Str("TdxSkinStringProperty").Str("Motto").Str("kept as it stands");
    w.Int(1).Str("Common").Int(1).Str("Plain");
    // The element's colour, alpha 255, an image count of 0, and content offset {1, 2, 3, 4}.
    w.Int(clDefault).Byte(255).Int(0).Rect(1, 2, 3, 4);
    // Two image records with the same fields; gradient colours and mode are written only from
    // version 1.02 on, and the picture size is 0.
    for (int image = 0; image < 2; ++image) {
        w.Rect(0, 0, 0, 0).Byte(0).Word(1).Byte(0);
        if (version >= 1.02) w.Int(0x0000FF).Int(0x00FF00).Byte(1);
        w.Int(0);
    }
    for (const char* side : {"Left", "Top", "Right", "Bottom"})
        w.Str("TdxSkinBorder").Str(side).Int(clNone).Int(1);
    w.Int(clDefault).Int(0).Int(0).Int(0); // text colour, minimum size, no properties
    w.Int(0);                              // group properties
    return w.bytes;
}
} // namespace

TEST(SkinPacks, OlderAndOddPacksAreAccepted) {
    for (double version : {1.0, 1.01, 1.02}) {
        SCOPED_TRACE(version);
        // The bytes "tail" after the pack must stay unread, so the stream stops 4 bytes before its
        // end.
        std::string bytes = OldPack(version) + "tail";
        std::unique_ptr<TMemoryStream> stream = StreamOf(bytes);
        TdxSkin skin("Any");
        skin.LoadFromStream(stream.get());
        EXPECT_EQ(stream->Position(), static_cast<int64_t>(bytes.size() - 4)); // left after the pack
        EXPECT_EQ(skin.Name, "Old");
        EXPECT_DOUBLE_EQ(skin.Version, version);
        auto* motto = dynamic_cast<TdxSkinStringProperty*>(skin.GetPropertyByName("Motto"));
        ASSERT_NE(motto, nullptr);
        EXPECT_EQ(motto->Value(), "kept as it stands");
        TdxSkinElement* plain = skin.GetGroupByName("Common")->GetElementByName("Plain");
        ASSERT_NE(plain, nullptr);
        // A stored image count of 0 reads as 1.
        EXPECT_EQ(plain->ImageCount(), 1);
        EXPECT_TRUE(plain->Image().IsEmpty());
        EXPECT_EQ(plain->ContentOffset().Rect().bottom, 4);
        // Packs older than 1.02 carry no gradient, so the gradient colours default to clNone.
        EXPECT_EQ(plain->Image().GradientBeginColor(), version >= 1.02 ? 0x0000FF : clNone);
        EXPECT_EQ(plain->Image().GradientEndColor(), version >= 1.02 ? 0x00FF00 : clNone);
    }
}

// Glyphs and borders that hold only what new ones hold are made on first use; whatever a pack gives
// them makes them at the read, with the values given; a late-made part holds the defaults and
// tells its changes as one made at once does; a damaged glyph record fails at the read.
namespace {
struct ElementRecord {
    // The defaults equal what a new glyph and new borders hold: a 2-byte state word of 0, 16 zero
    // bytes of margins, layout 0, no gradient or picture, and four clNone borders 1 thick named
    // Left, Top, Right and Bottom.
    std::string glyphStates = std::string("\0\0", 2), glyphMargins = std::string(16, '\0');
    int32_t glyphGradientBegin = clNone;
    std::string glyphLayout = std::string(1, '\0');
    std::string glyphPicture;
    std::string borderNames[4] = {"Left", "Top", "Right", "Bottom"};
    int32_t borderColors[4] = {clNone, clNone, clNone, clNone};
    int32_t borderThins[4] = {1, 1, 1, 1};
};

std::string OneElementPack(const ElementRecord& r) {
    PackWriter w;
    w.Int(6).Raw("dxSkin").Double(1.02).Str("One").Int(0).Int(0);
    w.Int(1).Str("Common").Int(1).Str("Plain");
    w.Int(clDefault).Byte(255).Int(1).Rect(0, 0, 0, 0);
    // The glyph record comes first, built from the record's fields; the stretch byte is 0 and the
    // picture is a length-prefixed string, so an empty picture is a size of 0.
    w.Raw(r.glyphMargins).Raw(r.glyphLayout).Raw(r.glyphStates).Byte(0);
    w.Int(r.glyphGradientBegin).Int(clNone).Byte(0).Str(r.glyphPicture);
    // The image record is fixed and empty, so only the glyph and borders differ between cases.
    w.Rect(0, 0, 0, 0).Byte(0).Word(1).Byte(0).Int(clNone).Int(clNone).Byte(0).Int(0); // the image
    for (int side = 0; side < 4; ++side)
        w.Str("TdxSkinBorder").Str(r.borderNames[side]).Int(r.borderColors[side]).Int(r.borderThins[side]);
    // Text colour, minimum size, element properties, group properties and skin properties, all
    // empty.
    w.Int(clDefault).Int(0).Int(0).Int(0).Int(0);
    return w.bytes;
}

// Any valid PNG will do for giving the glyph a picture; this one is 2 x 2.
std::string PngBytes() {
    TdxPNGImage picture;
    TBitmap bitmap(2, 2, pf32bit);
    picture.LoadFromBitmap(bitmap);
    TMemoryStream stream;
    picture.SaveToStream(&stream);
    return BytesOf(stream);
}
} // namespace

TEST(SkinPacks, GlyphsAndBordersAreMadeWhereThePackGivesThemSomething) {
    struct Case {
        const char* name;
        std::function<void(ElementRecord&)> change;
        bool glyph, borders;
    } cases[] = {
        {"nothing but defaults", [](ElementRecord&) {}, false, false},
        {"a glyph state", [](ElementRecord& r) { r.glyphStates = std::string("\1\0", 2); }, true, false},
        {"a glyph margin", [](ElementRecord& r) { r.glyphMargins[4] = 3; }, true, false},
        {"a glyph gradient colour", [](ElementRecord& r) { r.glyphGradientBegin = 0x0000FF; }, true, false},
        {"a glyph layout", [](ElementRecord& r) { r.glyphLayout = std::string(1, '\1'); }, true, false},
        {"a glyph picture", [](ElementRecord& r) { r.glyphPicture = PngBytes(); }, true, false},
        {"a border thickness", [](ElementRecord& r) { r.borderThins[1] = 2; }, false, true},
        {"a border colour", [](ElementRecord& r) { r.borderColors[2] = 0x00FF00; }, false, true},
        {"a border name", [](ElementRecord& r) { r.borderNames[3] = "Unten"; }, false, true},
    };
    // Each case changes one field. The glyph should be made only when a glyph field differs from
    // the defaults, and the borders only when a border field does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementRecord record;
        c.change(record);
        std::unique_ptr<TMemoryStream> stream = StreamOf(OneElementPack(record));
        TdxSkin skin("Any");
        skin.LoadFromStream(stream.get());
        EXPECT_EQ(stream->Position(), stream->Size());
        TdxSkinElement* plain = skin.GetGroupByName("Common")->GetElementByName("Plain");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GlyphMade(), c.glyph);
        EXPECT_EQ(plain->BordersMade(), c.borders);
        // Made now or before, the parts hold what the pack says.
        TdxSkinImage& glyph = plain->Glyph();
        EXPECT_EQ(glyph.States(), record.glyphStates[0]);
        // Byte 4 of the margins is the low byte of the second integer, the top margin.
        EXPECT_EQ(glyph.Margins().Rect().top, record.glyphMargins[4]);
        EXPECT_EQ(glyph.GradientBeginColor(), record.glyphGradientBegin);
        EXPECT_EQ(glyph.GradientEndColor(), clNone);
        EXPECT_EQ(glyph.ImageLayout(), record.glyphLayout[0]);
        EXPECT_EQ(glyph.IsEmpty(), record.glyphPicture.empty());
        for (int side = 0; side < 4; ++side) {
            // Reading a border through Borders() may make the borders now, but the values must
            // still be those of the pack.
            TdxSkinBorder& border = plain->Borders().Items(side);
            EXPECT_EQ(border.Name, record.borderNames[side]);
            EXPECT_EQ(border.Color(), record.borderColors[side]);
            EXPECT_EQ(border.Thin(), record.borderThins[side]);
            EXPECT_EQ(border.Kind, side);
        }
        // Written again, the pack reads back equal; a late-made part tells its change.
        TMemoryStream saved;
        skin.SaveToStream(&saved);
        saved.SetPosition(0);
        TdxSkin again("Again");
        again.LoadFromStream(&saved);
        EXPECT_TRUE(SameSkins(skin, again));
        std::string log;
        RecordingListener listener("listener", &log);
        again.AddListener(&listener);
        TdxSkinElement* copy = again.GetGroupByName("Common")->GetElementByName("Plain");
        // The copy's stamp is kept so the test can check that later changes move it.
        const uint64_t stamp = copy->Stamp;
        copy->Glyph().SetStretch(smTile);
        // Changing a glyph that was made late tells the listener once, as a glyph made at once
        // would.
        EXPECT_EQ(log, "listener ");
        copy->Borders().Left().SetThin(5);
        EXPECT_EQ(log, "listener listener ");
        EXPECT_NE(copy->Stamp, stamp);
        EXPECT_FALSE(SameSkins(skin, again));
        again.RemoveListener(&listener);
    }

    // The glyph's fields are checked at the read, whether a glyph is made for them or not.
    for (auto damage : {std::function<void(ElementRecord&)>(
                            [](ElementRecord& r) { r.glyphStates = std::string("\0\x10", 2); }),
                        std::function<void(ElementRecord&)>(
                            [](ElementRecord& r) { r.glyphLayout = std::string(1, '\2'); })}) {
        // The state word's high byte 0x10 and layout 2 are rejected at the read, even when every
        // other field is a default that makes no glyph.
        ElementRecord record;
        damage(record);
        std::unique_ptr<TMemoryStream> stream = StreamOf(OneElementPack(record));
        TdxSkin skin("Any");
        EXPECT_THROW(skin.LoadFromStream(stream.get()), EReadError);
        // The failed read leaves the new skin with no groups.
        EXPECT_EQ(skin.GroupCount(), 0);
    }
}

// The writer's layout: header, name, colours, properties, groups; what it writes reads back.
TEST(SkinPacks, WriterLayoutStartsWithTheHeaderAndName) {
    TdxSkin skin("X");
    skin.SetName("Named");
    TMemoryStream stream;
    skin.SaveToStream(&stream);
    PackWriter expected;
    // The expected bytes are the signature, version 1.02, the name, then zero colours, zero
    // properties and zero groups.
    expected.Int(6).Raw("dxSkin").Double(1.02).Str("Named").Int(0).Int(0).Int(0);
    EXPECT_EQ(BytesOf(stream), expected.bytes);
}

// The picture window: seeks are clamped to it, reads are not, writes move its end.
TEST(SkinPacks, PartStreamWindow) {
    std::unique_ptr<TMemoryStream> source = StreamOf("0123456789");
    TdxSkinPartStream part(nullptr);
    // The window covers source bytes 2..6 of "0123456789", so its size is 4.
    part.Initialize(source.get(), 2, 6);
    EXPECT_EQ(part.Size(), 4);
    struct {
        int64_t offset;
        TSeekOrigin origin;
        int64_t result;
    } seeks[] = {
        {0, soBeginning, 0}, {-5, soBeginning, 0}, {9, soBeginning, 4}, {-1, soEnd, 3}, {5, soEnd, 4}};
    for (auto& s : seeks)
        EXPECT_EQ(part.Seek(s.offset, s.origin), s.result);
    part.Seek(3, soBeginning);
    char buffer[4] = {};
    // The read starts at window offset 3, which is source byte 5, and runs 4 bytes past the
    // window's end to "5678".
    EXPECT_EQ(part.Read(buffer, 4), 4); // past the window's end
    EXPECT_EQ(std::string(buffer, 4), "5678");
    part.Seek(0, soEnd);
    // Writing 2 bytes at the window's end (source offset 6) moves End to 8.
    part.Write("ab", 2);
    EXPECT_EQ(part.End, 8);
}

// The skin-library file: a container header and three entries, each a size and a whole pack,
// "DadavAzodo" third; entries are skipped by their sizes and the third reads as a pack.
TEST(SkinPacks, SkinLibraryFileHoldsThreePacksDadavAzodoThird) {
    TFileStream file(BuildPath("resources/skins/UICore.dll"), fmOpenRead | fmShareDenyNone);
    double version = 0;
    // The container has a pack-like header followed by its entry count.
    ASSERT_TRUE(ReadPackHeader(&file, version));
    EXPECT_GT(version, 1.0);
    ASSERT_EQ(ReadPackInteger(&file), 3);
    const char* const names[] = {"Black", "Blue", "DadavAzodo"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each entry begins with its byte size; the next entry starts that many bytes after the
        // size field.
        int32_t size = ReadPackInteger(&file);
        int64_t start = file.Position();
        double packVersion = 0;
        ASSERT_TRUE(ReadPackHeader(&file, packVersion));
        EXPECT_EQ(ReadPackString(&file), name);
        if (std::string(name) == "DadavAzodo") {
            // After its header and name have been peeked at, the third entry is rewound and read
            // whole as a pack.
            file.SetPosition(start);
            TdxSkin skin("UserSkin");
            skin.LoadFromStream(&file);
            EXPECT_EQ(skin.Name, "DadavAzodo");
            // The pack reader must stop exactly at the entry's end.
            EXPECT_EQ(file.Position(), start + size);
        }
        file.SetPosition(start + size);
    }
    EXPECT_EQ(file.Position(), file.Size());
}

// The values the skin info reads exist with the class it reads them as (a wrong class would be an
// invalid-cast error at start); the elements it looks up without a placeholder are absent.
TEST(SkinPacks, PacksHoldTheValuesTheSkinInfoReads) {
    struct Lookup {
        const char* group;   // nullptr: the skin itself
        const char* element; // nullptr: the group's own property
        const char* name;
        TClass propertyClass;
    };
    // The three property classes looked up: colour, integer and boolean.
    const TClass C = TdxSkinColor::StaticClass(), I = TdxSkinIntegerProperty::StaticClass(),
                 B = TdxSkinBooleanProperty::StaticClass();
    const Lookup lookups[] = {
        {"Bars", nullptr, "DisabledTextColor", C},
        {"Bars", "ScreenTipWindow", "ScreenTipItem", C},
        {"Bars", "ScreenTipWindow", "ScreenTipTitleItem", C},
        {"Common", "Button", "DisabledText", C},
        {"Docking", nullptr, "TabHeaderTextColor", C},
        {"Docking", nullptr, "TabHeaderTextColorActive", C},
        {"Docking", "DockWindowCaption", "InactiveCaptionTextColor", C},
        {"Docking", nullptr, "ActiveTabHeaderDownGrow", I},
        {"Docking", nullptr, "ActiveTabHeaderHGrow", I},
        {"Docking", nullptr, "ActiveTabHeaderUpGrow", I},
        {"Editors", nullptr, "BackgroundColor", C},
        {"Editors", nullptr, "BackgroundDisabledColor", C},
        {"Editors", nullptr, "TextColor", C},
        {"Editors", nullptr, "TextDisabledColor", C},
        {"Form", nullptr, "TextColorInactive", C},
        {"Form", nullptr, "TextShadowColor", C},
        {"Form", "FormCaption", "FontDelta", I},
        {"PageControl", "TabHeader", "TextColor", C},
        {"PageControl", "TabHeader", "TextColorSelected", C},
        {"PageControl", "TabHeader", "TextColorDisabled", C},
        {"PageControl", "TabHeader", "TextColorHot", C},
        {"PageControl", nullptr, "RowIndentFar", I},
        {"PageControl", nullptr, "RowIndentNear", I},
        {"PageControl", nullptr, "SelectedHeaderDownGrow", I},
        {"PageControl", nullptr, "SelectedHeaderHGrow", I},
        {"PageControl", nullptr, "SelectedHeaderUpGrow", I},
        {"PageControl", nullptr, "HeaderDownGrow", I},
        {"Scheduler", nullptr, "NavigatorColor", C},
        {"Scheduler", "Appointment", "BorderSize", I},
        {"Scheduler", "Appointment", "SeparatorColor", C},
        {"NavPane", "Caption", "Height", I},
        {"NavPane", "Caption", "FontSize", I},
        {"Ribbon", nullptr, "AppMenuExtraPaneColor", C},
        {"Ribbon", nullptr, "ButtonDisabled", C},
        {"Ribbon", nullptr, "TabHeaderDownGrow", I},
        {"Ribbon", "FormCaption", "TextColorInactive", C},
        {"Ribbon", "FormCaption", "DocumentNameTextColor", C},
        {"Ribbon", "FormCaption", "FontDelta", I},
        {"Ribbon", "Tab", "TextColorSelected", C},
        {"Ribbon", "StatusBarButton", "TextColor", C},
        {"Ribbon", "StatusBarButton", "TextColorHot", C},
        {"Ribbon", "StatusBarButton", "TextColorDisabled", C},
        {"Ribbon", "QATAboveBackground", "DisplayCustomizeButtonOutsideQAT", B},
        {"Ribbon", "QATAboveBackground", "IndentBeforeCustomizeButton", I},
        {"Ribbon", "QATInRibbonBackground", "DisplayCustomizeButtonOutsideQAT", B},
        {"Ribbon", "QATInRibbonBackground", "IndentBeforeCustomizeButton", I},
        {"Ribbon", "QATInRibbonBackground", "Offset", I},
        {"Ribbon", "FormAppButton", "RightIndent", I},
    };
    const char* const skinColors[] = {"ContainerBorderColor",  "ContainerHighlightBorderColor",
                                      "ContentColor",          "ContentEvenColor",
                                      "ContentOddColor",       "DockControlHiddenBarTextColor",
                                      "HeaderBackgroundColor", "HeaderBackgroundTextColor",
                                      "LayoutControlColor",    "SelectionColor",
                                      "SelectionTextColor"};
    for (const char* skinName : {"Black", "DadavAzodo"}) {
        std::unique_ptr<TdxSkin> skin = LoadBuiltIn(skinName);
        for (const Lookup& l : lookups) {
            SCOPED_TRACE(std::string(skinName) + " " + l.group + " " + (l.element ? l.element : "") + " " +
                         l.name);
            TdxSkinPersistent* owner = skin->GetGroupByName(l.group);
            ASSERT_NE(owner, nullptr);
            // With an element named, the lookup moves from the group to that element; otherwise
            // the group's own property is checked.
            if (l.element) owner = static_cast<TdxSkinControlGroup*>(owner)->GetElementByName(l.element);
            ASSERT_NE(owner, nullptr);
            TdxSkinProperty* property = owner->GetPropertyByName(l.name);
            ASSERT_NE(property, nullptr);
            // The class must match exactly, not just be compatible.
            EXPECT_EQ(property->ClassType(), l.propertyClass);
        }
        for (const char* color : skinColors)
            EXPECT_NE(skin->GetColorByName(color), nullptr) << color;
        // These names must be absent from both packs.
        EXPECT_EQ(skin->GetColorByName("ContentTextColor"), nullptr);
        EXPECT_EQ(skin->GetGroupByName("Bars")->GetElementByName("MainMenuCustomize"), nullptr);
        EXPECT_EQ(skin->GetGroupByName("Bars")->GetElementByName("MainMenuDrag"), nullptr);
        EXPECT_EQ(skin->GetGroupByName("Scheduler")->GetElementByName("TimeGridCurrentTimeIndicator"),
                  nullptr);
        // All six property classes occur in a pack.
        std::vector<std::string> classes;
        auto collect = [&](TdxSkinPersistent& p) {
            for (int i = 0; i < p.PropertyCount(); ++i)
                classes.push_back(p.PropertyAt(i)->ClassName());
        };
        collect(*skin);
        for (int g = 0; g < skin->GroupCount(); ++g) {
            collect(*skin->GroupAt(g));
            for (int e = 0; e < skin->GroupAt(g)->ElementCount(); ++e)
                collect(*skin->GroupAt(g)->ElementAt(e));
        }
        // Every class listed by SkinPropertyClasses must occur at least once, across the skin, its
        // groups and their elements.
        for (TClass propertyClass : SkinPropertyClasses())
            EXPECT_NE(std::count(classes.begin(), classes.end(), propertyClass->ClassName()), 0)
                << propertyClass->ClassName();
    }
}

// ---------------------------------------------------------------------------------------------
// Packs read from a program's resource: images are made on first use from views of the resource,
// which hold the module while they live; a damaged picture there fails at the read all the same.
namespace {
std::vector<DWORD> Rendered(TdxSkinElement& element) {
    BITMAPINFO info{};
    // A top-down 20 x 12, 32-bit DIB whose bits the test reads directly.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -12, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // 0x00336699 marks the background, so the caller can count the pixels the picture did not
    // cover.
    std::fill_n(static_cast<DWORD*>(bits), 20 * 12, 0x00336699u);
    element.Render(dc, TRect{1, 1, 19, 11}, 0, esHot);
    // GDI may batch drawing, so it is flushed before the DIB's bits are copied.
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + 20 * 12);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}
} // namespace

TEST(SkinPacks, ImagesOfAResourcePackAreMadeOnFirstUseAndDrawAsImagesReadAtOnce) {
    const std::string good = VictimPack();
    std::string damaged = good;
    // Flipping a bit 6 bytes after the chunk type "IDAT" changes the chunk's data, so its CRC no
    // longer matches.
    damaged[Find(damaged, "IDAT") + 6] ^= 0x40;
    std::string path;
    HMODULE module = ModuleWithPacks({{"VICTIM", good}, {"DAMAGED", damaged}}, path);
    ASSERT_NE(module, nullptr) << GetLastError();

    // A damaged picture fails at the read with what is wrong, as a stream read fails.
    try {
        // A resource pack's pictures are checked when the pack is read, so building the skin must
        // already throw.
        TdxSkin skin("Damaged", module, true);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "PNG image is not valid: the CRC of chunk IDAT");
    }
    std::unique_ptr<TMemoryStream> damagedStream = StreamOf(damaged);
    TdxSkin fromDamagedStream("Damaged");
    EXPECT_THROW(fromDamagedStream.LoadFromStream(damagedStream.get()), EInvalidGraphic);

    // The resident skin reads from the module's resource and leaves its image unmade; fromStream
    // makes its image at the read.
    auto resident = std::make_unique<TdxSkin>("victim", module, true);
    std::unique_ptr<TMemoryStream> stream = StreamOf(good);
    TdxSkin fromStream("Victim");
    fromStream.LoadFromStream(stream.get());
    TdxSkinElement* late = resident->GetGroupByName("Common")->GetElementByName("Target");
    TdxSkinElement* early = fromStream.GetGroupByName("Common")->GetElementByName("Target");
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->ImageMade());
    EXPECT_TRUE(early->ImageMade());
    const uint64_t stamp = late->Stamp;
    // The module stays loaded for the views while the skin lives.
    FreeLibrary(module);
    const std::vector<DWORD> drawn = Rendered(*early);
    // Fewer than 140 background pixels are left, so the picture was actually drawn.
    EXPECT_LT(std::count(drawn.begin(), drawn.end(), 0x00336699u), 20 * 12 - 100); // the picture shows
    // Drawing the late element makes its image now, and the result must match the image read at
    // once, pixel for pixel.
    EXPECT_EQ(Rendered(*late), drawn);
    EXPECT_TRUE(late->ImageMade());
    EXPECT_EQ(late->Stamp, stamp); // making the image is no change
    EXPECT_EQ(late->Image().States(), MakeStates({esNormal, esHot}));
    EXPECT_EQ(late->Image().FrameSize().cx, 3);
    EXPECT_TRUE(SameSkins(*resident, fromStream));

    // The decoded image stands alone: the module went with the last view.
    HMODULE held = nullptr;
    // Once its image is decoded, the late element no longer needs the view, so the module is
    // unloaded.
    EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &held));

    // A skin whose images were never made holds the module until it is freed, and then lets it go.
    module = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr);
    resident = std::make_unique<TdxSkin>("victim", module, true);
    FreeLibrary(module);
    EXPECT_FALSE(resident->GetGroupByName("Common")->GetElementByName("Target")->ImageMade());
    EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &held));
    // Freeing the skin with its image still unmade releases the last hold on the module.
    resident.reset();
    EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &held));
    DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------------------------
// A pack read from a program's resource is checked whole when it is read and built on the first
// call that needs its content, silently; a skin read from a stream holds its content at once.
namespace {
std::unique_ptr<TdxSkin> ReadFromStream(const std::string& bytes) {
    std::unique_ptr<TMemoryStream> stream = StreamOf(bytes);
    auto skin = std::make_unique<TdxSkin>("Stream");
    skin->LoadFromStream(stream.get());
    return skin;
}

// A one-line digest of an element's fields, or "none" when it is absent, so late and eager answers
// compare as text.
std::string ElementFields(TdxSkinElement* element) {
    if (!element) return "none";
    std::ostringstream out;
    out << element->Name << " " << element->Color() << " " << int(element->Alpha()) << " "
        << element->ImageCount() << " " << element->TextColor() << " " << element->MinSize().Width() << " "
        << element->ContentOffset().Left() << " " << element->Image().States() << " "
        << element->Image().FrameSize().cx << " " << element->PropertyCount();
    return out.str();
}
} // namespace

TEST(SkinPacks, AResourcePackIsBuiltOnFirstUseAndAnswersAsAPackReadAtOnce) {
    const std::string victim = VictimPack();
    std::string path;
    HMODULE module = ModuleWithPacks({{"VICTIM", victim}}, path);
    ASSERT_NE(module, nullptr) << GetLastError();
    struct Access {
        const char* name;
        std::function<std::string(TdxSkin&)> ask;
    };
    const Access accesses[] = {
        {"group count", [](TdxSkin& s) { return std::to_string(s.GroupCount()); }},
        {"group at", [](TdxSkin& s) { return s.GroupAt(0)->Name; }},
        {"group by name",
         [](TdxSkin& s) { return std::to_string(s.GetGroupByName("Common")->ElementCount()); }},
        {"element by name",
         [](TdxSkin& s) {
             TdxSkinControlGroup* group = s.GetGroupByName("Common");
             return ElementFields(group->GetElementByName("Target")) + "|" +
                    ElementFields(group->GetElementByName("Button"));
         }},
        {"colour count", [](TdxSkin& s) { return std::to_string(s.ColorCount()); }},
        {"colour at", [](TdxSkin& s) { return s.ColorAt(0)->Name + std::to_string(s.ColorAt(0)->Value()); }},
        {"colour by name",
         [](TdxSkin& s) {
             TdxSkinColor* color = s.GetColorByName("ContentColor");
             return color ? std::to_string(color->Value()) : std::string("none");
         }},
        {"property count", [](TdxSkin& s) { return std::to_string(s.PropertyCount()); }},
        {"property at",
         [](TdxSkin& s) { return s.PropertyCount() ? s.PropertyAt(0)->Name : std::string("none"); }},
        {"property by name",
         [](TdxSkin& s) {
             TdxSkinProperty* level = s.GetPropertyByName("Level");
             return level ? std::to_string(static_cast<TdxSkinIntegerProperty*>(level)->Value())
                          : std::string("none");
         }},
        {"saved bytes",
         [](TdxSkin& s) {
             TMemoryStream saved;
             s.SaveToStream(&saved);
             return BytesOf(saved);
         }},
        {"assigned to another skin",
         [](TdxSkin& s) {
             TdxSkin copy("Copy");
             copy.Assign(&s);
             return Dump(copy);
         }},
        {"clone", [](TdxSkin& s) { return Dump(*s.CloneAs<TdxSkin>()); }},
        {"assigned from another skin",
         [](TdxSkin& s) {
             TdxSkin other("Other");
             other.AddGroup("Mine");
             s.Assign(&other);
             return Dump(s);
         }},
        {"group added",
         [](TdxSkin& s) {
             s.AddGroup("Added");
             return std::to_string(s.GroupCount());
         }},
        {"sorted", [](TdxSkin& s) {
             s.CheckSorted();
             return s.GroupAt(0)->Name;
         }},
    };
    struct Source {
        const char* resource;
        std::string bytes;
    };
    const Source sources[] = {{"victim", victim}, {"Blue", ResourceBytes("Blue")}};
    for (const Source& source : sources) {
        // The victim pack is read from the test module, and Blue from this executable.
        HMODULE from = source.bytes == victim ? module : GetModuleHandle(nullptr);
        std::unique_ptr<TdxSkin> eager = ReadFromStream(source.bytes);
        for (const Access& access : accesses) {
            SCOPED_TRACE(std::string(source.resource) + ": " + access.name);
            // A fresh resource skin for each access, so that access is the first thing that builds
            // its content.
            TdxSkin late(source.resource, from, true);
            EXPECT_TRUE(late.ContentPending());
            EXPECT_EQ(late.Name, eager->Name); // the header is read at once
            EXPECT_DOUBLE_EQ(late.Version, eager->Version);
            // The reference is a clone of the eager skin with the eager name, so mutating accesses
            // change the clone and not the eager skin.
            std::unique_ptr<TdxSkin> reference = eager->CloneAs<TdxSkin>();
            reference->Name = eager->Name;
            const std::string expected = access.ask(*reference);
            // The reference is asked before the late skin, so both answers come from content that
            // has not yet been changed by that access.
            EXPECT_EQ(access.ask(late), expected);
            EXPECT_FALSE(late.ContentPending());
            // After the access has built it, the late skin's whole content must equal the
            // reference's.
            EXPECT_EQ(Dump(late), Dump(*reference));
        }
    }
    // A skin never built holds the module while it lives and lets it go when freed.
    auto never = std::make_unique<TdxSkin>("victim", module, true);
    // FreeLibrary drops the test's handle; the unbuilt skin must still hold the module.
    FreeLibrary(module);
    HMODULE held = nullptr;
    EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &held));
    EXPECT_TRUE(never->ContentPending());
    never.reset();
    EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &held));
    DeleteFileA(path.c_str());
}

// The listeners hear of a resource pack once, when it is read; building its content later tells
// nobody. Clearing or replacing a content never built builds nothing.
TEST(SkinPacks, AResourcePackNotifiesOnceAndItsBuildIsSilent) {
    TdxSkin skin("Blue");
    std::string log;
    RecordingListener listener("listener", &log);
    skin.AddListener(&listener);
    skin.OnChange = [&](TObject*) { log += "OnChange "; };
    // Reading the resource tells the listener and OnChange once, even though the content is not
    // built yet.
    skin.LoadFromResource(GetModuleHandle(nullptr));
    EXPECT_EQ(log, "listener OnChange ");
    EXPECT_TRUE(skin.ContentPending());
    EXPECT_EQ(skin.GroupCount(), 14);
    EXPECT_FALSE(skin.ContentPending());
    EXPECT_NE(skin.GetGroupByName("Form")->GetElementByName("FormContent"), nullptr);
    // Building the content when GroupCount needs it adds nothing to the log.
    EXPECT_EQ(log, "listener OnChange ");

    // Read again, then replaced by a stream's pack before anything asked for it.
    log.clear();
    // The read leaves the content pending again, and the stream load then replaces it without
    // building it.
    skin.LoadFromResource(GetModuleHandle(nullptr));
    EXPECT_TRUE(skin.ContentPending());
    skin.SetName("Blue"); // the resource read next is named by the skin's own name
    std::unique_ptr<TMemoryStream> stream = StreamOf(VictimPack());
    skin.LoadFromStream(stream.get());
    EXPECT_FALSE(skin.ContentPending());
    EXPECT_EQ(skin.Name, "Victim");
    EXPECT_EQ(skin.GroupCount(), 1);
    // Both loads are heard, each as listener then OnChange.
    EXPECT_EQ(log, "listener OnChange listener OnChange ");

    // After the victim load the skin's name is "Victim", so it is set back to "Blue" to find the
    // resource.
    skin.SetName("Blue");
    skin.LoadFromResource(GetModuleHandle(nullptr));
    skin.Clear();
    // Clear drops the pending content without building it.
    EXPECT_FALSE(skin.ContentPending());
    EXPECT_EQ(skin.GroupCount(), 0);
    EXPECT_EQ(skin.ColorCount(), 0);
    skin.RemoveListener(&listener);
}

// Every damage of a resource pack fails when the pack is read, with the class and text the same
// pack read from a stream fails with.
TEST(SkinPacks, ADamagedResourcePackFailsWhenReadAsItsStreamDoes) {
    const std::string good = VictimPack();
    const size_t png = Find(good, "\x89PNG");
    // The original picture size is kept so a slightly shorter, truncated size can be written.
    const int32_t pictureSize = *reinterpret_cast<const int32_t*>(good.data() + png - 4);
    // After the 18-byte header come the name's 4-byte length and the six letters of "Victim", so
    // offset 28 is the colour count. The four bytes after it are the length of the first colour's
    // class name.
    const size_t colourCount = 18 + 4 + std::string("Victim").size();
    // The helper builds a damage that sets one byte at a fixed offset.
    auto setByte = [](size_t at, char value) {
        return [at, value](std::string b) {
            b[at] = value;
            return b;
        };
    };
    const std::pair<const char*, std::function<std::string(std::string)>> damages[] = {
        {"short string", [](std::string b) { return b.substr(0, 18 + 4 + 3); }},
        {"string longer than the pack",
         [&](std::string b) {
             Put32(b, colourCount + 4, 1 << 20);
             return b;
         }},
        {"colour count beyond the pack",
         [&](std::string b) {
             Put32(b, colourCount, 0x10000);
             return b;
         }},
        {"unknown property class",
         [](std::string b) {
             b[b.find("TdxSkinIntegerProperty") + 8] = 'Q';
             return b;
         }},
        {"bad PNG CRC",
         [](std::string b) {
             b[b.find("IDAT") + 6] ^= 0x40;
             return b;
         }},
        {"truncated picture",
         [&](std::string b) {
             // 16 bytes short, so the picture reader gets a cut PNG while the rest of the pack
             // still follows.
             Put32(b, png - 4, pictureSize - 16);
             return b;
         }},
        {"pack cut in a picture", [&](std::string b) { return b.substr(0, png + 20); }},
        {"cut in the last group's properties", [](std::string b) { return b.substr(0, b.size() - 2); }},
        {"picture size negative",
         [&](std::string b) {
             Put32(b, png - 4, -5);
             return b;
         }},
        // The image record's fields before its picture: margins, layout, states, stretch, gradient.
        {"layout beyond its enumeration", setByte(png - 4 - 29 + 16, 2)},
        {"state bit above the eleven states", setByte(png - 4 - 29 + 18, 0x10)},
        {"stretch beyond its enumeration", setByte(png - 4 - 29 + 19, 3)},
        {"gradient beyond its enumeration", setByte(png - 4 - 29 + 28, 4)},
        {"a class that is no property class",
         [](std::string b) {
             // The class name's 4-byte length and 22 letters are replaced by the name of a class
             // that is not a property class.
             const size_t at = b.find("TdxSkinIntegerProperty") - 4;
             PackWriter name;
             name.Str("TdxSkinElement");
             return b.replace(at, 4 + 22, name.bytes);
         }},
        {"the integer property's value cut",
         [](std::string b) {
             // Only 2 of the integer property's 4 value bytes are kept after "Level".
             const size_t at = b.find("Level") + 5;
             return b.substr(0, at + 2);
         }},
    };
    std::vector<std::pair<std::string, std::string>> packs;
    for (size_t i = 0; i < std::size(damages); ++i)
        packs.emplace_back("DAMAGED" + std::to_string(i), damages[i].second(good));
    std::string path;
    HMODULE module = ModuleWithPacks(packs, path);
    ASSERT_NE(module, nullptr) << GetLastError();
    // The failure is reduced to the exception's runtime type name and message, so the stream and
    // resource reads can be compared as text.
    auto failure = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const Exception& e) {
            return std::string(typeid(e).name()) + ": " + e.Message();
        }
        return std::string("no error");
    };
    for (size_t i = 0; i < std::size(damages); ++i) {
        SCOPED_TRACE(damages[i].first);
        const std::string fromStream = failure([&] { ReadFromStream(packs[i].second); });
        EXPECT_NE(fromStream, "no error");
        // The resource read must fail while the skin is being built, with the same type and
        // message as the stream read.
        EXPECT_EQ(failure([&] { TdxSkin skin(packs[i].first, module, true); }), fromStream);
    }
    FreeLibrary(module);
    DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------------------------
// The property classes a resource pack names are found by name as the registry finds them: in any
// letter case, a class of a test's own with its own read, and a class registered after a pack that
// named it failed.
namespace {
class TPairProperty : public TdxSkinProperty {
public:
    VZ_CLASS(TPairProperty, TdxSkinProperty)
    using TdxSkinProperty::TdxSkinProperty;
    // This class reads its own data: two integers in a row. When fewer than 8 bytes remain, it
    // runs off the end.
    void ReadData(TStream* stream) override {
        First = ReadPackInteger(stream);
        Second = ReadPackInteger(stream);
    }
    int First = 0, Second = 0;
};

class TLateProperty : public TdxSkinIntegerProperty {
public:
    VZ_CLASS(TLateProperty, TdxSkinIntegerProperty)
    using TdxSkinIntegerProperty::TdxSkinIntegerProperty;
};

// A pack of no groups whose skin properties are the given (class, name, data) records.
std::string PropertiesPack(const std::vector<std::tuple<std::string, std::string, std::string>>& properties) {
    PackWriter w;
    // The signature, version, name, and zero colours, followed by the given properties and zero
    // groups.
    w.Int(6).Raw("dxSkin").Double(1.02).Str("Props").Int(0);
    w.Int(static_cast<int32_t>(properties.size()));
    for (const auto& [className, name, data] : properties)
        w.Str(className).Str(name).Raw(data);
    w.Int(0);
    return w.bytes;
}

std::string Ints(std::initializer_list<int32_t> values) {
    PackWriter w;
    for (int32_t v : values)
        w.Int(v);
    return w.bytes;
}

// Classes registered for one test, unregistered when it ends however it ends.
struct TRegisteredClasses {
    std::vector<TClass> Classes;
    // Each class is recorded so the destructor can unregister it even if an assertion ends the
    // test early.
    void Add(TClass aClass) {
        RegisterClass(aClass);
        Classes.push_back(aClass);
    }
    // Unregistering keeps these test-only classes out of the registry for later tests.
    ~TRegisteredClasses() {
        for (TClass aClass : Classes)
            UnRegisterClass(aClass);
    }
};
} // namespace

TEST(SkinPacks, AResourcePackFindsItsPropertyClassesAsTheRegistryDoes) {
    TRegisteredClasses registered;
    registered.Add(TPairProperty::StaticClass());
    PackWriter text;
    text.Str("as it stands");
    // The class names are given in different letter cases, and the "Again" pair property comes
    // last.
    const std::string good = PropertiesPack({{"TdxSkinIntegerProperty", "Lower", Ints({5})},
                                             {"TDXSKININTEGERPROPERTY", "Upper", Ints({6})},
                                             {"TPairProperty", "Pair", Ints({7, 8})},
                                             {"tdxskinstringproperty", "Text", text.bytes},
                                             {"TPairProperty", "Again", Ints({9, 10})}});
    // "Again" is followed by 6 bytes: one whole integer and 2 bytes of the second. The pair's own
    // read therefore runs out.
    std::string cutInPair = good.substr(0, good.find("Again") + 5 + 6);
    const std::string late = PropertiesPack({{"TLateProperty", "Late", Ints({11})}});
    std::string path;
    HMODULE module = ModuleWithPacks({{"GOOD", good}, {"CUT", cutInPair}, {"LATE", late}}, path);
    ASSERT_NE(module, nullptr) << GetLastError();

    TdxSkin skin("Good", module, true);
    std::unique_ptr<TdxSkin> fromStream = ReadFromStream(good);
    ASSERT_EQ(skin.PropertyCount(), 5);
    EXPECT_EQ(dynamic_cast<TdxSkinIntegerProperty*>(skin.GetPropertyByName("Lower"))->Value(), 5);
    EXPECT_EQ(dynamic_cast<TdxSkinIntegerProperty*>(skin.GetPropertyByName("Upper"))->Value(), 6);
    auto* pair = dynamic_cast<TPairProperty*>(skin.GetPropertyByName("Again"));
    ASSERT_NE(pair, nullptr);
    // 9 * 100 + 10 = 910 checks both integers, in order.
    EXPECT_EQ(pair->First * 100 + pair->Second, 910);
    EXPECT_EQ(dynamic_cast<TdxSkinStringProperty*>(skin.GetPropertyByName("Text"))->Value(), "as it stands");
    EXPECT_EQ(fromStream->PropertyCount(), 5);

    // An own read that runs out of bytes fails as the stream's read does.
    EXPECT_THROW(TdxSkin("Cut", module, true), EReadError);
    EXPECT_THROW(ReadFromStream(cutInPair), EReadError);

    // A class unknown when one pack is read is found by the next once it is registered.
    try {
        // TLateProperty is not registered yet, so the read fails with the registry's error for
        // that name.
        TdxSkin skin("Late", module, true);
        ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TLateProperty not found");
    }
    registered.Add(TLateProperty::StaticClass());
    // Once the class is registered, the same resource reads, so the earlier failure left no stale
    // lookup result behind.
    TdxSkin lateSkin("Late", module, true);
    EXPECT_EQ(dynamic_cast<TLateProperty*>(lateSkin.GetPropertyByName("Late"))->Value(), 11);
    FreeLibrary(module);
    DeleteFileA(path.c_str());
}
