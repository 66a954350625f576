/*
 * Turns one skin into the plain references of TdxSkinInfo and builds the form-frame,
 * caption-button, edit-glyph and scroll-bar tables from them. SetSkin, SkinChanged and the
 * destructor all go through FinalizeInfo and then InitializeOrDefer. While a skin's content is
 * pending, its references are only reset, and CheckInfo later runs the lookups through
 * RunPendingLookups. InitializeInfo resets first and then looks items up in a fixed order, because
 * later steps read earlier fields such as FormContent and ScrollButton. A missing group or element
 * can be added as a placeholder marked LookupState 2, while found items are marked 1 unless they
 * already carry 2.
 */
#include "ui/skins/SkinInfo.h"

#include "platform/core/Exceptions.h"

namespace {
// Added to each form-frame image that InitializeFormInfo finds, and the normal state is removed at
// the same time.
const TdxSkinElementStates kActiveStates = MakeStates({esActive, esActiveDisabled});

// Finds owner's property by name as a T. A nil owner or an unknown name gives nil, and callers
// then fall back to their defaults. A property with that name but another type throws EInvalidCast
// rather than being read as a T.
template <class T> T* CheckedProperty(TdxSkinPersistent* owner, const AnsiString& name) {
    if (!owner) return nullptr;
    TdxSkinProperty* property = owner->GetPropertyByName(name);
    if (!property) return nullptr;
    auto* typed = dynamic_cast<T*>(property);
    if (!typed) throw EInvalidCast("Invalid class typecast");
    return typed;
}

// Nil elements are skipped, which is the case for every element field when there is no skin.
void SetElementColor(TdxSkinElement* element, TColor color) {
    // Only a real change: a change notifies the skin, whose listeners run the lookups again.
    if (element && element->Color() != color) element->SetColor(color);
}
} // namespace

// Part 0 of each orientation in ScrollBarParts is built without an element, so a call for it draws
// nothing and returns false.
bool TdxSkinScrollInfo::Draw(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state) {
    if (!Element) return false;
    Element->Render(dc, r, imageIndex, state);
    return true;
}

// ---------------------------------------------------------------------------------------------
TdxSkinInfo::TdxSkinInfo(TdxSkin* skin) {
    // SetSkin registers this object as the skin's listener before the lookups run. A lookup that
    // throws would otherwise leave the skin holding a listener whose construction never finished.
    try {
        SetSkin(skin);
    } catch (...) {
        // No destructor runs: leave the skin, still the caller's, without this listener.
        FreeScrollBarParts();
        if (Skin) Skin->RemoveListener(this);
        throw;
    }
}

// The skin is detached first and deleted afterwards. SetSkin(nullptr) frees the scroll-bar parts,
// removes the listener and resets every reference while the skin still exists, so after the delete
// no field points into it.
TdxSkinInfo::~TdxSkinInfo() {
    TdxSkin* skin = Skin;
    SetSkin(nullptr);
    delete skin;
}

// Passing the current skin does nothing, not even a new lookup. The previous skin is detached but
// not deleted. The new skin gets its listener before InitializeOrDefer, so changes made during its
// own lookups reach SkinChanged.
void TdxSkinInfo::SetSkin(TdxSkin* skin) {
    if (skin == Skin) return;
    if (Skin) {
        FinalizeInfo();
        Skin->RemoveListener(this);
    }
    Skin = skin;
    if (Skin) Skin->AddListener(this);
    InitializeOrDefer();
}

// Every change rebuilds everything. The parts are freed, and then the references are either looked
// up again or, while the content is pending, reset.
void TdxSkinInfo::SkinChanged(TdxSkin*) {
    FinalizeInfo();
    InitializeOrDefer();
}

void TdxSkinInfo::InitializeOrDefer() {
    // The flag is set only when there is a skin and it reports its content pending. CheckInfo
    // tests this flag.
    infoPending_ = Skin && Skin->ContentPending();
    // Without a skin every lookup gives nil or its default, which is what the reset leaves.
    if (infoPending_ || !Skin)
        ResetInfo();
    else
        InitializeInfo();
}

// The flag is cleared before the lookups, so a CheckInfo reached while they run does not start a
// second run. If they throw, the flag is set again and the next CheckInfo retries. Because
// InitializeInfo resets first, that retry starts from nil references.
void TdxSkinInfo::RunPendingLookups() {
    infoPending_ = false;
    try {
        InitializeInfo();
    } catch (...) {
        infoPending_ = true;
        throw;
    }
}

// Only the owned scroll-bar parts are freed here. The other references stay until ResetInfo or the
// next InitializeInfo overwrites them.
void TdxSkinInfo::FinalizeInfo() {
    FreeScrollBarParts();
}

// Each slot is deleted and set to nil, so a repeated call, such as the reset right after
// FinalizeInfo, finds nothing left to delete.
void TdxSkinInfo::FreeScrollBarParts() {
    for (auto& orientation : ScrollBarParts)
        for (TdxSkinScrollInfo*& part : orientation) {
            delete part;
            part = nullptr;
        }
}

// Each field list expands here with only its first argument, so every listed field becomes nil.
// The lines that follow cover fields outside the lists, giving nil, clDefault, 0, empty tables and
// a caption font delta of 1, the same defaults the header declares.
void TdxSkinInfo::ResetInfo() {
    FreeScrollBarParts();
#define VZ_RESET(field, ...) field = nullptr;
    VZ_SKIN_INFO_GROUPS(VZ_RESET)
    VZ_SKIN_INFO_BARS(VZ_RESET)
    VZ_SKIN_INFO_DOCKING(VZ_RESET)
    VZ_SKIN_INFO_BUTTONS(VZ_RESET)
    VZ_SKIN_INFO_GROUP_PANELS(VZ_RESET)
    VZ_SKIN_INFO_GRID_LINES(VZ_RESET)
    VZ_SKIN_INFO_NAVIGATION(VZ_RESET)
    VZ_SKIN_INFO_NAVIGATORS(VZ_RESET)
    VZ_SKIN_INFO_SCHEDULER(VZ_RESET)
    VZ_SKIN_INFO_HEADERS(VZ_RESET)
    VZ_SKIN_INFO_PAGE_CONTROL(VZ_RESET)
    VZ_SKIN_INFO_PROGRESS(VZ_RESET)
    VZ_SKIN_INFO_SCROLL_BARS(VZ_RESET)
    VZ_SKIN_INFO_RIBBON(VZ_RESET)
    VZ_SKIN_INFO_LAST(VZ_RESET)
    VZ_SKIN_INFO_FINAL_COLORS(VZ_RESET)
    VZ_SKIN_INFO_SKIN_COLORS(VZ_RESET)
#undef VZ_RESET
    FormContent = nullptr;
    FormTextColorInactive = FormTextShadowColor = ButtonDisabledText = ScreenTipItem = ScreenTipTitleItem =
        SchedulerAppointmentSeparatorColor = RibbonAppMenuExtraPaneColor = nullptr;
    SchedulerAppointmentBorderSize = NavPaneCaptionHeight = NavPaneCaptionFontSize = RibbonCaptionFontDelta =
        RibbonQATAboveBackgroundIndentBeforeCustomizeButton =
            RibbonQATInRibbonBackgroundIndentBeforeCustomizeButton = nullptr;
    RibbonQATAboveBackgroundDisplayCustomizeButtonOutsideQAT =
        RibbonQATInRibbonBackgroundDisplayCustomizeButtonOutsideQAT = nullptr;
    // clDefault matches the value GetColorValue returns for a missing colour.
    DockWindowCaptionInactiveCaptionTextColor = RibbonButtonDisabled = RibbonFormCaptionTextColorInactive =
        RibbonCaptionTextColorInactive = RibbonDocumentNameTextColor = RibbonTabTextColorSelected =
            RibbonStatusBarButtonTextColor = RibbonStatusBarButtonTextColorHot =
                RibbonStatusBarButtonTextColorDisabled = RibbonFormCaptionTextColor = RibbonTabTextColor =
                    RibbonButtonTextColor = clDefault;
    // 0 matches the default GetIntegerValue returns when a property is missing.
    DockingActiveTabHeaderDownGrow = DockingActiveTabHeaderHGrow = DockingActiveTabHeaderUpGrow =
        PageControlRowIndentFar = PageControlRowIndentNear = PageControlSelectedHeaderDownGrow =
            PageControlSelectedHeaderHGrow = PageControlSelectedHeaderUpGrow = PageControlHeaderDownGrow =
                RibbonFormAppButtonRightIndent = RibbonQATInRibbonBackgroundOffset = RibbonTabHeaderDownGrow =
                    0;
    for (TdxSkinElement*& glyph : EditButtonGlyphs)
        glyph = nullptr;
    for (int kind = 0; kind < 2; ++kind) {
        for (TdxSkinElement*& frame : FormFrames[kind])
            frame = nullptr;
        for (TdxSkinElement*& button : FormCaptionButtons[kind])
            button = nullptr;
        // Zero sizes: without a skin, InitializeFormInfo returns before measuring any frame.
        FormFrameSizes[kind] = TRect{0, 0, 0, 0};
    }
    // 1 is the floor that InitializeFormInfo applies with std::max, so a reset gives the same
    // value as a skin without a FontDelta.
    FormCaptionFontDelta = 1;
}

// ---------------------------------------------------------------------------------------------
TdxSkinControlGroup* TdxSkinInfo::GetGroup(const AnsiString& name) {
    // Without a skin there is nothing to add a placeholder to, so the result is nil. A missing
    // group is added to the skin as a placeholder. A found group is marked 1 unless it is a
    // placeholder from an earlier run, which keeps 2.
    if (!Skin) return nullptr;
    TdxSkinControlGroup* group = Skin->GetGroupByName(name);
    if (!group) return AddPlaceholderGroup(name);
    if (group->LookupState != 2) group->LookupState = 1;
    return group;
}

// A nil group gives nil even when addPlaceholder is set; GetGroup returns nil only without a skin.
// When addPlaceholder is false, a missing name gives nil and the skin is left unchanged.
TdxSkinElement* TdxSkinInfo::GetElement(TdxSkinControlGroup* group, const AnsiString& name,
                                        bool addPlaceholder) {
    if (!group) return nullptr;
    TdxSkinElement* element = group->GetElementByName(name);
    if (element) {
        // A placeholder stays marked as one when a later run finds it.
        if (element->LookupState != 2) element->LookupState = 1;
        return element;
    }
    return addPlaceholder ? AddPlaceholderElement(group, name) : nullptr;
}

// A found colour is marked 1. Unlike groups and elements, no placeholder is made, so a missing
// name stays nil.
TdxSkinColor* TdxSkinInfo::GetColor(TdxSkinPersistent* owner, const AnsiString& name) {
    TdxSkinColor* color = CheckedProperty<TdxSkinColor>(owner, name);
    if (color) color->LookupState = 1;
    return color;
}

// Works like GetColor, applied to integer properties.
TdxSkinIntegerProperty* TdxSkinInfo::GetIntegerProperty(TdxSkinPersistent* owner, const AnsiString& name) {
    TdxSkinIntegerProperty* property = CheckedProperty<TdxSkinIntegerProperty>(owner, name);
    if (property) property->LookupState = 1;
    return property;
}

// Works like GetColor, applied to boolean properties.
TdxSkinBooleanProperty* TdxSkinInfo::GetBooleanProperty(TdxSkinPersistent* owner, const AnsiString& name) {
    TdxSkinBooleanProperty* property = CheckedProperty<TdxSkinBooleanProperty>(owner, name);
    if (property) property->LookupState = 1;
    return property;
}

// The value is read without marking the property. For example, a nil DockWindowCaption or one
// without InactiveCaptionTextColor gives clDefault.
TColor TdxSkinInfo::GetColorValue(TdxSkinPersistent* owner, const AnsiString& name) {
    TdxSkinColor* color = CheckedProperty<TdxSkinColor>(owner, name);
    return color ? color->Value() : clDefault;
}

// The property is not marked. A nil owner or a missing name gives defaultValue, which is 0 unless
// the caller passes one.
int TdxSkinInfo::GetIntegerValue(TdxSkinPersistent* owner, const AnsiString& name, int defaultValue) {
    TdxSkinIntegerProperty* property = CheckedProperty<TdxSkinIntegerProperty>(owner, name);
    return property ? property->Value() : defaultValue;
}

// Dereferences Skin, which its only caller, GetGroup, has already checked.
TdxSkinControlGroup* TdxSkinInfo::AddPlaceholderGroup(const AnsiString& name) {
    TdxSkinControlGroup* group = Skin->AddGroup(name);
    group->LookupState = 2;
    return group;
}

// Adds the named element with a 32x32 picture of two red diagonals, drawn with a 2-pixel pen and
// stretched, so the missing element shows as a cross instead of nothing.
TdxSkinElement* TdxSkinInfo::AddPlaceholderElement(TdxSkinControlGroup* group, const AnsiString& name) {
    TdxSkinElement* element = group->AddElement(name);
    TBitmap cross(32, 32, pf32bit);
    TCanvas& canvas = cross.Canvas();
    canvas.Pen().SetColor(clRed);
    canvas.Pen().SetWidth(2);
    canvas.MoveTo(0, 0);
    canvas.LineTo(cross.Width(), cross.Height());
    canvas.MoveTo(0, cross.Height());
    canvas.LineTo(cross.Width(), 0);
    // GDI leaves the alpha bytes 0: make the picture opaque so that the cross shows.
    GdiFlush();
    // ORs 0xFF000000 into each 32-bit pixel, which sets only the top byte, the alpha of a pf32bit
    // pixel, and leaves the colour bytes as drawn.
    for (int y = 0; y < cross.Height(); ++y) {
        auto* row = static_cast<DWORD*>(cross.ScanLine(y));
        for (int x = 0; x < cross.Width(); ++x)
            row[x] |= 0xFF000000u;
    }
    // The image is set up between BeginUpdate and EndUpdate. EndUpdate also runs on the throwing
    // path, so the element is not left inside an update.
    element->BeginUpdate();
    try {
        element->Image().SetStates(StateBit(esNormal));
        element->Image().SetStretch(smStretch);
        element->Image().Texture().LoadFromBitmap(cross);
        element->Image().Changed();
    } catch (...) {
        element->EndUpdate();
        throw;
    }
    element->EndUpdate();
    element->LookupState = 2;
    return element;
}

// ---------------------------------------------------------------------------------------------
#define VZ_LOOKUP(field, group, name, placeholder) field = GetElement(group, name, placeholder);

void TdxSkinInfo::InitializeInfo() {
    // Nothing may point into content an earlier run saw: a failure below leaves nil references.
    ResetInfo();
// Groups are looked up first because every element step reads a group field.
#define VZ_GROUP(field, name) field = GetGroup(name);
    VZ_SKIN_INFO_GROUPS(VZ_GROUP)
#undef VZ_GROUP
    VZ_SKIN_INFO_BARS(VZ_LOOKUP)
    InitializeFormInfo();

    // InitializeFormInfo, just above, sets FormContent. The page-control and scroll-bar steps
    // below read its colour, so the form step must stay ahead of them.
    VZ_SKIN_INFO_DOCKING(VZ_LOOKUP)
    DockWindowCaptionInactiveCaptionTextColor = GetColorValue(DockWindowCaption, "InactiveCaptionTextColor");
    // These docking integers stay 0 when GroupDocking lacks the property.
    DockingActiveTabHeaderDownGrow = GetIntegerValue(GroupDocking, "ActiveTabHeaderDownGrow");
    DockingActiveTabHeaderHGrow = GetIntegerValue(GroupDocking, "ActiveTabHeaderHGrow");
    DockingActiveTabHeaderUpGrow = GetIntegerValue(GroupDocking, "ActiveTabHeaderUpGrow");

    VZ_SKIN_INFO_BUTTONS(VZ_LOOKUP)
    if (CommonButton) ButtonDisabledText = GetColor(CommonButton, "DisabledText");
    // Needs the buttons step above. Slots 0, 2 and 3 copy CloseButton and EditorButton, so slots 2
    // and 3 hold the same element. Slots 1 and 4 to 7 are Editors glyphs with placeholders.
    EditButtonGlyphs[0] = CloseButton;
    EditButtonGlyphs[1] = GetElement(GroupEditors, "ComboButtonGlyph", true);
    EditButtonGlyphs[2] = EditorButton;
    EditButtonGlyphs[3] = EditorButton;
    EditButtonGlyphs[4] = GetElement(GroupEditors, "SpinUpGlyph", true);
    EditButtonGlyphs[5] = GetElement(GroupEditors, "SpinDownGlyph", true);
    EditButtonGlyphs[6] = GetElement(GroupEditors, "SpinLeftGlyph", true);
    EditButtonGlyphs[7] = GetElement(GroupEditors, "SpinRightGlyph", true);

    VZ_SKIN_INFO_GROUP_PANELS(VZ_LOOKUP)
    VZ_SKIN_INFO_GRID_LINES(VZ_LOOKUP)
    // A group panel with a picture draws the picture alone.
    if (GridGroupPanel && !GridGroupPanel->Image().IsEmpty()) SetElementColor(GridGroupPanel, clNone);

    VZ_SKIN_INFO_NAVIGATION(VZ_LOOKUP)
    NavPaneCaptionHeight = GetIntegerProperty(NavPaneCaption, "Height");
    NavPaneCaptionFontSize = GetIntegerProperty(NavPaneCaption, "FontSize");
    VZ_SKIN_INFO_NAVIGATORS(VZ_LOOKUP)
    VZ_SKIN_INFO_SCHEDULER(VZ_LOOKUP)
    SchedulerAppointmentBorderSize = GetIntegerProperty(SchedulerAppointment, "BorderSize");
    SchedulerAppointmentSeparatorColor = GetColor(SchedulerAppointment, "SeparatorColor");
    VZ_SKIN_INFO_HEADERS(VZ_LOOKUP)

    VZ_SKIN_INFO_PAGE_CONTROL(VZ_LOOKUP)
    if (FormContent) {
        // Both tab buttons take the form content colour, whatever colour the skin stored for them.
        SetElementColor(TabButtonHorz, FormContent->Color());
        SetElementColor(TabButtonVert, FormContent->Color());
    }
    // These page-control integers are read from the group, not from an element, and stay 0 when
    // the group lacks them.
    PageControlRowIndentFar = GetIntegerValue(GroupPageControl, "RowIndentFar");
    PageControlRowIndentNear = GetIntegerValue(GroupPageControl, "RowIndentNear");
    PageControlSelectedHeaderDownGrow = GetIntegerValue(GroupPageControl, "SelectedHeaderDownGrow");
    PageControlSelectedHeaderHGrow = GetIntegerValue(GroupPageControl, "SelectedHeaderHGrow");
    PageControlSelectedHeaderUpGrow = GetIntegerValue(GroupPageControl, "SelectedHeaderUpGrow");
    PageControlHeaderDownGrow = GetIntegerValue(GroupPageControl, "HeaderDownGrow");

    VZ_SKIN_INFO_PROGRESS(VZ_LOOKUP)
    VZ_SKIN_INFO_SCROLL_BARS(VZ_LOOKUP)
    if (FormContent) SetElementColor(ScrollButton, FormContent->Color());
    // Reads ScrollButton and the thumb and content elements from the step above.
    InitializeScrollBarParts();

    // InitializeRibbonValues reads the ribbon elements looked up here, so it must follow this
    // step.
    VZ_SKIN_INFO_RIBBON(VZ_LOOKUP)
    InitializeRibbonValues();
    VZ_SKIN_INFO_LAST(VZ_LOOKUP)
    ScreenTipItem = GetColor(ScreenTipWindow, "ScreenTipItem");
    ScreenTipTitleItem = GetColor(ScreenTipWindow, "ScreenTipTitleItem");

#define VZ_COLOR(field, owner, name) field = GetColor(owner, name);
    // PageControlTextColor and its three siblings are read from PageControlTabHeader, which the
    // page-control step has already set.
    VZ_SKIN_INFO_FINAL_COLORS(VZ_COLOR)
#undef VZ_COLOR
    if (Skin) {
// Found colours are marked 1, like those from GetColor. Without a skin they keep the nil the reset
// gave them.
#define VZ_SKIN_COLOR(field, name)                                                                           \
    field = Skin->GetColorByName(name);                                                                      \
    if (field) field->LookupState = 1;
        VZ_SKIN_INFO_SKIN_COLORS(VZ_SKIN_COLOR)
#undef VZ_SKIN_COLOR
    }
}
#undef VZ_LOOKUP

// Looks up the form group's colours, caption buttons and frames for both kinds, small and normal.
// With a skin, it then rewrites the frame and button image states and frame margins, and stores
// each kind's frame thickness in FormFrameSizes.
void TdxSkinInfo::InitializeFormInfo() {
    // The two kinds differ only in the caption: SmallFormCaption for small and FormCaption for
    // normal.
    static const char* const frameNames[2][4] = {
        {"FormFrameLeft", "SmallFormCaption", "FormFrameRight", "FormFrameBottom"},
        {"FormFrameLeft", "FormCaption", "FormFrameRight", "FormFrameBottom"}};
    // Nil names are not looked up. A small form has only a close button, in slot 5, and slot 0 is
    // nil for both kinds.
    static const char* const buttonNames[2][6] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, "SmallFormButtonClose"},
        {nullptr, "FormButtonHelp", "FormButtonMinimize", "FormButtonMaximize", "FormButtonRestore",
         "FormButtonClose"}};
    // Cleared first because slots with nil names are never written below.
    for (auto& buttons : FormCaptionButtons)
        for (TdxSkinElement*& button : buttons)
            button = nullptr;
    FormTextColorInactive = GetColor(GroupForm, "TextColorInactive");
    FormTextShadowColor = GetColor(GroupForm, "TextShadowColor");
    StatusBar = GetElement(GroupBars, "StatusBar", true);
    for (int kind = 0; kind < 2; ++kind)
        for (int index = 0; index < 6; ++index)
            if (buttonNames[kind][index])
                FormCaptionButtons[kind][index] = GetElement(GroupForm, buttonNames[kind][index], true);
    FormContent = GetElement(GroupForm, "FormContent", true);
    for (int kind = 0; kind < 2; ++kind)
        for (int side = 0; side < 4; ++side)
            FormFrames[kind][side] = GetElement(GroupForm, frameNames[kind][side], true);
    // Without a skin, every lookup above gave nil, so there is nothing to normalise.
    // FormFrameSizes and FormCaptionFontDelta keep their reset values.
    if (!Skin) return;

    // Older packs keep their frames in other states: normalise them without telling anyone.
    Skin->BeginUpdate();
    try {
        for (int kind = 0; kind < 2; ++kind) {
            for (TdxSkinElement* button : FormCaptionButtons[kind]) {
                if (!button) continue;
                TdxSkinImage& image = button->Image();
                // Each caption button gains the active-disabled state, loses the active state and
                // is set to stretch.
                image.SetStates((image.States() | StateBit(esActiveDisabled)) & ~StateBit(esActive));
                image.SetStretch(smStretch);
            }
            TRect sizes{0, 0, 0, 0};
            for (int side = 0; side < 4; ++side) {
                TdxSkinElement* frame = FormFrames[kind][side];
                if (!frame) continue;
                TdxSkinImage& image = frame->Image();
                // Each frame gains both active states and loses the normal state.
                image.SetStates((image.States() | kActiveStates) & ~StateBit(esNormal));
                const TSize frameSize = image.FrameSize();
                TRect margins = image.Margins().Rect();
                // The left and right frames give their widths and the bottom frame gives its
                // height. The caption, side 1, adds nothing, so sizes.top stays 0. A side only 1
                // pixel thick gets its margin on its outer edge: for example, a left frame 1 wide
                // is stored as sizes.left = 1 with margins left 1, right 0.
                switch (side) {
                case 0:
                    sizes.left = frameSize.cx;
                    if (frameSize.cx == 1) margins.left = 1, margins.right = 0;
                    break;
                case 2:
                    sizes.right = frameSize.cx;
                    if (frameSize.cx == 1) margins.left = 0, margins.right = 1;
                    break;
                case 3:
                    sizes.bottom = frameSize.cy;
                    if (frameSize.cy == 1) margins.top = 0, margins.bottom = 1;
                    break;
                default:
                    break;
                }
                // Margins are written back for every frame, including the caption, whose rectangle
                // is unchanged.
                image.Margins().AssignRect(margins);
            }
            FormFrameSizes[kind] = sizes;
        }
        // Read from the normal caption element. A missing FontDelta gives 0, which is raised to 1;
        // a FontDelta of 3 gives 3; any value below 1 becomes 1.
        FormCaptionFontDelta = std::max(1, GetIntegerValue(FormFrames[1][1], "FontDelta", 0));
    } catch (...) {
        Skin->CancelUpdate();
        throw;
    }
    Skin->CancelUpdate();
}

// Reads ribbon properties and colours from the ribbon elements just looked up. Every read accepts
// a nil owner, so without a skin the properties end up nil and the colours clDefault.
void TdxSkinInfo::InitializeRibbonValues() {
    RibbonCaptionFontDelta = GetIntegerProperty(RibbonFormCaption, "FontDelta");
    RibbonQATAboveBackgroundDisplayCustomizeButtonOutsideQAT =
        GetBooleanProperty(RibbonQATAboveBackground, "DisplayCustomizeButtonOutsideQAT");
    RibbonQATAboveBackgroundIndentBeforeCustomizeButton =
        GetIntegerProperty(RibbonQATAboveBackground, "IndentBeforeCustomizeButton");
    RibbonQATInRibbonBackgroundDisplayCustomizeButtonOutsideQAT =
        GetBooleanProperty(RibbonQATInRibbonBackground, "DisplayCustomizeButtonOutsideQAT");
    RibbonQATInRibbonBackgroundIndentBeforeCustomizeButton =
        GetIntegerProperty(RibbonQATInRibbonBackground, "IndentBeforeCustomizeButton");
    // Without the ribbon group, these three integers keep the 0 the reset left.
    if (GroupRibbon) {
        RibbonFormAppButtonRightIndent = GetIntegerValue(RibbonFormAppButton, "RightIndent");
        RibbonQATInRibbonBackgroundOffset = GetIntegerValue(RibbonQATInRibbonBackground, "Offset");
        RibbonTabHeaderDownGrow = GetIntegerValue(GroupRibbon, "TabHeaderDownGrow");
    }
    RibbonAppMenuExtraPaneColor = GetColor(GroupRibbon, "AppMenuExtraPaneColor");
    RibbonButtonDisabled = GetColorValue(GroupRibbon, "ButtonDisabled");
    RibbonFormCaptionTextColorInactive = GetColorValue(RibbonFormCaption, "TextColorInactive");
    RibbonCaptionTextColorInactive = RibbonFormCaptionTextColorInactive;
    RibbonDocumentNameTextColor = GetColorValue(RibbonFormCaption, "DocumentNameTextColor");
    RibbonTabTextColorSelected = GetColorValue(RibbonTab, "TextColorSelected");
    RibbonStatusBarButtonTextColor = GetColorValue(RibbonStatusBarButton, "TextColor");
    RibbonStatusBarButtonTextColorHot = GetColorValue(RibbonStatusBarButton, "TextColorHot");
    RibbonStatusBarButtonTextColorDisabled = GetColorValue(RibbonStatusBarButton, "TextColorDisabled");
    // These are the elements' own text colours, not named properties. A nil element gives
    // clDefault.
    RibbonFormCaptionTextColor = RibbonFormCaption ? RibbonFormCaption->TextColor() : clDefault;
    RibbonTabTextColor = RibbonTab ? RibbonTab->TextColor() : clDefault;
    RibbonButtonTextColor = RibbonButton ? RibbonButton->TextColor() : clDefault;
}

void TdxSkinInfo::InitializeScrollBarParts() {
    // A nested run, started by a placeholder added above, may have made parts already.
    FreeScrollBarParts();
    // Without a skin no parts are made, so every slot keeps the nil that FreeScrollBarParts left.
    if (!Skin) return;
    TdxSkinElement* thumbs[2] = {ScrollThumbVert, ScrollThumbHorz};
    TdxSkinElement* contents[2] = {ScrollContentVert, ScrollContentHorz};
    // Orientation 0 is vertical and 1 is horizontal. Slots 1 and 2 are the arrow button with
    // indexes 2×orientation and 2×orientation+1, so vertical uses 0 and 1 and horizontal uses 2
    // and 3. Slot 3 is the thumb, and slots 4 and 5 both use the content element.
    for (int orientation = 0; orientation < 2; ++orientation) {
        TdxSkinScrollInfo** parts = ScrollBarParts[orientation];
        parts[0] = new TdxSkinScrollInfo(nullptr, 0);
        parts[1] = new TdxSkinScrollInfo(ScrollButton, orientation * 2);
        parts[2] = new TdxSkinScrollInfo(ScrollButton, orientation * 2 + 1);
        parts[3] = new TdxSkinScrollInfo(thumbs[orientation], 0);
        parts[4] = new TdxSkinScrollInfo(contents[orientation], 0);
        parts[5] = new TdxSkinScrollInfo(contents[orientation], 0);
    }
}
