/*
 * Checks how container styles resolve their values and pass on changes. A parameterised table
 * resolves colours from the style's own value, the normal style, a chain of style controllers, the
 * parent's colour or a fallback, across states and kinds of owner. Further tests cover borders
 * that depend on hot tracking and the look-and-feel kind, and values that only the normal style
 * holds. They also cover controllers: refusing a cycle, reaching every listener and what happens
 * when a controller is destroyed. The rest covers streaming of the font flag, batched updates,
 * Assign, direct-access styles, value names and which values are stored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "ui/editors/framework/Container.h"
#include "ui/editors/framework/ContainerStyles.h"

namespace {

// Each source gets its own colour, so the resolved value shows which source won.
constexpr TColor OwnColor = 0x0000FF;        // red
constexpr TColor NormalColor = 0x00FF00;     // green
constexpr TColor ControllerColor = 0xFF0000; // blue
constexpr TColor ChainColor = 0x00FFFF;      // yellow
constexpr TColor ParentFormColor = 0xFFFF00; // aqua

// A container that starts with its parent's colour, like a check box.
class TParentColoredContainer : public TcxContainer {
public:
    explicit TParentColoredContainer(TComponent* owner) : TcxContainer(owner) {}
    // The container's colour starts as its parent's; the table's fallback for this kind is
    // clBtnFace instead of clWindow.
    bool DefaultParentColor() override { return true; }
};

class THostlessForm : public TForm {
public:
    // Has no owner and a colour of its own, which a container with ParentColor on picks up.
    THostlessForm() : TForm(nullptr) { SetColor(ParentFormColor); }
};

// okNone means styles with no container; okParentColorOn is a plain container whose ParentColor is
// turned on.
enum TOwnerKind { okNone, okContainer, okParentColored, okParentColorOn };
// Where the case puts its colour: nowhere, the resolved style itself, the normal style, both
// controllers, or the far controller only.
enum TSetAt { saNowhere, saOwn, saNormal, saController, saChain };

struct TResolveCase {
    const char* name;
    TcxContainerStyleValue value;
    TcxContainerStyleState state;
    TSetAt setAt;
    TOwnerKind owner;
    bool controlColor; // GetControlColor in place of the published Color
    TColor expected;
};

// Any value other than the border colour and the colour goes to the text colour, so the table uses
// only these three.
void SetValue(TcxContainerStyle* style, TcxContainerStyleValue value, TColor color) {
    switch (value) {
    case svBorderColor:
        style->SetBorderColor(color);
        break;
    case svColor:
        style->SetColor(color);
        break;
    default:
        style->SetTextColor(color);
        break;
    }
}

TColor Resolve(TcxContainerStyle* style, TcxContainerStyleValue value, bool controlColor) {
    switch (value) {
    case svBorderColor:
        return style->BorderColor();
    case svColor:
        // GetControlColor can differ from GetColor when ParentColor is on: the controller's colour
        // wins in one and the parent's colour in the other, per the table.
        return controlColor ? style->GetControlColor() : style->GetColor();
    default:
        return style->GetTextColor();
    }
}

class TResolveTest : public testing::TestWithParam<TResolveCase> {};

TEST_P(TResolveTest, ValueComesFromOwnBitControllerChainOrFallback) {
    const TResolveCase& c = GetParam();
    TcxStyleController chain(nullptr), controller(nullptr);
    // The controller itself takes a style controller, so values not set on it come from the chain.
    controller.Style()->SetStyleController(&chain);
    THostlessForm form;
    std::unique_ptr<TcxContainerStyles> freeStyles;
    std::unique_ptr<TcxContainer> container;
    TcxContainerStyles* styles;
    if (c.owner == okNone) {
        freeStyles = std::make_unique<TcxContainerStyles>(nullptr, TcxContainerStyle::Class());
        styles = freeStyles.get();
    } else {
        container.reset(c.owner == okParentColored ? new TParentColoredContainer(nullptr) : new TcxContainer(nullptr));
        container->SetParent(&form);
        if (c.owner == okParentColorOn) container->SetParentColor(true);
        styles = &container->StateStyles();
    }
    // Only the normal style gets the controller; the hot, focused and disabled styles reach it
    // through the normal style.
    styles->Normal()->SetStyleController(&controller);
    TcxContainerStyle* style = styles->Style(c.state);
    switch (c.setAt) {
    case saOwn:
        SetValue(style, c.value, OwnColor);
        break;
    case saNormal:
        SetValue(styles->Normal(), c.value, NormalColor);
        break;
    case saController:
        // Both controllers get a colour here, and the cases expect ControllerColor: the nearer
        // controller wins over the chain.
        SetValue(controller.Styles().Style(c.state), c.value, ControllerColor);
        SetValue(chain.Styles().Style(c.state), c.value, ChainColor);
        break;
    case saChain:
        SetValue(chain.Styles().Style(c.state), c.value, ChainColor);
        break;
    default:
        break;
    }
    EXPECT_EQ(Resolve(style, c.value, c.controlColor), c.expected);
    // A colour of the style's own becomes the control's and ends ParentColor; others leave it on.
    if (c.owner == okParentColorOn) {
        EXPECT_EQ(container->ParentColor(), c.setAt != saOwn);
    }
    // Values from either controller count as assigned, but a value that a state style takes from
    // the normal style does not. For example, the focused border set on the normal style reads as
    // not assigned.
    EXPECT_EQ(style->IsStyleValueAssigned(c.value), c.setAt == saOwn || c.setAt == saController || c.setAt == saChain);
    // The container goes before the form it sits on and the controllers its style listens to.
    container.reset();
}

// With ParentColor on, the published colour is the form's even when the chain sets one. The
// control colour instead prefers the style's own value, then the controller's value, then the
// parent's colour.
const TResolveCase ResolveCases[] = {
    {"BorderColorNormalFallback", svBorderColor, csNormal, saNowhere, okNone, false, clWindowFrame},
    {"BorderColorDisabledFallback", svBorderColor, csDisabled, saNowhere, okNone, false, clBtnShadow},
    {"BorderColorFocusedTakesNormal", svBorderColor, csFocused, saNormal, okNone, false, NormalColor},
    {"BorderColorHotOwn", svBorderColor, csHot, saOwn, okNone, false, OwnColor},
    {"BorderColorFocusedFromController", svBorderColor, csFocused, saController, okNone, false, ControllerColor},
    {"BorderColorFocusedFromChain", svBorderColor, csFocused, saChain, okNone, false, ChainColor},
    {"BorderColorNormalFromChain", svBorderColor, csNormal, saChain, okContainer, false, ChainColor},
    {"ColorFreeStyleFallback", svColor, csNormal, saNowhere, okNone, false, clBtnFace},
    {"ColorContainerFallback", svColor, csNormal, saNowhere, okContainer, false, clWindow},
    {"ColorParentColoredFallback", svColor, csNormal, saNowhere, okParentColored, false, clBtnFace},
    {"ColorDisabledFallback", svColor, csDisabled, saNowhere, okContainer, false, clBtnFace},
    {"ColorDisabledParentColoredTakesNormal", svColor, csDisabled, saNormal, okParentColored, false, NormalColor},
    {"ColorFocusedTakesNormal", svColor, csFocused, saNormal, okContainer, false, NormalColor},
    {"ColorHotFromController", svColor, csHot, saController, okContainer, false, ControllerColor},
    {"ColorParentColorBeforeController", svColor, csNormal, saChain, okParentColorOn, false, ParentFormColor},
    {"ControlColorOwnBeforeParent", svColor, csNormal, saOwn, okParentColorOn, true, OwnColor},
    {"ControlColorParentBeforeFallback", svColor, csNormal, saNowhere, okParentColorOn, true, ParentFormColor},
    {"ControlColorControllerBeforeParent", svColor, csNormal, saChain, okParentColorOn, true, ChainColor},
    {"TextColorNormalFromFont", svTextColor, csNormal, saNowhere, okNone, false, clWindowText},
    {"TextColorDisabledFallback", svTextColor, csDisabled, saNowhere, okNone, false, clBtnShadow},
    {"TextColorHotTakesNormal", svTextColor, csHot, saNormal, okNone, false, NormalColor},
    {"TextColorFocusedFromController", svTextColor, csFocused, saController, okContainer, false, ControllerColor},
};
INSTANTIATE_TEST_SUITE_P(Styles, TResolveTest, testing::ValuesIn(ResolveCases),
                         [](const testing::TestParamInfo<TResolveCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
struct TBorderCase {
    // The border the focused and hot styles show when the normal style has this border and hot
    // tracking is on.
    TcxContainerBorderStyle normal;
    TcxContainerBorderStyle raised;
};

TEST(ContainerStyle, StateStylesRaiseTheNormalBorderOnlyWithHotTracking) {
    // Single rises to thick, flat to 3D and none to flat; the other borders stay as they are.
    const TBorderCase cases[] = {
        {cbsNone, cbsFlat},   {cbsSingle, cbsThick},         {cbsThick, cbsThick},        {cbsFlat, cbs3D},
        {cbs3D, cbs3D},       {cbsUltraFlat, cbsUltraFlat}, {cbsOffice11, cbsOffice11},
    };
    TcxContainerStyles styles(nullptr, TcxContainerStyle::Class());
    for (const TBorderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal border " << c.normal);
        styles.Normal()->SetBorderStyle(c.normal);
        styles.Normal()->SetHotTrack(true);
        EXPECT_EQ(styles.Focused()->BorderStyle(), c.raised);
        EXPECT_EQ(styles.Hot()->BorderStyle(), c.raised);
        // The disabled style never takes the raised border.
        EXPECT_EQ(styles.Disabled()->BorderStyle(), c.normal);
        styles.Normal()->SetHotTrack(false);
        EXPECT_EQ(styles.Focused()->BorderStyle(), c.normal);
        EXPECT_EQ(styles.Hot()->BorderStyle(), c.normal);
        EXPECT_EQ(styles.Disabled()->BorderStyle(), c.normal);
    }
    // A state style's own border wins over the raised one.
    styles.Normal()->SetHotTrack(true);
    styles.Hot()->SetBorderStyle(cbsSingle);
    EXPECT_EQ(styles.Hot()->BorderStyle(), cbsSingle);
}

TEST(ContainerStyle, NormalBorderFallsBackByLookAndFeelKind) {
    const std::pair<TcxLookAndFeelKind, TcxContainerBorderStyle> cases[] = {
        {lfFlat, cbsFlat}, {lfStandard, cbs3D}, {lfUltraFlat, cbsUltraFlat}, {lfOffice11, cbsOffice11}};
    TcxContainerStyles styles(nullptr, TcxContainerStyle::Class());
    for (auto [kind, border] : cases) {
        // With no border set, the border follows the look-and-feel kind, for both the normal and
        // the disabled style.
        styles.Normal()->LookAndFeel().SetKind(kind);
        EXPECT_EQ(styles.Normal()->BorderStyle(), border) << kind;
        EXPECT_EQ(styles.Disabled()->BorderStyle(), border) << kind;
    }
}

TEST(ContainerStyle, NormalOwnedValuesSetOnAStateStyleLandInTheNormalStyle) {
    TcxContainerStyles styles(nullptr, TcxContainerStyle::Class());
    int normalNotified = 0;
    styles.Normal()->OnChanged = [&](TObject*) { ++normalNotified; };
    // Edges, shadow, transparent border and hot track set on a state style are written into the
    // normal style. Only the normal style gets the assigned bit, and the other states read the
    // value from it.
    styles.Hot()->SetEdges(TcxBorders{bLeft, bTop});
    EXPECT_EQ(styles.Normal()->Edges(), (TcxBorders{bLeft, bTop}));
    EXPECT_NE(styles.Normal()->AssignedValues() & StyleValueBit(svEdges), 0u);
    EXPECT_EQ(styles.Hot()->AssignedValues() & StyleValueBit(svEdges), 0u);
    EXPECT_EQ(styles.Focused()->Edges(), (TcxBorders{bLeft, bTop}));
    styles.Disabled()->SetShadow(true);
    styles.Focused()->SetTransparentBorder(false);
    styles.Hot()->SetHotTrack(false);
    EXPECT_TRUE(styles.Normal()->Shadow());
    EXPECT_FALSE(styles.Normal()->TransparentBorder());
    EXPECT_FALSE(styles.Normal()->HotTrack());
    // One notification for each of the four changes.
    EXPECT_EQ(normalNotified, 4);
    // Setting a value the style already owns with the same value changes nothing.
    styles.Hot()->SetEdges(TcxBorders{bLeft, bTop});
    EXPECT_EQ(normalNotified, 4);
}

TEST(ContainerStyle, AttachingAControllerThatLeadsBackIsRefused) {
    TcxStyleController first(nullptr), second(nullptr);
    first.Style()->SetStyleController(&second);
    // Would lead back to the first controller, so it is refused and the second keeps none. The
    // first has no listener because the second never attached.
    second.Style()->SetStyleController(&first);
    EXPECT_EQ(first.Style()->StyleController(), &second);
    EXPECT_EQ(second.Style()->StyleController(), nullptr);
    EXPECT_EQ(first.ListenerCount(), 0);
    // A style may not take its own controller either.
    first.Style()->SetStyleController(&first);
    EXPECT_EQ(first.Style()->StyleController(), &second);
}

TEST(ContainerStyle, ControllerChangesReachEveryListenerAndItsLookAndFeel) {
    TcxStyleController controller(nullptr);
    TcxContainer a(nullptr), b(nullptr);
    a.Style()->SetStyleController(&controller);
    b.Style()->SetStyleController(&controller);
    EXPECT_EQ(controller.ListenerCount(), 2);
    // The container's FakeStyleController reports the controller its style is attached to.
    EXPECT_EQ(a.FakeStyleController(), &controller);
    controller.Style()->LookAndFeel().SetKind(lfOffice11);
    EXPECT_EQ(a.Style()->LookAndFeel().Kind(), lfOffice11);
    EXPECT_EQ(a.Style()->BorderStyle(), cbsOffice11);
    // The colour reaches every listening container.
    controller.Style()->SetColor(ControllerColor);
    EXPECT_EQ(a.Color(), ControllerColor);
    EXPECT_EQ(b.Color(), ControllerColor);
    // The controller's font becomes the style's font while the style has none of its own.
    controller.Style()->Font()->SetSize(15);
    EXPECT_EQ(a.Style()->Font()->Size(), 15);
    EXPECT_EQ(a.Style()->AssignedValues() & StyleValueBit(svFont), 0u);
    // The font's assigned bit stays clear, yet IsStyleValueAssigned says yes because the
    // controller supplies the font.
    EXPECT_TRUE(a.Style()->IsStyleValueAssigned(svFont));
    a.Style()->SetStyleController(nullptr);
    EXPECT_EQ(controller.ListenerCount(), 1);
    // After detaching, the container falls back to clWindow and the controller keeps one listener.
    EXPECT_EQ(a.Color(), clWindow);
}

TEST(ContainerStyle, DestroyingAControllerNotifiesEachContainerOnceAndFallsBack) {
    auto controller = std::make_unique<TcxStyleController>(nullptr);
    controller->Style()->SetColor(ControllerColor);
    controller->Style()->SetBorderStyle(cbsSingle);
    TcxContainer a(nullptr), b(nullptr);
    int aNotified = 0, bNotified = 0;
    a.Style()->SetStyleController(controller.get());
    b.Style()->SetStyleController(controller.get());
    a.StateStyles().SetOnChanged([&](TObject*) { ++aNotified; });
    b.StateStyles().SetOnChanged([&](TObject*) { ++bNotified; });
    EXPECT_EQ(a.Style()->GetColor(), ControllerColor);
    // Destroying the controller notifies each container's styles once and detaches them. The
    // colour falls back to clWindow and the border to cbsUltraFlat.
    controller.reset();
    EXPECT_EQ(aNotified, 1);
    EXPECT_EQ(bNotified, 1);
    EXPECT_EQ(a.Style()->StyleController(), nullptr);
    EXPECT_EQ(a.Style()->GetColor(), clWindow);
    EXPECT_EQ(b.Style()->BorderStyle(), cbsUltraFlat);
}

// A style whose standard controller is a test's own, as the editor styles have one.
TcxStyleController*& TestStandardController() {
    // A function-local static, handed out by reference so each test can set it and clear it.
    static TcxStyleController* controller = nullptr;
    return controller;
}

class TStandardControlledStyle : public TcxContainerStyle {
public:
    TStandardControlledStyle(TPersistent* owner, bool direct, TcxContainerStyle* parent, TcxContainerStyleState state)
        : TcxContainerStyle(owner, direct, parent, state) {
        // Only the normal style attaches the standard controller; the other states reach it
        // through the normal style.
        if (state == csNormal) AttachStandardStyleController();
    }

protected:
    TcxStyleController* StandardStyleController() const override { return TestStandardController(); }
};

TcxContainerStyleClass StandardControlledStyleClass() {
    return [](TPersistent* owner, bool direct, TcxContainerStyle* parent, TcxContainerStyleState state) {
        return std::make_unique<TStandardControlledStyle>(owner, direct, parent, state);
    };
}

TEST(ContainerStyle, StandardControllerGoingFirstLeavesItsListenersWithNone) {
    auto standard = std::make_unique<TcxStyleController>(nullptr);
    TestStandardController() = standard.get();
    standard->Style()->SetColor(ControllerColor);
    auto other = std::make_unique<TcxStyleController>(nullptr);
    auto styles = std::make_unique<TcxContainerStyles>(nullptr, StandardControlledStyleClass());
    auto moved = std::make_unique<TcxContainerStyles>(nullptr, StandardControlledStyleClass());
    moved->Normal()->SetStyleController(other.get());
    EXPECT_EQ(styles->Normal()->ActiveStyleController(), standard.get());
    // The standard controller is active yet StyleController reports none, so it is not stored as a
    // chosen controller.
    EXPECT_EQ(styles->Normal()->StyleController(), nullptr); // the standard one reads as none
    EXPECT_EQ(styles->Normal()->GetColor(), ControllerColor);
    // Another controller going hands its listeners to the standard one.
    other.reset();
    EXPECT_EQ(moved->Normal()->ActiveStyleController(), standard.get());
    EXPECT_EQ(standard->ListenerCount(), 2);
    // The standard one going (at unit end) leaves them with none, not with itself.
    standard.reset();
    // After the standard controller is destroyed, both styles are left with no controller, and the
    // colour falls back to clBtnFace.
    EXPECT_EQ(styles->Normal()->ActiveStyleController(), nullptr);
    EXPECT_EQ(moved->Normal()->ActiveStyleController(), nullptr);
    EXPECT_EQ(styles->Normal()->GetColor(), clBtnFace);
    // Cleared before the styles are destroyed, so their destruction finds no standard controller.
    TestStandardController() = nullptr;
    styles.reset(); // must not reach the freed controller
    moved.reset();
}

TEST(ContainerStyle, IsFontAssignedReadFalseStillMarksTheFontAssigned) {
    TMemoryStream stream;
    {
        // Writes a single property, IsFontAssigned with false, and ends the list; the writer's
        // scope closes before the stream is rewound and read.
        TWriter writer(&stream);
        writer.WritePropertyName("IsFontAssigned");
        writer.WriteBoolean(false);
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    TcxContainerStyles styles(nullptr, TcxContainerStyle::Class());
    TReader reader(&stream);
    reader.ReadProperties(styles.Normal());
    // The font bit is set even though the value read was false.
    EXPECT_NE(styles.Normal()->AssignedValues() & StyleValueBit(svFont), 0u);
}

TEST(ContainerStyle, IsFontAssignedIsWrittenWithTheStoredFont) {
    TcxContainerStyles styles(nullptr, TcxContainerStyle::Class());
    // Writes the normal style's properties into a fresh stream and returns its size.
    auto written = [&] {
        TMemoryStream stream;
        TWriter writer(&stream);
        writer.WriteProperties(styles.Normal());
        return stream.Size();
    };
    const auto withoutFont = written();
    styles.Normal()->Font()->SetSize(12);
    // Once the font is changed, the written stream grows, so the font and its flag are written.
    EXPECT_GT(written(), withoutFont);
}

TEST(ContainerStyle, NestedUpdatesNotifyOnceAtTheOutermostEnd) {
    TcxContainerStyles styles(nullptr, TcxContainerStyle::Class());
    int notified = 0;
    styles.Normal()->OnChanged = [&](TObject*) { ++notified; };
    TcxContainerStyle* style = styles.Normal();
    // Only the outermost FinishUpdate notifies, and three changes give one notification.
    style->StartUpdate();
    style->SetColor(OwnColor);
    style->StartUpdate();
    style->SetBorderStyle(cbsThick);
    style->SetTextColor(NormalColor);
    style->FinishUpdate();
    EXPECT_EQ(notified, 0);
    style->FinishUpdate();
    EXPECT_EQ(notified, 1);
    style->FinishUpdate(); // unbalanced: nothing
    EXPECT_EQ(notified, 1);
    // An update without changes ends silently.
    style->StartUpdate();
    style->FinishUpdate();
    EXPECT_EQ(notified, 1);
}

TEST(ContainerStyle, AssignCopiesValuesAndBitsWithOneNotification) {
    TcxContainerStyles source(nullptr, TcxContainerStyle::Class()), dest(nullptr, TcxContainerStyle::Class());
    source.Normal()->SetColor(OwnColor);
    source.Normal()->SetEdges(TcxBorders{bTop});
    source.Normal()->SetShadow(true);
    source.Normal()->Font()->SetSize(14);
    int notified = 0;
    dest.Normal()->OnChanged = [&](TObject*) { ++notified; };
    // Values and assigned bits are copied, including the font's size, and the destination is
    // notified once.
    dest.Normal()->Assign(source.Normal());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(dest.Normal()->AssignedValues(), source.Normal()->AssignedValues());
    EXPECT_EQ(dest.Normal()->GetColor(), OwnColor);
    EXPECT_EQ(dest.Normal()->Edges(), TcxBorders{bTop});
    EXPECT_TRUE(dest.Normal()->Shadow());
    EXPECT_EQ(dest.Normal()->Font()->Size(), 14);
}

TEST(ContainerStyle, DirectAccessStyleCarriesValuesWithoutNotifying) {
    // Constructed with direct access set: the test expects all ten low bits set, (1u << 10) - 1 =
    // 1023, and no notifications.
    TcxContainerStyle style(nullptr, true);
    int notified = 0;
    style.OnChanged = [&](TObject*) { ++notified; };
    EXPECT_EQ(style.AssignedValues(), (1u << 10) - 1);
    EXPECT_EQ(style.BorderColor(), clDefault);
    EXPECT_TRUE(style.TransparentBorder());
    // Even with every bit set, the border still falls back to cbsUltraFlat.
    EXPECT_EQ(style.BorderStyle(), cbsUltraFlat); // still falls back
    TFont font;
    // The font set here is returned as the same object.
    style.SetFont(&font);
    EXPECT_EQ(style.Font(), &font);
    style.SetColor(OwnColor);
    EXPECT_EQ(style.GetColor(), OwnColor);
    EXPECT_EQ(notified, 0);
}

TEST(ContainerStyle, ValueNamesAndPublishedProperties) {
    TcxContainerStyle style(nullptr, false);
    AnsiString name;
    ASSERT_TRUE(style.FindStyleValueName(svTransparentBorder, name));
    EXPECT_EQ(name, "TransparentBorder");
    // 10 is outside the known values, so no name is found.
    EXPECT_FALSE(style.FindStyleValueName(10, name));
    // Looking up an index by name ignores case.
    EXPECT_EQ(style.FindStyleValueIndex("textcolor"), svTextColor);
    EXPECT_EQ(style.FindStyleValueIndex("Nothing"), -1);
    EXPECT_TRUE(style.IsPropertyPublished("BorderColor"));
    // Edges and LookAndFeel are not published, yet lookAndFeel in a different case and an unknown
    // name both read as published.
    EXPECT_FALSE(style.IsPropertyPublished("Edges"));
    EXPECT_FALSE(style.IsPropertyPublished("LookAndFeel"));
    EXPECT_TRUE(style.IsPropertyPublished("lookAndFeel")); // these two names compare by case
    EXPECT_TRUE(style.IsPropertyPublished("Anything"));
    EXPECT_FALSE(style.IsStyleValueAssigned(svTransparentBorder));
    style.SetTransparentBorder(false);
    // IsStyleValueAssigned stays false for the transparent border even after it is set.
    EXPECT_FALSE(style.IsStyleValueAssigned(svTransparentBorder)); // never answered
}

TEST(ContainerStyle, ResetToDefaultsClearsValuesAndTheLookAndFeel) {
    TcxContainer container(nullptr);
    container.Style()->SetColor(OwnColor);
    container.Style()->SetBorderStyle(cbsThick);
    container.Style()->LookAndFeel().SetKind(lfFlat);
    // Clears every assigned value and the look and feel's assigned values. ParentFont ends on, and
    // ParentColor ends off for a plain container.
    container.Style()->ResetToDefaults();
    EXPECT_EQ(container.Style()->AssignedValues(), 0u);
    EXPECT_EQ(container.Style()->LookAndFeel().AssignedValues(), TcxLookAndFeelValues{});
    EXPECT_TRUE(container.ParentFont());
    EXPECT_FALSE(container.ParentColor());
    TParentColoredContainer checkLike(nullptr);
    checkLike.Style()->ResetToDefaults();
    // A container that starts with its parent's colour gets ParentColor back on.
    EXPECT_TRUE(checkLike.ParentColor());
}

// A container that draws no shadow: the value is never stored.
class TShadowlessContainer : public TcxContainer {
public:
    explicit TShadowlessContainer(TComponent* owner) : TcxContainer(owner) {}

protected:
    // Marks the shadow as a value this container does not support.
    TcxContainerStyleValues GetUnsupportedStyleValues() override { return StyleValueBit(svShadow); }
};

TEST(ContainerStyle, StoredValuesAreAssignedPublishedAndUsedByTheContainer) {
    TShadowlessContainer container(nullptr);
    TcxContainerStyle* normal = container.Style();
    EXPECT_FALSE(normal->IsValueStored(svBorderColor));
    normal->SetBorderColor(OwnColor);
    normal->SetShadow(true);
    normal->SetEdges(TcxBorders{bLeft});
    EXPECT_TRUE(normal->IsValueStored(svBorderColor));
    EXPECT_TRUE(normal->IsValueStored(svEdges));
    // The shadow is set but not stored, because the container reports it as unsupported.
    EXPECT_FALSE(normal->IsValueStored(svShadow)); // the container has no use for it
    container.StyleFocused()->SetBorderColor(OwnColor);
    EXPECT_TRUE(container.StyleFocused()->IsValueStored(svBorderColor));
    // The bool picks a state style (true) or the normal style (false). Edges and LookAndFeel are
    // stored only for the normal style, which publishes them.
    EXPECT_TRUE(container.IsStyleValueStored("TextColor", true));
    EXPECT_FALSE(container.IsStyleValueStored("Edges", true)); // not published by a state style
    EXPECT_TRUE(container.IsStyleValueStored("Edges", false));
    EXPECT_FALSE(container.IsStyleValueStored("Shadow", false));
    EXPECT_FALSE(container.IsStyleValueStored("LookAndFeel", true));
    EXPECT_TRUE(container.IsStyleValueStored("LookAndFeel", false));
}

} // namespace
