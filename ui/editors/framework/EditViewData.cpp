/*
 * Turns an editor's properties, style and live state into the numbers a view info paints from:
 * container state, border extents, colours, button rectangles and states, content rectangle and
 * popup border. TcxCustomEdit::CreateViewData makes the view data through the class its properties
 * name and copies the editor's state into it; Initialize reads the properties; CalculateLayout
 * then runs in a fixed order: state, container fields, colours, buttons, content rect, popup
 * border. Later steps read fields set by earlier ones (ContainerState, FocusedOrHot, Style,
 * mouseShift_, mouseButton_, BoundsRect, the group marks), so the order matters. MeasureValue and
 * CalculateAutoSize reuse the layout on unbounded rectangles to find a preferred size.
 */
#include "ui/editors/framework/EditViewData.h"

#include <algorithm>
#include <cstdint>

#include "ui/core/GraphicsRoutines.h"
#include "ui/core/ThemeBinding.h"
#include "ui/core/ThemeManager.h"
#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditPaintUtils.h"

namespace {

// The right and bottom edge of the rectangle MeasureValue lays out on. CalculateLayout treats an
// inplace bounds.right equal to it as a measuring pass and does not stretch buttons then.
constexpr int MaxBound = INT_MAX;

// Indexed by TcxEditBorderStyle, all seven values in order. Used for a standalone editor whose
// style leaves the button style at btsDefault; for example ebsSingle gives btsHotFlat.
const TcxEditButtonStyle ButtonStyleByBorderStyle[] = {btsSimple, btsHotFlat,   bts3D,      btsFlat,
                                                       bts3D,     btsUltraFlat, btsOffice11};
// Indexed by the look-and-feel Kind() for inplace editors; it has four entries, so the kind must
// be below 4.
const TcxEditButtonStyle ButtonStyleByKind[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};
// The default popup border by border style, seven entries in TcxEditBorderStyle order: ebsNone and
// ebsFlat give epbsFlat, the rest epbsSingle.
const TcxEditPopupBorderStyle PopupBorderByBorderStyle[] = {epbsFlat,   epbsSingle, epbsSingle, epbsFlat,
                                                            epbsSingle, epbsSingle, epbsSingle};
// The default popup border by look-and-feel Kind(), four entries, as for ButtonStyleByKind.
const TcxEditPopupBorderStyle PopupBorderByKind[] = {epbsFlat, epbsFrame3D, epbsSingle, epbsSingle};
// Themed part state by button state (disabled, normal, pressed, hot).
const int ButtonPartStates[] = {4, 1, 3, 2};

// Shrinks each side by its own margin: {0,0,100,20} with {2,2,2,2} gives {2,2,98,18}. Nothing
// clamps, so margins wider than the rectangle give an inverted one.
TRect DeflatedBy(const TRect& rect, const TRect& margins) {
    return TRect{rect.left + margins.left, rect.top + margins.top, rect.right - margins.right,
                 rect.bottom - margins.bottom};
}

// True only when all four values are zero, unlike IsRectEmpty, which looks at width and height.
bool IsEmptyExtent(const TRect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// The content margins of a theme part measured on a 100 x 100 rectangle; false when the theme
// does not answer.
bool ThemeContentMargins(TdxThemedObjectType type, int part, int state, TRect& margins) {
    // Without a theme for the object type the caller falls back to its unthemed extents.
    HTHEME theme = OpenCachedTheme(type);
    if (!theme) return false;
    const RECT bounds{0, 0, 100, 100};
    RECT content{};
    if (FAILED(dxUxTheme::GetThemeBackgroundContentRect(theme, nullptr, part, state, &bounds, &content))) return false;
    // Each margin is the distance from an edge of the 100 x 100 bounds to the content rect:
    // content {3,3,97,97} gives {3,3,3,3}. The margins are taken as the same at any size.
    margins = TRect{content.left, content.top, 100 - content.right, 100 - content.bottom};
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The companions named by the properties, and the editor's side of the layout.

TcxCustomEditViewDataClass TcxCustomEditProperties::ViewDataClass() const {
    return TcxCustomEditViewData::Class();
}

TcxContainerStyleClass TcxCustomEditProperties::StyleClass() const {
    return TcxEditStyle::Class();
}

TcxContainerViewInfoClass TcxCustomEditProperties::ViewInfoClass() const {
    return TcxCustomEditViewInfo::Class();
}

std::unique_ptr<TcxCustomEditViewData> TcxCustomEditProperties::MakeViewData(TcxCustomEditStyle* style,
                                                                             bool isInplace, bool flag) {
    // The view data is made by the class factory, so a descendant's properties get their own
    // view-data class; the flag is set after construction.
    std::unique_ptr<TcxCustomEditViewData> data = ViewDataClass()(this, style, isInplace);
    data->ExternalFlag = flag;
    return data;
}

TcxCustomEditStyle* TcxCustomEdit::ActiveEditStyle() {
    return dynamic_cast<TcxCustomEditStyle*>(GetActiveStyle());
}

std::unique_ptr<TcxCustomEditViewData> TcxCustomEdit::CreateViewData() {
    // Only an inplace editor whose stored offsets are valid passes them on; otherwise the view
    // data keeps its own.
    std::unique_ptr<TcxCustomEditViewData> data = Properties()->MakeViewData(ActiveEditStyle(), IsInplace());
    if (IsInplace() && InnerEditOffsetsValid) data->InnerEditOffsets = InnerEditOffsets;
    data->Edit = this;
    // The handle is read only when one is already allocated, so making view data does not ask for
    // a window.
    data->WindowHandle = HandleAllocated() ? Handle() : nullptr;
    FillViewData(data.get());
    return data;
}

void TcxCustomEdit::FillViewData(TcxCustomEditViewData* viewData) {
    // The live editor state the state and layout steps read; an inplace view data without an
    // editor gets these fields set elsewhere.
    viewData->Enabled = Enabled();
    viewData->Focused = Focused();
    viewData->InnerEditControl = InnerControl();
    viewData->IsDesigning = IsDesigning();
}

// ---------------------------------------------------------------------------------------------
TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* properties, TcxCustomEditStyle* style,
                                             bool isInplace)
    : InplaceMode(isInplace), Properties(properties), Style(style) {}

TcxCustomEditViewData::~TcxCustomEditViewData() = default;

// ResetState clears the inplace extent before ReadProperties, and ReadProperties sets NativeLook
// before computing inner offsets, whose height correction depends on it.
void TcxCustomEditViewData::Initialize() {
    ResetState();
    MaxWidth = cxEditNotSet;
    MaxHeight = cxEditNotSet;
    ReadProperties();
}

void TcxCustomEditViewData::ResetState() {
    InplaceBorderExtent = TRect{};
    Enabled = true;
}

void TcxCustomEditViewData::ReadProperties() {
    // With no properties there are no buttons and no display format, and the alignments keep their
    // previous values.
    VisibleButtonCount = Properties ? Properties->Buttons()->GetVisibleCount() : 0;
    UsesDisplayFormat = Properties ? !Properties->CanUseProviderFormat(false) : false;
    if (Properties) {
        HorzAlignment = Properties->Alignment()->Horz();
        VertAlignment = Properties->Alignment()->Vert();
    }
    // Native drawing needs both the look-and-feel's native flag and an edit theme that opens;
    // either failing gives the classic border extents.
    NativeLook = Style && UsesNativeLook(Style->LookAndFeel());
    CalcInnerEditOffsets(InnerEditOffsets);
}

bool TcxCustomEditViewData::UsesNativeLook(const TcxLookAndFeel& lookAndFeel) {
    return lookAndFeel.NativeStyle() && OpenCachedTheme(totEdit) != nullptr;
}

TcxCustomEditStyle* TcxCustomEditViewData::BaseStyle() const {
    return Style ? Style->BaseStyle() : nullptr;
}

TcxCustomLookAndFeelPainterClass TcxCustomEditViewData::SkinPainter() const {
    return Style ? Style->LookAndFeel().SkinPainter() : nullptr;
}

bool TcxCustomEditViewData::IsFocusedForConversion() {
    // An editor answers for itself; view data drawn without an editor falls back to its Focused
    // field.
    return Edit ? Edit->IsFocusedForConversion() : Focused;
}

void TcxCustomEditViewData::GetDisplayTextOfValue(const Variant& value, AnsiString& text) {
    // The text is formatted first, so the handler sees and may replace the formatted text.
    FormatValueText(value, text);
    if (OnGetDisplayText) OnGetDisplayText(this, text);
}

// ---------------------------------------------------------------------------------------------
// States

uint8_t TcxCustomEditViewData::GetContainerState(TPoint p, bool isMouseEvent) {
    // Disabled outranks every other state, and a designing editor is always just Normal: never
    // focused or hot.
    if (!Enabled) return cxEditStateDisabled;
    if (IsDesigning) return cxEditStateNormal;
    uint8_t state = Focused ? cxEditStateFocused : cxEditStateNormal;
    TRect hotRect;
    if (Edit) {
        Edit->GetHotTrackRect(hotRect);
    } else {
        // Without an editor the hot area is the bounds grown by the inplace border: bounds
        // {10,10,110,30} with extent {1,1,1,1} give {9,9,111,31}.
        hotRect = TRect{BoundsRect.left - InplaceBorderExtent.left, BoundsRect.top - InplaceBorderExtent.top,
                        BoundsRect.right + InplaceBorderExtent.right,
                        BoundsRect.bottom + InplaceBorderExtent.bottom};
    }
    // The result is a bit set: focused and hot can both be present.
    if (!PtInRect(&hotRect, p)) return state;
    // During a mouse-button event the editor is hot only while it holds the capture.
    if (isMouseEvent && !mouseShift_.Empty()) {
        if (!Edit || !Edit->HandleAllocated() || GetCapture() != Edit->Handle()) return state;
    }
    return state | cxEditStateHot;
}

// Maps the state bits to theme state codes in a fixed priority: disabled, then read-only (which
// outranks focus and hot), then focused (its code depending on DWM composition), then hot, else
// the plain code.
int TcxCustomEditViewData::GetNativeState(uint8_t state) {
    if (state & cxEditStateDisabled) return 4;
    if (Properties && Properties->ReadOnly()) return 6;
    if (state & cxEditStateFocused) return IsDwmCompositionEnabled() ? 3 : 5;
    if (state & cxEditStateHot) return 2;
    return 1;
}

TcxEditBorderStyle TcxCustomEditViewData::EffectiveBorderStyle() {
    // Inplace editors have no border of their own; UltraFlat and Office11 are measured and drawn
    // as Single.
    if (InplaceMode || !Style) return ebsNone;
    const TcxEditBorderStyle style = Style->BorderStyle();
    return style == ebsUltraFlat || style == ebsOffice11 ? ebsSingle : style;
}

bool TcxCustomEditViewData::UsesThickBorder() {
    // With an editor, the thick width is used if any state style from Normal to Hot asks for it,
    // whichever state is current; without one only the current style counts.
    if (Edit) {
        for (int state = csNormal; state <= csHot; ++state)
            if (Edit->StateStyles().Style(static_cast<TcxContainerStyleState>(state))->BorderStyle() == cbsThick)
                return true;
        return false;
    }
    return Style && Style->BorderStyle() == ebsThick;
}

bool TcxCustomEditViewData::HasShadow() {
    return Style && Style->Shadow() && !NativeLook;
}

TRect TcxCustomEditViewData::GetContentOffsets() {
    // Standalone editors keep three pixels below the text instead of one.
    return InplaceMode ? TRect{1, 1, 1, 1} : TRect{1, 1, 1, 3};
}

void TcxCustomEditViewData::CalcInnerEditOffsets(TcxEditInnerEditOffsets& offsets) {
    // The rect is cleared, so CalculateLayout adds cxEditPaintInnerOffsets only when something
    // sets it afterwards.
    offsets.Rect = TRect{};
    offsets.ContentOffsets = GetContentOffsets();
    offsets.Flags = 2;
    // The horizontal correction tops the left and right offsets up to 3: for {1,1,1,3} it is 3 - 2
    // = 1.
    offsets.HorzCorrection = 3 - (offsets.ContentOffsets.left + offsets.ContentOffsets.right);
    offsets.HeightCorrection = NativeLook ? GetNativeInnerTextEditContentHeightCorrection(Properties, InplaceMode) : 0;
}

// For a standalone, non-native editor: {1+1+1, 1+3+0} = {3,4}.
TSize TcxCustomEditViewData::SumContentOffsets() {
    const TRect& c = InnerEditOffsets.ContentOffsets;
    return TSize{c.left + c.right + InnerEditOffsets.HorzCorrection,
                 c.top + c.bottom + InnerEditOffsets.HeightCorrection};
}

// ---------------------------------------------------------------------------------------------
// Border extents

namespace {
// A skin draws thick borders 2 wide and every other style 1 wide, ebsNone included; callers that
// must show no border check IsBorderShown first. Without a skin the width comes from the container
// through the shared enum order.
int BorderWidthOf(TcxEditBorderStyle style, bool skin) {
    if (skin) return style == ebsThick ? 2 : 1;
    return GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(style));
}
} // namespace

// Only the style's edges get the width: edges left and right with width 2 give {2,0,2,0}. Without
// a style all four edges count.
TRect TcxCustomEditViewData::ExtentOnEdges(int width) {
    const TcxBorders edges = Style ? Style->Edges() : cxBordersAll;
    return TRect{edges.Contains(bLeft) ? width : 0, edges.Contains(bTop) ? width : 0,
                 edges.Contains(bRight) ? width : 0, edges.Contains(bBottom) ? width : 0};
}

TRect TcxCustomEditViewData::GetStyleBorderExtent() {
    if (!Style || !Style->IsBorderShown()) return TRect{};
    // A thick border in any state outranks the effective style, so the extent does not change as
    // the state changes.
    const TcxEditBorderStyle style = UsesThickBorder() ? ebsThick : EffectiveBorderStyle();
    return ExtentOnEdges(BorderWidthOf(style, SkinPainter() != nullptr));
}

// Branches in priority order: the stored inplace extent, the skin, a transparent border (2 on each
// side), a hidden border or a native border over a base style of ebsNone (none), a native border
// (2), else the border width on the style's edges. The shadow is added last, on the right and
// bottom only.
TRect TcxCustomEditViewData::GetBorderExtent() {
    if (InplaceMode) return InplaceBorderExtent;
    if (!Style) return TRect{};
    TRect result;
    if (SkinPainter())
        result = GetStyleBorderExtent();
    else if (Style->TransparentBorder())
        result = TRect{2, 2, 2, 2};
    else if (!Style->IsBorderShown() || (NativeLook && BaseStyle()->BorderStyle() == ebsNone))
        result = TRect{};
    else if (NativeLook)
        result = TRect{2, 2, 2, 2};
    else
        result = ExtentOnEdges(BorderWidthOf(EffectiveBorderStyle(), false));
    if (HasShadow()) {
        result.right += cxShadowSize;
        result.bottom += cxShadowSize;
    }
    return result;
}

// The extent of the themed edit frame, read from the theme's content margins. A transparent border
// over a base style of ebsNone still takes 2 on each side.
TRect TcxCustomEditViewData::GetNativeBorderExtent() {
    if (InplaceMode) return InplaceBorderExtent;
    if (!NativeLook || !Style) return GetBorderExtent();
    const TcxEditBorderStyle base = BaseStyle()->BorderStyle();
    if (!Style->TransparentBorder() && base == ebsNone) return TRect{};
    if (base == ebsNone) return TRect{2, 2, 2, 2};
    TRect margins;
    if (ThemeContentMargins(totEdit, 1, 1, margins)) return margins;
    // The theme did not answer: the extents drawn without it.
    const bool native = NativeLook;
    // NativeLook is cleared only for this call, so GetBorderExtent takes its unthemed branch, and
    // is then restored.
    NativeLook = false;
    TRect result = GetBorderExtent();
    NativeLook = native;
    return result;
}

// Reads ContainerState and FocusedOrHot, so it must run after StateStep.
TColor TcxCustomEditViewData::ResolveBorderColor() {
    if (!Style) return clBtnShadow;
    const bool hot = (ContainerState & cxEditStateHot) != 0;
    const bool focused = (ContainerState & cxEditStateFocused) != 0;
    if (TcxCustomLookAndFeelPainterClass skin = SkinPainter())
        return skin->GetEditBorderColor(focused || (hot && Style->HotTrack()));
    const TcxEditBorderStyle style = Style->BorderStyle();
    if (style != ebsUltraFlat && style != ebsOffice11) return Style->BorderColor();
    // UltraFlat and Office11 borders light up when focused or hot, and also while designing an
    // enabled editor; every other style uses the style's border colour in all states.
    if (FocusedOrHot || (IsDesigning && Enabled)) return GetHotBorderColor(style == ebsOffice11);
    return clBtnShadow;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TcxCustomEditViewData::StateStep(TcxCustomEditViewInfo* viewInfo, TPoint p, bool isMouseEvent) {
    // Converts the state bits into the container's state set; the bits are not exclusive, so
    // several members can be included.
    ContainerState = GetContainerState(p, isMouseEvent);
    TcxContainerState state;
    if (ContainerState & cxEditStateNormal) state.Include(cstNormal);
    if (ContainerState & cxEditStateFocused) state.Include(cstFocused);
    if (ContainerState & cxEditStateDisabled) state.Include(cstDisabled);
    if (ContainerState & cxEditStateHot) state.Include(cstHot);
    viewInfo->StateSet = state;
    FocusedOrHot = (ContainerState & (cxEditStateFocused | cxEditStateHot)) != 0;
    if (Edit) {
        // From here on Style is the editor's style for the current state, so later steps and the
        // next layout read it.
        if (TcxCustomEditStyle* active = Edit->ActiveEditStyle()) Style = active;
    }
    // HotMode is 0 without hot tracking (designing, no style, hot tracking off or inplace),
    // otherwise 2 while focused or hot and 1 when not.
    if (IsDesigning || !Style || !Style->HotTrack() || InplaceMode)
        viewInfo->HotMode = 0;
    else
        viewInfo->HotMode = FocusedOrHot ? 2 : 1;
    // A native standalone editor draws its frame by the base style's border style, not the state
    // style's; FrameStyle relies on the two border enums sharing their order.
    viewInfo->EditBorderStyle =
        InplaceMode || !NativeLook ? EffectiveBorderStyle() : (Style ? BaseStyle()->BorderStyle() : ebsNone);
    viewInfo->FrameStyle = static_cast<TcxContainerBorderStyle>(viewInfo->EditBorderStyle);
}

void TcxCustomEditViewData::CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button,
                                            TShiftState shift, TcxCustomEditViewInfo* viewInfo, bool isMouseEvent) {
    if (!viewInfo) return;
    // Only the mouse-button and double-click bits are kept; GetContainerState and the button press
    // rules read them.
    mouseShift_ = shift & TShiftState{ssLeft, ssRight, ssMiddle, ssDouble};
    mouseButton_ = button;
    BoundsRect = bounds;

    // 1. State; a thinner border than before changes the hot area, so the state is asked again.
    const int previousWidth = BorderWidthOf(viewInfo->EditBorderStyle, false);
    StateStep(viewInfo, p, isMouseEvent);
    if (!InplaceMode && !NativeLook && BorderWidthOf(viewInfo->EditBorderStyle, false) < previousWidth)
        StateStep(viewInfo, p, isMouseEvent);

    // 2. The container part.
    const uint8_t mode = Properties ? Properties->ButtonLayoutMode() : 0;
    // An inplace editor stretches its buttons when the layout mode is nonzero and the bounds are
    // not the MaxBound measuring bounds; a standalone editor stretches them only in mode 1.
    FillButtons = InplaceMode ? bounds.right != MaxBound && mode != 0 : mode == 1;
    viewInfo->Editor = Edit;
    viewInfo->EditorProperties = Properties;
    viewInfo->OuterRect = bounds;
    viewInfo->SkinPainter = SkinPainter();
    viewInfo->EnabledFlag = Enabled;
    viewInfo->FocusedFlag = Focused;
    viewInfo->DesignMode = IsDesigning;
    viewInfo->InplaceMode = InplaceMode;
    viewInfo->PaintFlagSet = static_cast<uint8_t>(
        PaintFlags | (IsRectEmpty(&InnerEditOffsets.Rect) ? 0 : cxEditPaintInnerOffsets));
    viewInfo->FrameSides = Style ? Style->Edges() : cxBordersAll;
    // A direct-access style gives its own font; other styles resolve the font through their
    // parents and controller.
    if (Style) viewInfo->DrawFont = Style->DirectAccessMode() ? Style->Font() : Style->GetEffectiveFont();
    viewInfo->DropShadow = !InplaceMode && HasShadow();
    if (Edit) viewInfo->Transparent = Edit->Transparent();

    // 3. Rects and colours.
    viewInfo->UsesTheme = NativeLook;
    viewInfo->ThemeClassKind = static_cast<uint8_t>(totEdit);
    viewInfo->ThemeState = GetNativeState(ContainerState);
    // The theme part depends only on DWM composition, the theme state on ContainerState.
    viewInfo->ThemePart = IsDwmCompositionEnabled() ? 6 : 1;
    viewInfo->BorderWidths = GetBorderExtent();
    // The border extent includes the shadow, so the inner rect leaves room for it.
    viewInfo->InnerRect = DeflatedBy(bounds, viewInfo->BorderWidths);
    viewInfo->ShadowArea = viewInfo->InnerRect;
    viewInfo->HasInplaceBorderExtent = !IsEmptyExtent(InplaceBorderExtent);
    viewInfo->FrameWidth = BorderWidthOf(viewInfo->EditBorderStyle, viewInfo->SkinPainter != nullptr);
    // Inplace editors leave FrameColor as it was.
    if (!InplaceMode) viewInfo->FrameColor = ResolveBorderColor();
    // cxEditNotSet marks a colour the painter did not supply.
    TColor background = static_cast<TColor>(cxEditNotSet);
    TColor text = static_cast<TColor>(cxEditNotSet);
    viewInfo->GetPainterEditorColors(background, text);
    if (text == static_cast<TColor>(cxEditNotSet)) text = Style ? Style->GetTextColor() : clWindowText;
    // A parent-coloured editor takes the style's colour even over a painter colour.
    if (Edit && Edit->ParentColor() && Style) {
        background = Style->GetColor();
    } else if (background == static_cast<TColor>(cxEditNotSet)) {
        background = Style ? Style->GetColor() : clWindow;
        // An enabled native editor whose style assigns no colour takes the theme's fill colour; if
        // the theme call fails the style colour stays.
        if (Enabled && NativeLook && Style && !Style->IsStyleValueAssigned(svColor)) {
            HTHEME theme = OpenCachedTheme(totEdit);
            COLORREF fill = 0;
            if (theme && SUCCEEDED(dxUxTheme::GetThemeColor(theme, IsDwmCompositionEnabled() ? 3 : 1,
                                                           viewInfo->ThemeState, cxThemeFillColorProperty, &fill)))
                background = static_cast<TColor>(fill);
        }
    }
    viewInfo->FillColor = background;
    viewInfo->ContentTextColor = text;

    // 4. Buttons.
    CalculateButtonStates(canvas, viewInfo, p, shift, isMouseEvent);

    // 5. Client rect and inner edit rect.
    viewInfo->ContentRect = DeflatedBy(bounds, CalcEditSize(canvas, viewInfo));
    viewInfo->ContentArea = InnerEditControl ? InnerEditControl->BoundsRect() : viewInfo->ContentRect;

    // 6. Popup border style.
    TcxEditPopupBorderStyle popup = Style ? Style->PopupBorderStyle() : epbsDefault;
    if (popup == epbsDefault && Edit && Style) {
        if (InplaceMode)
            popup = PopupBorderByKind[Style->LookAndFeel().Kind()];
        else if (Style->BorderStyle() != ebsNone || viewInfo->ButtonInfos.empty())
            popup = PopupBorderByBorderStyle[Style->BorderStyle()];
        else
            popup = PopupBorderByKind[ButtonStyleToLookAndFeelKind(viewInfo->Button(0)->Data.Style)];
    }
    viewInfo->PopupBorderStyle = popup;
}

// An assigned button style wins; btsDefault maps by look-and-feel kind inplace or by border style
// standalone, for example ebsFlat gives btsFlat.
TcxEditButtonStyle TcxCustomEditViewData::ResolveButtonStyle() {
    if (!Style) return bts3D;
    const TcxEditButtonStyle style = Style->ButtonStyle();
    if (style != btsDefault) return style;
    if (InplaceMode) return ButtonStyleByKind[Style->LookAndFeel().Kind()];
    return ButtonStyleByBorderStyle[Style->BorderStyle()];
}

bool TcxCustomEditViewData::IsNativeButton(bool loneDropDown) {
    if (!Style || !Style->LookAndFeel().NativeStyle()) return false;
    // A lone drop-down button is themed as a combo box; other buttons as push buttons.
    return OpenCachedTheme(loneDropDown ? totComboBox : totButton) != nullptr;
}

int TcxCustomEditViewData::GetEditButtonWidth(TcxCanvas& canvas, TcxEditButton* button, bool loneDropDown) {
    return GetButtonWidth(canvas, button->Kind(), button->Width(), button->HasGlyph() ? button->Glyph() : nullptr,
                          button->ShownCaption(), loneDropDown);
}

int TcxCustomEditViewData::GetButtonWidth(TcxCanvas& canvas, TcxEditButtonKind kind, int width, TBitmap* glyph,
                                          const AnsiString& caption, bool loneDropDown) {
    // Four pixels of margin, or the theme's left and right content margins for a native button.
    int margins = 4;
    if (IsNativeButton(loneDropDown)) {
        TRect m;
        if (ThemeContentMargins(loneDropDown ? totComboBox : totButton, 1, 1, m)) margins = m.left + m.right;
    }
    // An explicit width never goes below the margins: width 2 with margins 4 gives 4. Width 0
    // means automatic.
    if (width >= 1) return std::max(width, margins);
    const int scrollHeight = GetSystemMetric(SM_CYHSCROLL);
    // A glyph button is its glyph plus the margins; a text button is its caption plus margins plus
    // 3, but at least the horizontal scroll bar's height, which is also the width of every other
    // automatic button.
    if (kind == bkGlyph && IsNonEmptyBitmap(glyph)) return glyph->Width() + margins;
    if (kind == bkText) return std::max(scrollHeight, margins + canvas.MeasureTextWidth(caption) + 3);
    return scrollHeight;
}

void TcxCustomEditViewData::FillButtonViewInfo(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, int index,
                                               TcxEditButton* button, int collectionIndex) {
    (void)canvas;
    TcxEditButtonViewInfo* info = viewInfo->Button(index);
    // Nothing stays of the button this view info showed before (its state was read already).
    info->Data = TcxEditButtonViewInfoData{};
    TcxEditButtonViewInfoData& data = info->Data;
    data.Kind = button->Kind();
    if (data.Kind == bkText) {
        data.Caption = button->Caption();
        data.TextColor = button->CaptionColor();
        data.VisibleCaption = button->ShownCaption();
    }
    data.ContentAlignment = button->ContentAlignment();
    data.Default = button->Default();
    info->Glyph = button->HasGlyph() ? button->Glyph() : nullptr;
    data.Gradient = Style && Style->GradientButtons();
    data.Inplace = InplaceMode;
    data.LeftAlignment = button->LeftAlignment();
    data.Stretchable = button->Stretchable();
    data.Width = button->Width();
    // Only a zero width is offered to the handler, which gets the button's collection index, not
    // its view-info index.
    if (data.Width == 0 && OnGetDefaultButtonWidth) OnGetDefaultButtonWidth(this, collectionIndex, data.Width);
    const TcxEditButtonTransparency transparency = Style ? Style->ButtonTransparency() : ebtNone;
    // ebtInactive buttons are transparent only while the editor is neither focused nor hot.
    data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !FocusedOrHot);
    // Counts visible buttons, so a hidden button beside a drop-down does not stop it from being
    // lone; NativeStyle is computed after this because it depends on it.
    data.LoneDropDown = VisibleButtonCount == 1 && data.Kind == bkDown;
    data.CollectionIndex = collectionIndex;
    data.Style = ResolveButtonStyle();
    data.NativeStyle = IsNativeButton(data.LoneDropDown);
}

void TcxCustomEditViewData::PlaceButton(TcxCustomEditViewInfo* viewInfo, int index, TRect& rest, int width) {
    TcxEditButtonViewInfo* info = viewInfo->Button(index);
    // With no room left, the button gets empty rectangles and the rest is unchanged.
    if (rest.right <= rest.left || rest.bottom <= rest.top) {
        info->Bounds = TRect{};
        info->Data.VisibleBounds = TRect{};
        return;
    }
    // Bounds keep the full width while VisibleBounds are clipped to the room left: rest
    // {0,0,20,20} and a right button 30 wide give Bounds {-10,0,20,20}, VisibleBounds {0,0,20,20},
    // and rest.right becomes 0.
    const int shown = std::min(width, static_cast<int>(rest.right - rest.left));
    if (info->Data.LeftAlignment) {
        info->Bounds = TRect{rest.left, rest.top, rest.left + width, rest.bottom};
        info->Data.VisibleBounds = TRect{rest.left, rest.top, rest.left + shown, rest.bottom};
        rest.left += shown;
        // Buttons are placed from the last index down, so LeftGroupFirst is the leftmost left
        // button and LeftGroupLast the innermost one.
        if (LeftGroupFirst < 0) LeftGroupFirst = index;
        LeftGroupLast = index;
    } else {
        info->Bounds = TRect{rest.right - width, rest.top, rest.right, rest.bottom};
        info->Data.VisibleBounds = TRect{rest.right - shown, rest.top, rest.right, rest.bottom};
        rest.right -= shown;
        // The first right button placed is the rightmost, kept in RightGroupLast; RightGroupFirst
        // ends as the innermost one.
        if (RightGroupLast < 0) RightGroupLast = index;
        RightGroupFirst = index;
    }
}

void TcxCustomEditViewData::CalculateButtonStates(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, TPoint p,
                                                  TShiftState shift, bool isMouseEvent) {
    (void)shift; // CalculateLayout kept its mouse-button bits
    // What the previous layout showed, for the press rules.
    std::vector<TcxEditButtonState> oldStates;
    // Saved before the view infos are resized and refilled, since FillButtonViewInfo clears each
    // button's data.
    for (const auto& info : viewInfo->ButtonInfos) oldStates.push_back(info->Data.State);
    const int oldPressed = viewInfo->PressedIndex;

    LeftGroupFirst = LeftGroupLast = RightGroupFirst = RightGroupLast = -1;
    viewInfo->PressedIndex = -1;
    viewInfo->HotIndex = -1;
    viewInfo->PressIsReal = false;
    const TcxEditButtonTransparency transparency = Style ? Style->ButtonTransparency() : ebtNone;
    const bool focused = (ContainerState & cxEditStateFocused) != 0;
    // No buttons are shown when there are none, without properties, or when the transparency hides
    // them: ebtHideInactive while unfocused, ebtHideUnselected while neither focused nor hot.
    if (VisibleButtonCount == 0 || !Properties || (!focused && transparency == ebtHideInactive) ||
        (!FocusedOrHot && transparency == ebtHideUnselected)) {
        viewInfo->SetButtonCount(0);
        return;
    }
    viewInfo->SetButtonCount(VisibleButtonCount);
    // A measuring pass passes button -1, so no earlier press carries over into it.
    const int previousPressed = mouseButton_ >= 0 ? oldPressed : -1;

    // Placement, from the last collection index to the first.
    TcxEditButtons* buttons = Properties->Buttons();
    if (viewInfo->DrawFont) canvas.AssignFont(*viewInfo->DrawFont);
    int index = VisibleButtonCount;
    std::vector<TcxEditButton*> shown(static_cast<size_t>(VisibleButtonCount), nullptr);
    // Walks the collection from its end and fills view-info indices downward, so view-info order
    // matches the order of the visible buttons in the collection.
    for (int i = buttons->Count() - 1; i >= 0 && index > 0; --i) {
        TcxEditButton* button = buttons->GetItem(i);
        if (!button->Visible()) continue;
        --index;
        shown[static_cast<size_t>(index)] = button;
        FillButtonViewInfo(canvas, viewInfo, index, button, i);
    }
    TRect rest = BoundsRect;
    TcxEditButtonViewInfo* first = viewInfo->Button(0);
    // A standalone native lone drop-down under DWM composition is placed on the full bounds; every
    // other button inside the native border.
    const bool fullBounds = !InplaceMode && first->Data.LoneDropDown && first->Data.NativeStyle &&
                            IsDwmCompositionEnabled();
    if (!fullBounds) rest = DeflatedBy(BoundsRect, GetNativeBorderExtent());
    int totalWidth = 0;
    // Placing from the last index puts the highest-indexed button at the outer edge of each side.
    for (int i = VisibleButtonCount - 1; i >= 0; --i) {
        TcxEditButtonViewInfo* info = viewInfo->Button(i);
        const int width = GetButtonWidth(canvas, info->Data.Kind, info->Data.Width, info->Glyph,
                                         info->Data.VisibleCaption, info->Data.LoneDropDown);
        PlaceButton(viewInfo, i, rest, width);
        totalWidth += info->Data.VisibleBounds.right - info->Data.VisibleBounds.left;
    }
    // The room left between the two groups is what FillButtons may share out.
    DistributeButtonWidths(viewInfo, totalWidth, std::max(0, static_cast<int>(rest.right - rest.left)));

    // States.
    const bool leftOnly = (mouseShift_ - TShiftState{ssDouble}) == TShiftState{ssLeft};
    const bool anyDown = !(mouseShift_ - TShiftState{ssDouble}).Empty();
    const bool leftDown = mouseShift_.Contains(ssLeft);
    for (int i = 0; i < VisibleButtonCount; ++i) {
        TcxEditButtonViewInfo* info = viewInfo->Button(i);
        const TcxEditButtonState old = i < static_cast<int>(oldStates.size()) ? oldStates[static_cast<size_t>(i)]
                                                                              : ebsNormal;
        TcxEditButtonState state = ebsNormal;
        const TRect& visible = info->Data.VisibleBounds;
        if (!Enabled || !shown[static_cast<size_t>(i)]->Enabled()) {
            state = ebsDisabled;
        } else if (ShowsButtonPressed(i) || (!IsDesigning && PtInRect(&visible, p))) {
            const bool held = ShowsButtonPressed(i);
            // A press needs the left button alone on a mouse event over a button that tracks the
            // mouse, or a button pressed in the previous layout; a press kept from the previous
            // layout outside a mouse event does not count as real.
            const bool byClick = leftOnly && ((isMouseEvent && CanButtonTrackMouse(i)) || i == previousPressed);
            const bool stillDown = old == ebsPressed && leftDown;
            const bool captured = !isMouseEvent && leftDown && old == ebsNormal && Edit &&
                                  Edit->CapturedButtonIndex == i && CanButtonTrackMouse(i);
            if (held || byClick || stillDown || captured) {
                state = ebsPressed;
                viewInfo->PressedIndex = i;
                if (held || stillDown || captured || (isMouseEvent && leftOnly)) viewInfo->PressIsReal = true;
            } else if (anyDown) {
                state = ebsNormal;
            } else {
                state = ebsSelected;
                viewInfo->HotIndex = i;
            }
        }
        // The handler may override the computed state before it is stored.
        if (viewInfo->OnGetButtonStateHandler) viewInfo->OnGetButtonStateHandler(info, state);
        info->Data.State = state;
        // Runs after the state is stored, since the theme state is read from it.
        CalcNativeButtonPart(info);
    }
    SetGroupMarks(viewInfo);
}

void TcxCustomEditViewData::CalcNativeButtonPart(TcxEditButtonViewInfo* button) {
    TcxEditButtonViewInfoData& data = button->Data;
    data.NativePart = 0;
    data.PartiallyTransparent = false;
    if (!data.NativeStyle) return;
    const bool comboBox = data.LoneDropDown && !InplaceMode && IsDwmCompositionEnabled();
    HTHEME theme = OpenCachedTheme(comboBox ? totComboBox : totButton);
    if (!theme) return;
    // Combo-box parts differ for left- and right-aligned lone drop-downs; every other native
    // button uses part 1.
    data.NativePart = comboBox ? (data.LeftAlignment ? 7 : 6) : 1;
    data.NativeState = ButtonPartStates[data.State];
    data.PartiallyTransparent = dxUxTheme::IsThemeBackgroundPartiallyTransparent(theme, data.NativePart,
                                                                                 data.NativeState) != FALSE;
}

void TcxCustomEditViewData::SetGroupMarks(TcxCustomEditViewInfo* viewInfo) {
    // Marks are cleared first because view infos are reused between layouts.
    for (auto& info : viewInfo->ButtonInfos) info->Data.FirstInGroup = info->Data.LastInGroup = false;
    auto mark = [&](int index, bool first) {
        if (index < 0) return;
        (first ? viewInfo->Button(index)->Data.FirstInGroup : viewInfo->Button(index)->Data.LastInGroup) = true;
    };
    const bool hasLeft = LeftGroupFirst >= 0;
    const bool hasRight = RightGroupLast >= 0;
    mark(LeftGroupFirst, true);
    mark(RightGroupLast, false);
    // While buttons are stretched and both sides have buttons, the inner ends stay unmarked, so
    // the two sides are marked as one group: one left and one right button give only the left
    // FirstInGroup and the right LastInGroup.
    if (!(FillButtons && hasRight)) mark(LeftGroupLast, false);
    if (!(FillButtons && hasLeft)) mark(RightGroupFirst, true);
}

void TcxCustomEditViewData::DistributeButtonWidths(TcxCustomEditViewInfo* viewInfo, int totalWidth,
                                                   int extraWidth) {
    // Only stretched layouts with room left and at least one button share out width.
    if (!FillButtons || extraWidth <= 0 || viewInfo->ButtonInfos.empty()) return;
    const int count = viewInfo->ButtonCount();
    auto widthOf = [&](int i) { return viewInfo->Button(i)->Bounds.right - viewInfo->Button(i)->Bounds.left; };
    std::vector<bool> candidate(static_cast<size_t>(count), false);
    int64_t sum = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (viewInfo->Button(i)->Data.Stretchable && !IsButtonWidthFixed(i)) {
            candidate[static_cast<size_t>(i)] = true;
            sum += widthOf(i);
            any = true;
        }
    }
    // When no button is stretchable and free, every button shares, in proportion to its visible
    // width.
    if (!any) {
        std::fill(candidate.begin(), candidate.end(), true);
        sum = totalWidth;
    }
    if (sum <= 0) return;
    int lastCandidate = -1;
    // Finds the lowest candidate index; the loop below runs downward, so that button comes last
    // and takes the rounding remainder.
    for (int i = 0; i < count; ++i)
        if (candidate[static_cast<size_t>(i)]) {
            lastCandidate = i;
            break;
        }
    // The product of an extra width near MaxInt (a standalone editor measured on MaxInt bounds)
    // and a button width does not fit 32 bits.
    int64_t remaining = extraWidth;
    // Extra 10 over widths 30 (index 1) and 20 (index 0), sum 50: index 1 gets 10 * 30 / 50 = 6
    // and index 0 the remaining 4, so exactly the extra width is used.
    for (int i = count - 1; i >= 0; --i) {
        if (!candidate[static_cast<size_t>(i)]) continue;
        const int64_t share =
            i == lastCandidate ? remaining : static_cast<int64_t>(extraWidth) * widthOf(i) / sum;
        remaining -= share;
        WidenButton(viewInfo, i, static_cast<int>(share));
    }
}

// Grows a button towards the middle and moves the buttons of its side that lie inward of it by the
// same amount: left button {0,20} widened by 5 becomes {0,25} and a left button at {20,40} moves
// to {25,45}.
void TcxCustomEditViewData::WidenButton(TcxCustomEditViewInfo* viewInfo, int index, int delta) {
    if (delta == 0) return;
    TcxEditButtonViewInfo* widened = viewInfo->Button(index);
    const bool left = widened->Data.LeftAlignment;
    const TRect before = widened->Bounds;
    auto shift = [](TcxEditButtonViewInfo* b, int dx) {
        OffsetRect(&b->Bounds, dx, 0);
        OffsetRect(&b->Data.VisibleBounds, dx, 0);
    };
    for (auto& info : viewInfo->ButtonInfos) {
        if (info.get() == widened || info->Data.LeftAlignment != left) continue;
        if (left && info->Bounds.left >= before.right) shift(info.get(), delta);
        if (!left && info->Bounds.right <= before.left) shift(info.get(), -delta);
    }
    if (left) {
        widened->Bounds.right += delta;
        widened->Data.VisibleBounds.right += delta;
    } else {
        widened->Bounds.left -= delta;
        widened->Data.VisibleBounds.left -= delta;
    }
}

TRect TcxCustomEditViewData::CalcEditSize(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo) {
    (void)canvas;
    // With a button layout mode and buttons, the left and right margins come from the native
    // border extent, the top and bottom from the full border extent.
    TRect margins = GetBorderExtent();
    if (Properties && Properties->ButtonLayoutMode() != 0 && viewInfo->ButtonCount() > 0) {
        const TRect native = GetNativeBorderExtent();
        margins.left = native.left;
        margins.right = native.right;
    }
    if (HScrollBar && HScrollBar->Visible()) margins.bottom += HScrollBar->Height();
    if (VScrollBar && VScrollBar->Visible()) margins.right += VScrollBar->Width();
    const TRect& bounds = viewInfo->OuterRect;
    // Each visible button pushes its side's margin out to cover it: bounds {0,0,100,20} with a
    // right button visible on {80,98} make the right margin max(2, 100 - 80) = 20.
    for (const auto& info : viewInfo->ButtonInfos) {
        const TRect& visible = info->Data.VisibleBounds;
        if (visible.right <= visible.left) continue;
        if (info->Data.LeftAlignment)
            margins.left = std::max(margins.left, visible.right - bounds.left);
        else
            margins.right = std::max(margins.right, bounds.right - visible.left);
    }
    return margins;
}

// ---------------------------------------------------------------------------------------------
// Measuring

TSize TcxCustomEditViewData::MeasureValue(TcxCanvas& canvas, bool isInplace, const Variant& value,
                                          TcxCustomEditViewInfo* viewInfo) {
    (void)isInplace, (void)value;
    // A temporary view info, when needed, lives only for this call; if the properties' class is
    // not an edit view info the size is {0,0}.
    std::unique_ptr<TcxContainerViewInfo> temporary;
    if (!viewInfo) {
        temporary = Properties ? Properties->ViewInfoClass()() : TcxCustomEditViewInfo::Class()();
        viewInfo = dynamic_cast<TcxCustomEditViewInfo*>(temporary.get());
        if (!viewInfo) return TSize{0, 0};
        // The unbounded layout uses point {-1,-1}, button -1 and no shift, so no button is hot or
        // pressed.
        CalculateLayout(canvas, TRect{0, 0, MaxBound, MaxBound}, TPoint{-1, -1}, -1, TShiftState{}, viewInfo, false);
    }
    TSize minSize, extraSize;
    CalcEditorContentSize(canvas, viewInfo, minSize, extraSize);
    return TSize{minSize.cx + extraSize.cx, minSize.cy + extraSize.cy};
}

void TcxCustomEditViewData::CalcEditorContentSize(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo,
                                                  TSize& minSize, TSize& extraSize) {
    const TRect& bounds = viewInfo->OuterRect;
    const TRect& client = viewInfo->ContentRect;
    // The minimum size is everything the content rect does not cover: borders, visible buttons and
    // scroll bars.
    minSize = TSize{(bounds.right - bounds.left) - (client.right - client.left),
                    (bounds.bottom - bounds.top) - (client.bottom - client.top)};
    extraSize = TSize{0, 0};
    int tallest = 0;
    for (const auto& info : viewInfo->ButtonInfos) {
        // The tallest glyph, and for inplace editors the tallest text caption in the style's font,
        // decide whether buttons need more height.
        if (info->Data.Kind == bkGlyph && IsNonEmptyBitmap(info->Glyph))
            tallest = std::max(tallest, info->Glyph->Height());
        if (InplaceMode && info->Data.Kind == bkText && Style) {
            canvas.AssignFont(*Style->GetEffectiveFont());
            tallest = std::max(tallest, canvas.MeasureTextHeight(info->Data.VisibleCaption));
        }
    }
    if (tallest <= 0) return;
    int height = tallest;
    // Skinned buttons get no native border around them.
    if (!SkinPainter()) {
        const TRect native = GetNativeBorderExtent();
        height += native.top + native.bottom;
    }
    const TcxEditButtonStyle style = viewInfo->ButtonInfos.empty() ? btsDefault : viewInfo->Button(0)->Data.Style;
    const bool native = !viewInfo->ButtonInfos.empty() && viewInfo->Button(0)->Data.NativeStyle;
    height += GetEditButtonsContentVerticalOffset(canvas, style, native);
    // Only the part the buttons need beyond the minimum height is extra: a 16-pixel glyph, borders
    // 2 and 2 and an offset of 0 give 20, and with a minimum height of 4 the extra is 16.
    extraSize.cy = std::max(0, static_cast<int>(height - minSize.cy));
}

TSize TcxCustomEditViewData::GetTextContentSize(TcxCanvas& canvas, const Variant& value, int width) {
    // In a button layout mode the text adds no width, and its height is the content offsets plus
    // the height of a fixed sample in the style's font, whatever the value.
    if (Properties && Properties->ButtonLayoutMode() != 0) {
        if (Style) canvas.AssignFont(*Style->GetEffectiveFont());
        return TSize{0, SumContentOffsets().cy + canvas.MeasureTextHeight("Zg")};
    }
    return MeasureContent(canvas, value, width);
}

TSize TcxCustomEditViewData::CalculateAutoSize(TcxCanvas& canvas, const Variant& value,
                                               const TcxEditSizeLimits& limits) {
    // The frame, button and border size measured on unbounded bounds.
    const TSize size = MeasureValue(canvas, InplaceMode, value, nullptr);
    int room = -1;
    bool overflow = false;
    // A negative limit means no width limit, and -1 is passed on. Limit 100 with frame width 30
    // leaves 70 for the text; limit 20 leaves 0 and the width becomes the limit itself.
    if (limits.Width >= 0) {
        room = limits.Width - size.cx;
        if (room < 0) {
            room = 0;
            overflow = true;
        }
    }
    const TSize content = GetTextContentSize(canvas, value, room);
    TSize result{overflow ? limits.Width : size.cx + content.cx, size.cy + content.cy};
    // A standalone editor stays within its own size limits.
    if (Edit && !InplaceMode) {
        int width = result.cx, height = result.cy;
        Edit->Constraints().Apply(width, height);
        result = TSize{width, height};
    }
    return result;
}
