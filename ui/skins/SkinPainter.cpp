/*
 * Answers the Office 11 painter's questions about colours, sizes and drawing with the elements and
 * colours of a loaded skin. Each method first fetches the skin info through GetSkinInfo, keyed by
 * this painter object in the style painter registry. It falls back to the inherited
 * TcxOffice11LookAndFeelPainter method whenever there is no info or the element or colour it needs
 * is null. Drawing goes through an element's Render on the canvas's device context, with an image
 * index and an element state mapped from the button state. TClipSaver undoes temporary clip
 * changes, and DrawClearText draws captions and cell text with a clear brush.
 */
#include "ui/skins/SkinPainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/DateTime.h"
#include "ui/core/PainterRegistry.h"

// Only hot, pressed and disabled have their own element state; every other button state, normal
// included, maps to esNormal. All state-aware Draw calls below pass their state through here.
TdxSkinElementState ButtonStateToSkinState(TcxButtonPaintState state) {
    switch (state) {
    case bpsHot:
        return esHot;
    case bpsPressed:
        return esPressed;
    case bpsDisabled:
        return esDisabled;
    default:
        return esNormal;
    }
}

namespace {
// The colour's value, or clDefault when there is no such colour.
TColor ColorOf(const TdxSkinColor* color) {
    return color ? color->Value() : clDefault;
}
} // namespace

// A function-local static is built on the first call, so every caller gets the same address. That
// identity matters because GetSkinInfo looks up the registry's data by this pointer.
const TdxSkinLookAndFeelPainter* TdxSkinLookAndFeelPainter::Painter() {
    static const TdxSkinLookAndFeelPainter painter;
    return &painter;
}

// Gives null when there is no registry or the registry holds no data for this painter. The
// dynamic_cast also gives null when the data is of another type. Whatever survives is passed
// through CheckedSkinInfo, and a null result sends every caller to its inherited fallback.
TdxSkinLookAndFeelPainterInfo* TdxSkinLookAndFeelPainter::GetSkinInfo() const {
    TcxExtendedStylePainters* registry = GetStylePainterRegistry();
    TObject* data = nullptr;
    if (!registry || !registry->FindDataOfPainter(this, data)) return nullptr;
    return CheckedSkinInfo(dynamic_cast<TdxSkinLookAndFeelPainterInfo*>(data));
}

// The name is fixed and does not depend on which skin is loaded.
void TdxSkinLookAndFeelPainter::GetSkinUnitName(AnsiString& name) const {
    name = "dxSkinsLookAndFeelPainter";
}

// Returns false without drawing when there is no skin info or the chosen element is null, so
// callers such as PaintEditButton can fall back. On success it renders image 0 of CloseButton or
// EditorButton in the given state.
bool TdxSkinLookAndFeelPainter::PaintEditButtonBackground(TcxCanvas* canvas, const TRect& r,
                                                          TdxSkinElementState state,
                                                          bool isCloseButton) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info) return false;
    TdxSkinElement* element = isCloseButton ? info->CloseButton : info->EditorButton;
    if (!element) return false;
    element->Render(canvas->GetDCHandle(), r, 0, state);
    return true;
}

// Each colour operation: the skin's value, else the inherited one.
#define VZ_SKIN_COLOR(Operation, Reference)                                                                  \
    TColor TdxSkinLookAndFeelPainter::Operation() const {                                                    \
        TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();                                                 \
        if (info && info->Reference) return info->Reference->Value();                                        \
        return TcxOffice11LookAndFeelPainter::Operation();                                                   \
    }
// Each expansion defines a getter that returns the named skin colour's Value when both the info
// and that colour exist. Several getters share ContentColor, so the details site and the
// scheduler's background and control follow the content colour. A colour that exists is returned
// even when its value is clDefault.
VZ_SKIN_COLOR(GetContentColor, ContentColor)
VZ_SKIN_COLOR(GetContentTextColor, ContentTextColor)
VZ_SKIN_COLOR(GetDetailsSiteColor, ContentColor)
VZ_SKIN_COLOR(GetHeaderAreaColor, HeaderBackgroundColor)
VZ_SKIN_COLOR(GetHeaderAreaTextColor, HeaderBackgroundTextColor)
VZ_SKIN_COLOR(GetSchedulerBackColor, ContentColor)
VZ_SKIN_COLOR(GetSchedulerControlColor, ContentColor)
VZ_SKIN_COLOR(GetSchedulerBorderColor, ContainerBorderColor)
VZ_SKIN_COLOR(GetSchedulerNavigatorColor, SchedulerNavigatorColor)
VZ_SKIN_COLOR(GetSelectionColor, SelectionColor)
VZ_SKIN_COLOR(GetSelectionTextColor, SelectionTextColor)
#undef VZ_SKIN_COLOR

// Colours of elements: the element's Color or TextColor, else the inherited one.
#define VZ_SKIN_ELEMENT_COLOR(Operation, Reference, Value)                                                   \
    TColor TdxSkinLookAndFeelPainter::Operation() const {                                                    \
        TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();                                                 \
        if (info && info->Reference) return info->Reference->Value();                                        \
        return TcxOffice11LookAndFeelPainter::Operation();                                                   \
    }
VZ_SKIN_ELEMENT_COLOR(GetFilterBoxTextColor, GridFilterPanel, TextColor)
VZ_SKIN_ELEMENT_COLOR(GetFixedSeparatorColor, GridFixedLine, Color)
VZ_SKIN_ELEMENT_COLOR(GetRecordSeparatorColor, GridFixedLine, Color)
VZ_SKIN_ELEMENT_COLOR(GetGridLineColor, GridGridLine, Color)
VZ_SKIN_ELEMENT_COLOR(GetGroupRowColor, GroupRow, Color)
VZ_SKIN_ELEMENT_COLOR(GetGroupRowTextColor, GroupRow, TextColor)
VZ_SKIN_ELEMENT_COLOR(GetGroupByBoxTextColor, GridGroupPanel, TextColor)
VZ_SKIN_ELEMENT_COLOR(GetHeaderColor, Header, Color)
VZ_SKIN_ELEMENT_COLOR(GetHeaderTextColor, Header, TextColor)
VZ_SKIN_ELEMENT_COLOR(GetSeparatorColor, CardSeparator, Color)
VZ_SKIN_ELEMENT_COLOR(GetEventTextColor, SchedulerAppointment, TextColor)
VZ_SKIN_ELEMENT_COLOR(GetCategoryColor, VerticalGridCategory, Color)
VZ_SKIN_ELEMENT_COLOR(GetCategoryTextColor, VerticalGridCategory, TextColor)
VZ_SKIN_ELEMENT_COLOR(GetVGridLineColor, VerticalGridGridLine, Color)
VZ_SKIN_ELEMENT_COLOR(GetBandLineColor, VerticalGridBandBorder, Color)
VZ_SKIN_ELEMENT_COLOR(GetEditButtonTextColor, EditorButton, TextColor)
#undef VZ_SKIN_ELEMENT_COLOR

TColor TdxSkinLookAndFeelPainter::GetSelectedEventTextColor(TColor, bool) const {
    // Both arguments are ignored. The result is the same as the unselected event text colour:
    // SchedulerAppointment's TextColor, or the inherited value.
    return GetEventTextColor();
}

// FormContent's Color is used only when it differs from clDefault; a clDefault colour counts as
// missing and the inherited colour is returned.
TColor TdxSkinLookAndFeelPainter::GetSizeGripAreaColor() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->FormContent && info->FormContent->Color() != clDefault)
        return info->FormContent->Color();
    return TcxOffice11LookAndFeelPainter::GetSizeGripAreaColor();
}

// hot picks ContainerHighlightBorderColor, otherwise ContainerBorderColor. A missing colour falls
// back with the same hot flag.
TColor TdxSkinLookAndFeelPainter::GetEditBorderColor(bool hot) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinColor* color =
        info ? (hot ? info->ContainerHighlightBorderColor : info->ContainerBorderColor) : nullptr;
    return color ? color->Value() : TcxOffice11LookAndFeelPainter::GetEditBorderColor(hot);
}

// Follows the grid line colour, so it becomes GridGridLine's Color or the inherited grid line
// colour.
TColor TdxSkinLookAndFeelPainter::GetFooterSeparatorColor() const {
    return GetGridLineColor();
}

// Without CommonButton the whole answer is inherited, even when ButtonDisabledText exists. With
// it, a disabled state takes ButtonDisabledText when present, and every other case takes
// CommonButton's TextColor. fallbackColor is not used on the skinned path.
TColor TdxSkinLookAndFeelPainter::GetButtonGlyphColor(TcxButtonPaintState state, TColor fallbackColor) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->CommonButton)
        return TcxOffice11LookAndFeelPainter::GetButtonGlyphColor(state, fallbackColor);
    if (state == bpsDisabled && info->ButtonDisabledText) return info->ButtonDisabledText->Value();
    return info->CommonButton->TextColor();
}

// ---------------------------------------------------------------------------------------------
namespace {
// The size of one frame of the element's image. The element must be non-null; every caller checks
// that first.
TSize FrameSizeOf(TdxSkinElement* element) {
    return element->Image().FrameSize();
}

// The element's content offset as a rect whose four fields are the insets from each side. Callers
// use it as border widths and as margins for Shrunk.
TRect OffsetOf(TdxSkinElement* element) {
    return element->ContentOffset().Rect();
}

// Image 0 and esNormal are the defaults, for elements drawn without a state.
void Draw(TcxCanvas* canvas, TdxSkinElement* element, const TRect& r, int imageIndex = 0,
          TdxSkinElementState state = esNormal) {
    element->Render(canvas->GetDCHandle(), r, imageIndex, state);
}

// A rectangle of size centred in r.
TRect CentredIn(const TRect& r, TSize size) {
    // Integer division centres the rect. For a 20-pixel-wide r starting at 0 and a width of 7,
    // left = (20 - 7) / 2 = 6, giving 6..13. When size is larger than r, the difference is
    // negative and the rect overhangs r: a width of 4 and a size of 7 give (4 - 7) / 2 = -1,
    // truncated toward zero.
    int left = r.left + (r.right - r.left - size.cx) / 2;
    int top = r.top + (r.bottom - r.top - size.cy) / 2;
    return TRect{left, top, left + size.cx, top + size.cy};
}
} // namespace

// Sizes of elements: the element's frame size, else the inherited one.
#define VZ_SKIN_FRAME_SIZE(Operation, Reference)                                                             \
    TSize TdxSkinLookAndFeelPainter::Operation() const {                                                     \
        TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();                                                 \
        if (info && info->Reference) return FrameSizeOf(info->Reference);                                    \
        return TcxOffice11LookAndFeelPainter::Operation();                                                   \
    }
// Each expansion returns the element's frame size when it exists. GetEditButtonMinSize therefore
// becomes the whole EditorButton frame.
VZ_SKIN_FRAME_SIZE(GetSizeGripSize, SizeGrip)
VZ_SKIN_FRAME_SIZE(GetRadioButtonSize, RadioButton)
VZ_SKIN_FRAME_SIZE(GetCheckBoxSize, Checkbox)
VZ_SKIN_FRAME_SIZE(GetEditButtonMinSize, EditorButton)
VZ_SKIN_FRAME_SIZE(GetNavigatorGlyphSize, Navigator)
VZ_SKIN_FRAME_SIZE(GetFilterCloseButtonSize, CloseButton)
#undef VZ_SKIN_FRAME_SIZE

int TdxSkinLookAndFeelPainter::GetButtonBorderWidth(TcxButtonPaintState state) const {
    // Zero for every state whenever CommonButton exists. PaintButton then insets its text by the
    // element's content offset instead.
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    return info && info->CommonButton ? 0 : TcxOffice11LookAndFeelPainter::GetButtonBorderWidth(state);
}

// Only the height of the PlusMinus frame is used; its width plays no part.
int TdxSkinLookAndFeelPainter::GetExpandButtonSize() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    return info && info->PlusMinus ? FrameSizeOf(info->PlusMinus).cy
                                   : TcxOffice11LookAndFeelPainter::GetExpandButtonSize();
}

// ScrollBarParts row 0 holds the vertical parts and row 1 the horizontal ones, matching
// PaintScrollBarPart. A vertical thumb gives its frame height and a horizontal one its frame
// width; a 17x9 frame gives 9 when vertical and 17 when horizontal.
int TdxSkinLookAndFeelPainter::GetMinThumbSize(bool vertical) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinScrollInfo* thumb = info ? info->ScrollBarParts[vertical ? 0 : 1][sbpThumbnail] : nullptr;
    if (!thumb || !thumb->Element) return TcxOffice11LookAndFeelPainter::GetMinThumbSize(vertical);
    TSize size = FrameSizeOf(thumb->Element);
    return vertical ? size.cy : size.cx;
}

// A constant 1, with or without a skin.
int TdxSkinLookAndFeelPainter::GetEditButtonTextIndent() const {
    return 1;
}

// A horizontal bar takes TrackBarThumb and a vertical one TrackBarThumbVert. These are the middle
// entries of the arrays in PaintTrackBarThumb.
TSize TdxSkinLookAndFeelPainter::GetTrackBarThumbSize(bool horizontal) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (horizontal ? info->TrackBarThumb : info->TrackBarThumbVert) : nullptr;
    return element ? FrameSizeOf(element) : TcxOffice11LookAndFeelPainter::GetTrackBarThumbSize(horizontal);
}

// The height of the horizontal track's frame, which is used as the track width for either
// orientation.
int TdxSkinLookAndFeelPainter::GetTrackBarTrackWidth() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    return info && info->TrackBarTrack ? FrameSizeOf(info->TrackBarTrack).cy
                                       : TcxOffice11LookAndFeelPainter::GetTrackBarTrackWidth();
}

// horizontal picks CommonSplitterHorz, otherwise CommonSplitter.
TSize TdxSkinLookAndFeelPainter::GetSplitterExtent(bool horizontal) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (horizontal ? info->CommonSplitterHorz : info->CommonSplitter) : nullptr;
    return element ? FrameSizeOf(element) : TcxOffice11LookAndFeelPainter::GetSplitterExtent(horizontal);
}

// The border widths are the chosen progress border element's content offset.
TRect TdxSkinLookAndFeelPainter::GetProgressBorders(bool vertical) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (vertical ? info->ProgressBorderVert : info->ProgressBorder) : nullptr;
    return element ? OffsetOf(element) : TcxOffice11LookAndFeelPainter::GetProgressBorders(vertical);
}

TcxBorders TdxSkinLookAndFeelPainter::GetHeaderBorders(TcxNeighbors adjacent) const {
    // The neighbour on the left or above draws the shared edge.
    TcxBorders borders = TcxOffice11LookAndFeelPainter::GetHeaderBorders(adjacent);
    // The inherited borders are trimmed whether or not a skin is loaded. With adjacent holding
    // bLeft and bTop both edges go; right and bottom stay as the base class gave them.
    if (adjacent.Contains(bLeft)) borders.Exclude(bLeft);
    if (adjacent.Contains(bTop)) borders.Exclude(bTop);
    return borders;
}

// The widest of the four insets: an offset of 1, 2, 1, 3 gives 3.
int TdxSkinLookAndFeelPainter::GetFooterCellBorderWidth() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->FooterCell) return TcxOffice11LookAndFeelPainter::GetFooterCellBorderWidth();
    TRect offset = OffsetOf(info->FooterCell);
    return std::max({offset.left, offset.top, offset.right, offset.bottom});
}

// The margins are the same insets that GetProgressBorders gives for a horizontal bar.
TRect TdxSkinLookAndFeelPainter::GetEventProgressMargins() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    return info && info->ProgressBorder ? OffsetOf(info->ProgressBorder)
                                        : TcxOffice11LookAndFeelPainter::GetEventProgressMargins();
}

namespace {
// The caption or body element of a caption side (0 top, 1 bottom, 2 left, 3 right).
TdxSkinElement* GroupBoxElement(TdxSkinLookAndFeelPainterInfo* info, bool caption, int captionSide) {
    // A null info or a side outside 0..3 gives null, so callers fall back to the inherited method.
    // Both arrays follow the side order top, bottom, left, right. The picked entry itself may be
    // null.
    if (!info || captionSide < 0 || captionSide > 3) return nullptr;
    TdxSkinElement* const captions[] = {info->GroupPanelCaptionTop, info->GroupPanelCaptionBottom,
                                        info->GroupPanelCaptionLeft, info->GroupPanelCaptionRight};
    TdxSkinElement* const bodies[] = {info->GroupPanelTop, info->GroupPanelBottom, info->GroupPanelLeft,
                                      info->GroupPanelRight};
    return caption ? captions[captionSide] : bodies[captionSide];
}
} // namespace

// The borders are the element's content offset.
TRect TdxSkinLookAndFeelPainter::GetGroupBoxBorders(bool caption, int captionSide) const {
    TdxSkinElement* element = GroupBoxElement(GetSkinInfo(), caption, captionSide);
    return element ? OffsetOf(element)
                   : TcxOffice11LookAndFeelPainter::GetGroupBoxBorders(caption, captionSide);
}

// Whether the element's image has an alpha channel.
bool TdxSkinLookAndFeelPainter::IsGroupBoxSeeThrough(bool caption, int captionSide) const {
    TdxSkinElement* element = GroupBoxElement(GetSkinInfo(), caption, captionSide);
    return element ? element->HasAlpha()
                   : TcxOffice11LookAndFeelPainter::IsGroupBoxSeeThrough(caption, captionSide);
}

// These three answers are fixed and do not depend on the skin.
bool TdxSkinLookAndFeelPainter::PaintsHeaderCellsFirst() const {
    return false;
}

bool TdxSkinLookAndFeelPainter::PaintsFooterCellsFirst() const {
    return false;
}

bool TdxSkinLookAndFeelPainter::PaintsIndicatorCellsFirst() const {
    return true;
}

// ---------------------------------------------------------------------------------------------
void TdxSkinLookAndFeelPainter::PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {
    // With ContainerBorderColor the frame is drawn in that colour; the element images play no part
    // here.
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->ContainerBorderColor)
        canvas->DrawRectFrame(r, info->ContainerBorderColor->Value());
    else
        TcxOffice11LookAndFeelPainter::PaintControlBorder(canvas, r);
}

// Draws nothing, with or without a skin.
void TdxSkinLookAndFeelPainter::PaintButtonGroupFrame(TcxCanvas*, const TRect&, bool, bool) const {}

// PlusMinus image 1 stands for expanded and image 0 for collapsed; color is ignored on the skinned
// path.
void TdxSkinLookAndFeelPainter::PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                  TColor color) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->PlusMinus)
        Draw(canvas, info->PlusMinus, r, expanded ? 1 : 0);
    else
        TcxOffice11LookAndFeelPainter::PaintExpandButton(canvas, r, expanded, color);
}

// Same images as PaintExpandButton; both colours are ignored when skinned.
void TdxSkinLookAndFeelPainter::PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                       TColor borderColor, TColor color) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->PlusMinus)
        Draw(canvas, info->PlusMinus, r, expanded ? 1 : 0);
    else
        TcxOffice11LookAndFeelPainter::PaintSmallExpandButton(canvas, r, expanded, borderColor, color);
}

// Row 1 holds horizontal parts and row 0 vertical ones, indexed by part. The entry draws with its
// own ImageIndex. The inherited painter also takes over when the entry's Draw returns false, not
// only when the entry is missing.
void TdxSkinLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                   TcxScrollBarPart part, TcxButtonPaintState state) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinScrollInfo* entry = info ? info->ScrollBarParts[horizontal ? 1 : 0][part] : nullptr;
    if (!entry || !entry->Draw(canvas->GetDCHandle(), r, entry->ImageIndex, ButtonStateToSkinState(state)))
        TcxOffice11LookAndFeelPainter::PaintScrollBarPart(canvas, horizontal, r, part, state);
}

// The area is filled with fillColor first and the grip element is drawn over that fill.
void TdxSkinLookAndFeelPainter::PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor fillColor) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->SizeGrip) return TcxOffice11LookAndFeelPainter::PaintSizeGrip(canvas, r, fillColor);
    canvas->FillRectColor(r, fillColor);
    Draw(canvas, info->SizeGrip, r);
}

// The rect starts at x, y and takes the RadioButton frame size. The background is filled only when
// brushColor is not clDefault. Image 1 shows checked and image 0 unchecked. flagA and flagB are
// unused when skinned.
void TdxSkinLookAndFeelPainter::PaintRadioButton(TcxCanvas* canvas, int x, int y, TcxButtonPaintState state,
                                                 bool checked, bool flagB, TColor brushColor,
                                                 bool flagA) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->RadioButton)
        return TcxOffice11LookAndFeelPainter::PaintRadioButton(canvas, x, y, state, checked, flagB,
                                                               brushColor, flagA);
    TSize size = FrameSizeOf(info->RadioButton);
    TRect r{x, y, x + size.cx, y + size.cy};
    if (brushColor != clDefault) canvas->FillRectColor(r, brushColor);
    Draw(canvas, info->RadioButton, r, checked ? 1 : 0, ButtonStateToSkinState(state));
}

// The check state's ordinal value is the image index, so the element's images follow the order of
// TcxCheckBoxState.
void TdxSkinLookAndFeelPainter::PaintCheckBox(TcxCanvas* canvas, const TRect& r, TcxButtonPaintState state,
                                              TcxCheckBoxState checkState) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->Checkbox)
        Draw(canvas, info->Checkbox, r, static_cast<int>(checkState), ButtonStateToSkinState(state));
    else
        TcxOffice11LookAndFeelPainter::PaintCheckBox(canvas, r, state, checkState);
}

// Both navigator elements are needed, and user glyphs always go to the inherited painter. Indexes
// run through Navigator first and then continue into NavigatorVert. With 10 Navigator images,
// imageIndex 12 draws NavigatorVert image 2.
void TdxSkinLookAndFeelPainter::PaintNavigatorGlyph(TcxCanvas* canvas, TCustomImageList* imageList,
                                                    int imageIndex, int buttonIndex, const TRect& glyphRect,
                                                    bool enabled, bool userGlyphs) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->Navigator || !info->NavigatorVert || userGlyphs)
        return TcxOffice11LookAndFeelPainter::PaintNavigatorGlyph(canvas, imageList, imageIndex, buttonIndex,
                                                                  glyphRect, enabled, userGlyphs);
    int count = info->Navigator->ImageCount();
    if (imageIndex < count)
        Draw(canvas, info->Navigator, glyphRect, imageIndex);
    else
        Draw(canvas, info->NavigatorVert, glyphRect, imageIndex - count);
}

// vertical picks ProgressBorderVert, otherwise ProgressBorder.
void TdxSkinLookAndFeelPainter::PaintProgressFrame(TcxCanvas* canvas, const TRect& r, bool vertical) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (vertical ? info->ProgressBorderVert : info->ProgressBorder) : nullptr;
    if (element)
        Draw(canvas, element, r);
    else
        TcxOffice11LookAndFeelPainter::PaintProgressFrame(canvas, r, vertical);
}

// vertical picks ProgressChunkVert, otherwise ProgressChunk.
void TdxSkinLookAndFeelPainter::PaintProgressChunk(TcxCanvas* canvas, const TRect& r, bool vertical) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (vertical ? info->ProgressChunkVert : info->ProgressChunk) : nullptr;
    if (element)
        Draw(canvas, element, r);
    else
        TcxOffice11LookAndFeelPainter::PaintProgressChunk(canvas, r, vertical);
}

// transparent, fillColor and tileBitmap are ignored once GridGroupPanel exists.
void TdxSkinLookAndFeelPainter::PaintGroupByBox(TcxCanvas* canvas, const TRect& r, bool transparent,
                                                TColor fillColor, TBitmap* tileBitmap) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->GridGroupPanel)
        Draw(canvas, info->GridGroupPanel, r);
    else
        TcxOffice11LookAndFeelPainter::PaintGroupByBox(canvas, r, transparent, fillColor, tileBitmap);
}

// Image 0 of CloseButton, in the mapped state.
void TdxSkinLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* canvas, const TRect& r,
                                                       TcxButtonPaintState state) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->CloseButton)
        Draw(canvas, info->CloseButton, r, 0, ButtonStateToSkinState(state));
    else
        TcxOffice11LookAndFeelPainter::PaintFilterCloseButton(canvas, r, state);
}

// A filtered column takes FilterButtonActive, any other FilterButton.
void TdxSkinLookAndFeelPainter::PaintFilterDropButton(TcxCanvas* canvas, const TRect& r,
                                                      TcxButtonPaintState state, bool filtered) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (filtered ? info->FilterButtonActive : info->FilterButton) : nullptr;
    if (element)
        Draw(canvas, element, r, 0, ButtonStateToSkinState(state));
    else
        TcxOffice11LookAndFeelPainter::PaintFilterDropButton(canvas, r, state, filtered);
}

// The skinned path ignores transparency, fill colour and tile bitmap.
void TdxSkinLookAndFeelPainter::PaintFilterPanel(TcxCanvas* canvas, const TRect& r, bool transparent,
                                                 TColor fillColor, TBitmap* tileBitmap) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->GridFilterPanel)
        Draw(canvas, info->GridFilterPanel, r);
    else
        TcxOffice11LookAndFeelPainter::PaintFilterPanel(canvas, r, transparent, fillColor, tileBitmap);
}

// horizontal picks TrackBarTrack, otherwise TrackBarTrackVert.
void TdxSkinLookAndFeelPainter::PaintTrackBarTrack(TcxCanvas* canvas, const TRect& r, const TRect& selRect,
                                                   bool selected, bool enabled, bool horizontal) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (horizontal ? info->TrackBarTrack : info->TrackBarTrackVert) : nullptr;
    if (!element)
        return TcxOffice11LookAndFeelPainter::PaintTrackBarTrack(canvas, r, selRect, selected, enabled,
                                                                 horizontal);
    // The whole track takes image 0 when enabled and 2 when disabled. A selection is then drawn
    // over selRect with image 1 or 3, so the selection covers the track.
    Draw(canvas, element, r, enabled ? 0 : 2);
    if (selected) Draw(canvas, element, selRect, enabled ? 1 : 3);
}

// tickSide indexes both arrays in the order Up, plain, Both. Any value outside 0..2, or a null
// entry, goes to the inherited painter.
void TdxSkinLookAndFeelPainter::PaintTrackBarThumb(TcxCanvas* canvas, const TRect& r,
                                                   TcxButtonPaintState state, bool horizontal,
                                                   int tickSide) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = nullptr;
    if (info && tickSide >= 0 && tickSide <= 2) {
        TdxSkinElement* const vertical[] = {info->TrackBarThumbVertUp, info->TrackBarThumbVert,
                                            info->TrackBarThumbVertBoth};
        TdxSkinElement* const horizontals[] = {info->TrackBarThumbUp, info->TrackBarThumb,
                                               info->TrackBarThumbBoth};
        element = horizontal ? horizontals[tickSide] : vertical[tickSide];
    }
    if (element)
        Draw(canvas, element, r, 0, ButtonStateToSkinState(state));
    else
        TcxOffice11LookAndFeelPainter::PaintTrackBarThumb(canvas, r, state, horizontal, tickSide);
}

// Only hot changes the state; pressed is ignored when skinned.
void TdxSkinLookAndFeelPainter::PaintSplitter(TcxCanvas* canvas, const TRect& r, bool hot, bool pressed,
                                              bool horizontal) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = info ? (horizontal ? info->CommonSplitterHorz : info->CommonSplitter) : nullptr;
    if (element)
        Draw(canvas, element, r, 0, hot ? esHot : esNormal);
    else
        TcxOffice11LookAndFeelPainter::PaintSplitter(canvas, r, hot, pressed, horizontal);
}

// The mark is image 2 of IndicatorImages, centred in r at the element's frame size.
void TdxSkinLookAndFeelPainter::PaintIndicatorCustomizeMark(TcxCanvas* canvas, const TRect& r,
                                                            TColor color) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->IndicatorImages)
        Draw(canvas, info->IndicatorImages, CentredIn(r, FrameSizeOf(info->IndicatorImages)), 2);
    else
        TcxOffice11LookAndFeelPainter::PaintIndicatorCustomizeMark(canvas, r, color);
}

// With a skin, kind 0 draws nothing and kind k draws image k - 1. So kind 3 uses image 2, the same
// image as the customize mark.
void TdxSkinLookAndFeelPainter::PaintIndicatorGlyph(TcxCanvas* canvas, const TRect& r, int kind) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->IndicatorImages)
        return TcxOffice11LookAndFeelPainter::PaintIndicatorGlyph(canvas, r, kind);
    if (kind == 0) return;
    Draw(canvas, info->IndicatorImages, CentredIn(r, FrameSizeOf(info->IndicatorImages)), kind - 1);
}

void TdxSkinLookAndFeelPainter::PaintSchedulerNavigatorButton(TcxCanvas* canvas, const TRect& r,
                                                              TcxButtonPaintState state) const {
    // Draws the editor-button background in the mapped state; false selects EditorButton rather
    // than CloseButton.
    PaintEditButtonBackground(canvas, r, ButtonStateToSkinState(state), false);
}

// The whole bounds take GroupPanelNoBorder; r is used only by the inherited painter.
void TdxSkinLookAndFeelPainter::PaintGroupBoxBackground(TcxCanvas* canvas, const TRect& bounds,
                                                        const TRect& r) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (info && info->GroupPanelNoBorder)
        Draw(canvas, info->GroupPanelNoBorder, bounds);
    else
        TcxOffice11LookAndFeelPainter::PaintGroupBoxBackground(canvas, bounds, r);
}

// Uses the same side order as GroupBoxElement: top, bottom, left, right.
void TdxSkinLookAndFeelPainter::PaintGroupBoxCaption(TcxCanvas* canvas, const TRect& r,
                                                     int captionSide) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* element = nullptr;
    if (info && captionSide >= 0 && captionSide <= 3) {
        TdxSkinElement* const captions[] = {info->GroupPanelCaptionTop, info->GroupPanelCaptionBottom,
                                            info->GroupPanelCaptionLeft, info->GroupPanelCaptionRight};
        element = captions[captionSide];
    }
    if (element)
        Draw(canvas, element, r);
    else
        TcxOffice11LookAndFeelPainter::PaintGroupBoxCaption(canvas, r, captionSide);
}

namespace {
// Puts the canvas's clip region back when it goes, also on failure.
class TClipSaver {
public:
    // The region is copied when the saver is built and applied again in the destructor, so it
    // comes back on normal exit and during unwinding. Copying is deleted so that the saved region
    // is applied just once.
    explicit TClipSaver(TcxCanvas* canvas) : canvas_(canvas), saved_(canvas->CopyClipRegion()) {}
    ~TClipSaver() { canvas_->ApplyClipRegion(std::move(saved_)); }
    TClipSaver(const TClipSaver&) = delete;
    TClipSaver& operator=(const TClipSaver&) = delete;

private:
    TcxCanvas* canvas_;
    std::unique_ptr<TcxRegion> saved_;
};

// Moves each edge inward by the matching field of by. r 0,0,100,30 shrunk by 3,2,3,4 gives
// 3,2,97,26.
TRect Shrunk(const TRect& r, const TRect& by) {
    return TRect{r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

// Draws the text with the given flags in a clear brush; the brush is solid again afterwards.
void DrawClearText(TcxCanvas* canvas, const AnsiString& text, const TRect& r, int flags, bool enabled) {
    // The brush is set back to bsSolid on both paths, and the exception is rethrown. The brush
    // ends solid even if it had another style before the call.
    canvas->Brush().SetStyle(bsClear);
    try {
        canvas->DrawTextWithFlags(text, r, flags, enabled);
    } catch (...) {
        canvas->Brush().SetStyle(bsSolid);
        throw;
    }
    canvas->Brush().SetStyle(bsSolid);
}
} // namespace

// The skinned path needs both the side's body element and GroupPanelNoBorder.
void TdxSkinLookAndFeelPainter::PaintGroupBoxBody(TcxCanvas* canvas, const TRect& r, int captionSide) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* body = nullptr;
    if (info && captionSide >= 0 && captionSide <= 3) {
        TdxSkinElement* const bodies[] = {info->GroupPanelTop, info->GroupPanelBottom, info->GroupPanelLeft,
                                          info->GroupPanelRight};
        body = bodies[captionSide];
    }
    // body is non-null only when info was, so info is dereferenced here only with a skin loaded.
    if (!body || !info->GroupPanelNoBorder)
        return TcxOffice11LookAndFeelPainter::PaintGroupBoxBody(canvas, r, captionSide);
    TRect offset = OffsetOf(body);
    TdxSkinBorders& borders = body->Borders();
    // The inner rect drops the content offset and the thin border widths on every side. r
    // 0,0,200,100, an offset of 2,20,2,2 and thin borders of 1 give 3,21,197,97.
    TRect inner{r.left + offset.left + borders.Left().Thin(), r.top + offset.top + borders.Top().Thin(),
                r.right - offset.right - borders.Right().Thin(),
                r.bottom - offset.bottom - borders.Bottom().Thin()};
    // The fill has to be drawn before the exclusion; otherwise the exclusion would hide it.
    Draw(canvas, info->GroupPanelNoBorder, inner);
    TClipSaver clip(canvas);
    // With the inner area excluded, the body drawn over the whole of r shows only around it. The
    // clip comes back when the method returns.
    canvas->ExcludeFromClip(inner);
    Draw(canvas, body, r);
}

void TdxSkinLookAndFeelPainter::PaintPanelFrame(TcxCanvas* canvas, const TRect& r) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->GroupPanel) return TcxOffice11LookAndFeelPainter::PaintPanelFrame(canvas, r);
    TClipSaver clip(canvas);
    // Only the band between r and its shrunk copy stays paintable, so the panel element shows as a
    // frame. The saved clip returns at the end of the method.
    canvas->ExcludeFromClip(Shrunk(r, OffsetOf(info->GroupPanel)));
    Draw(canvas, info->GroupPanel, r);
}

void TdxSkinLookAndFeelPainter::PaintGroupedButton(TcxCanvas* canvas, const TRect& r,
                                                   TcxButtonPaintState state, int, int, TColor) const {
    // Drawn as edit button kind 2 in the given state; the two ints and the colour are ignored.
    PaintEditButton(canvas, r, static_cast<TcxEditBtnKind>(2), state);
}

void TdxSkinLookAndFeelPainter::PaintHeaderSeparator(TcxCanvas* canvas, const TRect& r, int indent,
                                                     TColor color, const TcxPaintParams& params) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // The header background colour fills r with indent taken off both the left and the right.
    // color and params are used only by the inherited painter.
    if (info && info->HeaderBackgroundColor)
        canvas->FillRectColor(TRect{r.left + indent, r.top, r.right - indent, r.bottom},
                              info->HeaderBackgroundColor->Value());
    else
        TcxOffice11LookAndFeelPainter::PaintHeaderSeparator(canvas, r, indent, color, params);
}

void TdxSkinLookAndFeelPainter::PaintEventProgress(TcxCanvas* canvas, const TRect& r,
                                                   const TRect& progressRect, const TcxPaintParams& params,
                                                   bool framed) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // Both elements are needed: the border takes all of r and the chunk takes progressRect over
    // it.
    if (!info || !info->ProgressBorder || !info->ProgressChunk)
        return TcxOffice11LookAndFeelPainter::PaintEventProgress(canvas, r, progressRect, params, framed);
    Draw(canvas, info->ProgressBorder, r);
    Draw(canvas, info->ProgressChunk, progressRect);
}

void TdxSkinLookAndFeelPainter::PaintButton(TcxCanvas* canvas, const TRect& r, const AnsiString& caption,
                                            TcxButtonPaintState state, bool drawBorder, TColor color,
                                            TColor textColor, bool wordWrap) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->CommonButton)
        return TcxOffice11LookAndFeelPainter::PaintButton(canvas, r, caption, state, drawBorder, color,
                                                          textColor, wordWrap);
    // drawBorder and color play no part once CommonButton exists.
    Draw(canvas, info->CommonButton, r, 0, ButtonStateToSkinState(state));
    TRect text = Shrunk(r, OffsetOf(info->CommonButton));
    // A clDefault text colour becomes the button glyph colour for this state, which may be
    // ButtonDisabledText.
    if (textColor == clDefault) textColor = GetButtonGlyphColor(state, clDefault);
    canvas->Font().SetColor(textColor);
    // An even height centres the text as the frame does; short buttons take one more row on top.
    if ((text.bottom - text.top) % 2 != 0) --text.bottom;
    // A text height of 15 first becomes 14, which is under 18, so the top moves up one and the
    // height is 15 again. A height of 21 becomes 20 and keeps its top.
    if (text.bottom - text.top < 18) --text.top;
    if (state == bpsPressed) {
        // All four edges move by the same shift, so the text rect keeps its size.
        int shift = GetButtonPressShift();
        text = TRect{text.left + shift, text.top + shift, text.right + shift, text.bottom + shift};
    }
    // An empty caption draws no text. Word wrap chooses word breaking, otherwise a single line. A
    // disabled button draws the text as not enabled.
    if (!caption.empty())
        DrawClearText(canvas, caption, text,
                      tfShowPrefix | tfAlignVCenter | tfAlignHCenter |
                          (wordWrap ? tfWordBreak : tfSingleLine),
                      state != bpsDisabled);
}

void TdxSkinLookAndFeelPainter::PaintEditButton(TcxCanvas* canvas, const TRect& r, TcxEditBtnKind buttonKind,
                                                TcxButtonPaintState state) const {
    const int kind = static_cast<int>(buttonKind);
    // Kind 0 draws the CloseButton background and every other kind EditorButton. A failed
    // background leaves the whole button to the inherited painter.
    if (!PaintEditButtonBackground(canvas, r, ButtonStateToSkinState(state), kind == 0))
        return TcxOffice11LookAndFeelPainter::PaintEditButton(canvas, r, buttonKind, state);
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // Without EditorButton, which happens when kind 0 drew CloseButton, the content rect is r
    // itself.
    TRect content = info->EditorButton ? Shrunk(r, OffsetOf(info->EditorButton)) : r;
    if (kind == 3) {
        // The dot size a is 1 when the content is narrower than 12 pixels, otherwise 2. The dots
        // row is 3a + 4 wide and a high, with dots a + 2 apart. With a = 2 the row is 10 wide and
        // the dots span 0..2, 4..6 and 8..10.
        const int a = content.right - content.left < 12 ? 1 : 2;
        TRect dots = CentredIn(content, TSize{a * 3 + 4, a});
        // Without EditorButton the dots are filled with clDefault.
        TColor color = info->EditorButton ? info->EditorButton->TextColor() : clDefault;
        for (int i = 0; i < 3; ++i) {
            int left = dots.left + i * (a + 2);
            canvas->FillRectColor(TRect{left, dots.top, left + a, dots.top + a}, color);
        }
    } else if (kind >= 1 && kind <= 7 && info->EditButtonGlyphs[kind]) {
        info->EditButtonGlyphs[kind]->Glyph().Draw(canvas->GetDCHandle(), content, 0, esNormal);
    }
}

void TdxSkinLookAndFeelPainter::PaintHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                                            TcxNeighbors adjacent, TcxBorders sides,
                                            TcxButtonPaintState state, TAlignment horzAlign,
                                            TcxAlignmentVert vertAlign, bool textWrap, bool ellipsis,
                                            const AnsiString& text, TFont* font, TColor textColor,
                                            TColor fillColor, const TcxDrawBackgroundEvent& onDrawBackground,
                                            bool isLast, bool isGroup) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->Header)
        return TcxOffice11LookAndFeelPainter::PaintHeader(
            canvas, bounds, textRect, adjacent, sides, state, horzAlign, vertAlign, textWrap, ellipsis, text,
            font, textColor, fillColor, onDrawBackground, isLast, isGroup);
    // Neighbouring headers share the edges that this one does not draw.
    TRect frame = bounds;
    // Each side not in sides is pushed one pixel outward, and the clip to bounds then cuts it off.
    // Bounds 10,0,60,20 with only right and bottom in sides draw the frame 9,-1,60,20, with its
    // left and top edges clipped away.
    if (!sides.Contains(bLeft)) --frame.left;
    if (!sides.Contains(bTop)) --frame.top;
    if (!sides.Contains(bRight)) ++frame.right;
    if (!sides.Contains(bBottom)) ++frame.bottom;
    {
        // The clip comes back at the closing brace, before the text is drawn, so PaintCellContent
        // is not limited to bounds.
        TClipSaver clip(canvas);
        canvas->IntersectClip(bounds);
        Draw(canvas, info->Header, frame, 0, ButtonStateToSkinState(state));
    }
    // adjacent, isLast and isGroup take no part in the skinned path.
    PaintCellContent(canvas, CalcHeaderInnerRect(bounds, sides), textRect, state, horzAlign, vertAlign,
                     textWrap, ellipsis, text, font, textColor, fillColor, onDrawBackground);
}

// The bounds, state, fill colour and background event are ignored. Empty text returns before the
// font is touched. A null font keeps the canvas font, but the colour is always set, even when it
// is clDefault. taCenter, vaBottom and textWrap give tfAlignHCenter, tfAlignBottom and
// tfWordBreak.
void TdxSkinLookAndFeelPainter::PaintCellContent(TcxCanvas* canvas, const TRect&, const TRect& textRect,
                                                 TcxButtonPaintState, TAlignment horzAlign,
                                                 TcxAlignmentVert vertAlign, bool textWrap, bool ellipsis,
                                                 const AnsiString& text, TFont* font, TColor textColor,
                                                 TColor, const TcxDrawBackgroundEvent&, bool) const {
    if (text.empty()) return;
    if (font) canvas->AssignFont(*font);
    canvas->Font().SetColor(textColor);
    int flags = horzAlign == taRightJustify ? tfAlignRight
                : horzAlign == taCenter     ? tfAlignHCenter
                                            : tfAlignLeft;
    flags |= vertAlign == vaBottom ? tfAlignBottom : vertAlign == vaCenter ? tfAlignVCenter : tfAlignTop;
    flags |= textWrap ? tfWordBreak : tfSingleLine;
    if (ellipsis) flags |= tfShowEndEllipsis;
    DrawClearText(canvas, text, textRect, flags, true);
}

void TdxSkinLookAndFeelPainter::PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->FooterPanel) return TcxOffice11LookAndFeelPainter::PaintFooterFrame(canvas, r);
    // Two areas are kept out of the panel drawing. The first is r up to its right and bottom
    // insets. The second is the one-pixel row just above r, between r.left and r.right.
    TRect offset = OffsetOf(info->FooterPanel);
    TClipSaver clip(canvas);
    canvas->ExcludeFromClip(TRect{r.left, r.top, r.right - offset.right, r.bottom - offset.bottom});
    canvas->ExcludeFromClip(TRect{r.left, r.top - 1, r.right, r.top});
    // The drawn rect reaches offset.left past r's left edge and one pixel above r; those outer
    // parts are not covered by the exclusions.
    Draw(canvas, info->FooterPanel, TRect{r.left - offset.left, r.top - 1, r.right, r.bottom});
}

void TdxSkinLookAndFeelPainter::PaintClock(TcxCanvas* canvas, const TRect& r, TDateTime time,
                                           TColor fillColor) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // Both ClockFace and ClockGlass are needed; an empty or inverted rect draws nothing at all.
    if (!info || !info->ClockFace || !info->ClockGlass)
        return TcxOffice11LookAndFeelPainter::PaintClock(canvas, r, time, fillColor);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    // Face, hands and glass are composed off-screen and copied at once.
    TBitmap bitmap(width, height, pf32bit);
    TcxCanvas buffer(&bitmap.Canvas());
    const TRect all{0, 0, width, height};
    buffer.FillRectColor(all, fillColor);
    info->ClockFace->Render(buffer.GetDCHandle(), all, 0, esNormal);

    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    const double pi = 3.14159265358979323846;
    // rx and ry use integer halves less 2, while the centre stays fractional. A width of 41 gives
    // cx 20.5 and rx 18.
    const double cx = width / 2.0, cy = height / 2.0, rx = width / 2 - 2, ry = height / 2 - 2;
    // pointAt walks along the ellipse radius, scaled by a fraction length of it. sideAt moves a
    // fixed number of pixels from the centre, so a hand's width does not grow with the clock.
    auto pointAt = [&](double angle, double length) {
        return TPoint{static_cast<int>(std::lround(cx + rx * length * std::cos(angle))),
                      static_cast<int>(std::lround(cy + ry * length * std::sin(angle)))};
    };
    auto sideAt = [&](double angle, double halfWidth) {
        return TPoint{static_cast<int>(std::lround(cx + halfWidth * std::cos(angle))),
                      static_cast<int>(std::lround(cy + halfWidth * std::sin(angle)))};
    };
    const TColor color = info->ClockFace->TextColor();
    buffer.Brush().SetStyle(bsSolid);
    buffer.SetBrushColor(color);
    buffer.Pen().SetColor(color);
    // Each hand is a quadrilateral. Its tip lies ahead along the angle, two side points lie at
    // right angles half the width out, and its tail lies behind on the opposite side.
    auto hand = [&](double angle, double width, double behind, double ahead) {
        std::array<TPoint, 4> points{pointAt(angle, ahead), sideAt(angle + pi / 2, width / 2),
                                     pointAt(angle + pi, behind), sideAt(angle + 3 * pi / 2, width / 2)};
        buffer.DrawPolygon(points);
    };
    // Angle 0 points right, and since y grows downward, angles turn clockwise; subtracting 3 hours
    // (10800 s) puts 12 at the top. At 9:30:00 the hour angle is 23400 * 2π / 43200, about 195
    // degrees, pointing left and a little up. The hour hand is 9 wide and reaches from 15% behind
    // to 75% ahead of the centre.
    hand(((hour % 12) * 3600 + minute * 60 + second - 10800) * 2 * pi / 43200, 9, 0.15, 0.75);
    // The minute hand subtracts 15 minutes (900 s) for the same reason. It is 7 wide and reaches
    // 20% behind and 85% ahead.
    hand((minute * 60 + second - 900) * 2 * pi / 3600, 7, 0.2, 0.85);
    // The second hand is a single pen line from the centre to 90% of the radius, 15 seconds
    // earlier on the dial so that 0 points up.
    const TPoint tip = pointAt((second - 15) * 2 * pi / 60, 0.9);
    buffer.MoveTo(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)));
    buffer.LineTo(tip.x, tip.y);

    // The glass goes over the hands, and the result is copied at r's top-left corner.
    info->ClockGlass->Render(buffer.GetDCHandle(), all, 0, esNormal);
    BitBlt(canvas->GetDCHandle(), r.left, r.top, width, height, buffer.GetDCHandle(), 0, 0, SRCCOPY);
}

void TdxSkinLookAndFeelPainter::PaintSchedulerNavButtonFace(TcxCanvas* canvas, const TRect& r,
                                                            const TRect& arrowRect, bool next,
                                                            TcxButtonPaintState state) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* button =
        info ? (next ? info->SchedulerNavButtonNext : info->SchedulerNavButtonPrev) : nullptr;
    if (!button)
        return TcxOffice11LookAndFeelPainter::PaintSchedulerNavButtonFace(canvas, r, arrowRect, next, state);
    // One pixel further out on the open side, so the button's own edge there falls outside.
    TRect face = r;
    if (next)
        ++face.right;
    else
        --face.left;
    {
        // The clip to r cuts off the extra pixel and is restored before the arrow is drawn. The
        // arrow, when present, is drawn in arrowRect with the same state.
        TClipSaver clip(canvas);
        canvas->IntersectClip(r);
        Draw(canvas, button, face, 0, ButtonStateToSkinState(state));
    }
    TdxSkinElement* arrow = next ? info->SchedulerNavButtonNextArrow : info->SchedulerNavButtonPrevArrow;
    if (arrow) Draw(canvas, arrow, arrowRect, 0, ButtonStateToSkinState(state));
}

// A clDefault even or odd colour counts as missing.
TColor TdxSkinLookAndFeelPainter::GetContentEvenColor() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // A null info, a missing colour or a clDefault value all end at the inherited colour.
    TColor color = info ? ColorOf(info->ContentEvenColor) : clDefault;
    return color != clDefault ? color : TcxOffice11LookAndFeelPainter::GetContentEvenColor();
}

TColor TdxSkinLookAndFeelPainter::GetContentOddColor() const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // Same rule as the even colour, with ContentOddColor.
    TColor color = info ? ColorOf(info->ContentOddColor) : clDefault;
    return color != clDefault ? color : TcxOffice11LookAndFeelPainter::GetContentOddColor();
}

TColor TdxSkinLookAndFeelPainter::GetEditorBackColor(bool disabled) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // disabled picks EditorsBackgroundDisabledColor, otherwise EditorsBackgroundColor.
    TdxSkinColor* color =
        info ? (disabled ? info->EditorsBackgroundDisabledColor : info->EditorsBackgroundColor) : nullptr;
    return color ? color->Value() : TcxOffice11LookAndFeelPainter::GetEditorBackColor(disabled);
}

TColor TdxSkinLookAndFeelPainter::GetEditorTextColor(bool disabled) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // disabled picks EditorsTextDisabledColor, otherwise EditorsTextColor.
    TdxSkinColor* color =
        info ? (disabled ? info->EditorsTextDisabledColor : info->EditorsTextColor) : nullptr;
    return color ? color->Value() : TcxOffice11LookAndFeelPainter::GetEditorTextColor(disabled);
}

void TdxSkinLookAndFeelPainter::PaintWindowBackground(TcxCanvas* canvas, const TRect& r) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // The window background is a flat fill in FormContent's Color; no element image is drawn.
    if (info && info->FormContent)
        canvas->FillRectColor(r, info->FormContent->Color());
    else
        TcxOffice11LookAndFeelPainter::PaintWindowBackground(canvas, r);
}

TColor TdxSkinLookAndFeelPainter::GetGroupBoxTextColor(int captionSide) const {
    // The caption element of the given side supplies the text colour. A side outside 0..3 gives
    // null and thus the inherited colour.
    TdxSkinElement* caption = GroupBoxElement(GetSkinInfo(), true, captionSide);
    return caption ? caption->TextColor() : TcxOffice11LookAndFeelPainter::GetGroupBoxTextColor(captionSide);
}

TRect TdxSkinLookAndFeelPainter::CalcButtonGroupBorders(int count, int index) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->EditorButton)
        return TcxOffice11LookAndFeelPainter::CalcButtonGroupBorders(count, index);
    // The button's frame around a navigator glyph, split evenly on both sides.
    const TSize frame = FrameSizeOf(info->EditorButton), glyph = GetNavigatorGlyphSize();
    const int dx = (frame.cx - glyph.cx) / 2, dy = (frame.cy - glyph.cy) / 2;
    return TRect{dx, dy, dx, dy};
}

void TdxSkinLookAndFeelPainter::GetNavButtonMetrics(bool next, TRect& sides, TSize& arrowSize) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* button =
        info ? (next ? info->SchedulerNavButtonNext : info->SchedulerNavButtonPrev) : nullptr;
    TdxSkinElement* arrow =
        info ? (next ? info->SchedulerNavButtonNextArrow : info->SchedulerNavButtonPrevArrow) : nullptr;
    // Both the button and its arrow element are needed. The sides are the button's content offset,
    // and the arrow size is the arrow's frame size.
    if (!button || !arrow) return TcxOffice11LookAndFeelPainter::GetNavButtonMetrics(next, sides, arrowSize);
    sides = OffsetOf(button);
    arrowSize = FrameSizeOf(arrow);
}

void TdxSkinLookAndFeelPainter::CalcNavButtonRects(bool next, bool collapsed, TSize prevTextSize,
                                                   TSize nextTextSize, TRect& bounds, TRect& textRect,
                                                   TRect& arrowRect) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    TdxSkinElement* button =
        info ? (next ? info->SchedulerNavButtonNext : info->SchedulerNavButtonPrev) : nullptr;
    // A skin without the button element gives a minimum of 0, which leaves bounds alone.
    const int minWidth = button ? button->MinSize().Width() : 0;
    // A narrow button grows away from the edge it stands on.
    if (minWidth > 0 && bounds.right - bounds.left < minWidth) {
        // A next button 100..110 wide with a minimum of 16 gets its left moved to 94. A previous
        // button keeps its left and moves its right instead. The base class then works out the
        // text and arrow rects from the adjusted bounds.
        if (next)
            bounds.left = bounds.right - minWidth;
        else
            bounds.right = bounds.left + minWidth;
    }
    TcxOffice11LookAndFeelPainter::CalcNavButtonRects(next, collapsed, prevTextSize, nextTextSize, bounds,
                                                      textRect, arrowRect);
}

void TdxSkinLookAndFeelPainter::PaintHeaderSimple(TcxCanvas* canvas, const TRect& bounds,
                                                  const TRect& textRect, TcxNeighbors adjacent,
                                                  TcxBorders sides, TcxButtonPaintState state,
                                                  TAlignment horzAlign, TcxAlignmentVert vertAlign,
                                                  bool textWrap, bool ellipsis, const AnsiString& text,
                                                  TFont* font, TColor textColor, TColor fillColor,
                                                  const TcxDrawBackgroundEvent& onDrawBackground) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->Header)
        return TcxOffice11LookAndFeelPainter::PaintHeaderSimple(
            canvas, bounds, textRect, adjacent, sides, state, horzAlign, vertAlign, textWrap, ellipsis, text,
            font, textColor, fillColor, onDrawBackground);
    // Forwards to PaintHeader with isLast and isGroup false.
    PaintHeader(canvas, bounds, textRect, adjacent, sides, state, horzAlign, vertAlign, textWrap, ellipsis,
                text, font, textColor, fillColor, onDrawBackground, false, false);
}

void TdxSkinLookAndFeelPainter::PaintFooterCell(TcxCanvas* canvas, const TRect& bounds, TAlignment horzAlign,
                                                TcxAlignmentVert vertAlign, bool textWrap,
                                                const AnsiString& text, TFont* font, TColor textColor,
                                                TColor fillColor,
                                                const TcxDrawBackgroundEvent& onDrawBackground) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->FooterCell)
        return TcxOffice11LookAndFeelPainter::PaintFooterCell(canvas, bounds, horzAlign, vertAlign, textWrap,
                                                              text, font, textColor, fillColor,
                                                              onDrawBackground);
    // The cell element fills bounds before the text, which goes into the footer cell's text rect
    // with no ellipsis.
    Draw(canvas, info->FooterCell, bounds);
    PaintCellContent(canvas, CalcFooterCellInnerRect(bounds), CalcFooterCellTextRect(bounds), bpsNormal,
                     horzAlign, vertAlign, textWrap, false, text, font, textColor, fillColor,
                     onDrawBackground, true);
    // The footer panel drawn afterwards must not cover the cell.
    canvas->ExcludeFromClip(bounds);
}

void TdxSkinLookAndFeelPainter::PaintFooterBackground(TcxCanvas* canvas, const TRect& r,
                                                      const TcxPaintParams& params) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    // A params bitmap always sends the background to the inherited painter.
    if (!info || !info->FooterPanel || params.Bitmap)
        return TcxOffice11LookAndFeelPainter::PaintFooterBackground(canvas, r, params);
    // The panel's own borders fall outside R; its top edge one pixel above it.
    const TRect offset = OffsetOf(info->FooterPanel);
    Draw(canvas, info->FooterPanel,
         TRect{r.left - offset.left, r.top - 1, r.right + offset.right, r.bottom + offset.bottom});
}

void TdxSkinLookAndFeelPainter::PaintPanelBody(TcxCanvas* canvas, const TRect& r, bool withBorder) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->GroupPanelNoBorder)
        return TcxOffice11LookAndFeelPainter::PaintPanelBody(canvas, r, withBorder);
    // The borderless panel fills r, and the frame is added over it only when withBorder is set.
    Draw(canvas, info->GroupPanelNoBorder, r);
    if (withBorder) PaintPanelFrame(canvas, r);
}

void TdxSkinLookAndFeelPainter::PaintIndicatorCell(TcxCanvas* canvas, const TRect& r, int kind, TColor color,
                                                   const TcxDrawBackgroundEvent& onDrawBackground,
                                                   bool isLast) const {
    TdxSkinLookAndFeelPainterInfo* info = GetSkinInfo();
    if (!info || !info->Header)
        return TcxOffice11LookAndFeelPainter::PaintIndicatorCell(canvas, r, kind, color, onDrawBackground,
                                                                 isLast);
    // Indicator cells stand in a column: the cell above draws the shared edge.
    const TcxNeighbors neighbours{bTop, bBottom};
    // The cell is raised by the header border width, so its top edge overlaps the cell above. With
    // top and bottom neighbours, GetHeaderBorders drops the top edge.
    const TRect cell{r.left, r.top - GetHeaderBorderWidth(), r.right, r.bottom};
    // Empty text makes PaintCellContent return at once, so only the header frame is drawn; the
    // glyph then goes into the original r.
    PaintHeader(canvas, cell, cell, neighbours, GetHeaderBorders(neighbours), bpsNormal, taLeftJustify, vaTop,
                false, false, "", nullptr, clDefault, color, onDrawBackground);
    PaintIndicatorGlyph(canvas, r, kind);
}

void TdxSkinLookAndFeelPainter::PaintIndicatorCellPlain(
    TcxCanvas* canvas, const TRect& r, int kind, TColor color,
    const TcxDrawBackgroundEvent& onDrawBackground) const {
    // Forwards with isLast at its declared default.
    PaintIndicatorCell(canvas, r, kind, color, onDrawBackground);
}

void TdxSkinLookAndFeelPainter::PaintMonthHeader(TcxCanvas* canvas, const TRect& bounds,
                                                 const AnsiString& text, TcxNeighbors neighbors,
                                                 const TcxPaintParams& params, int arrows, int arrowInset,
                                                 const TcxDrawBackgroundEvent& onDrawBackground) const {
    // No skin check is made here; PaintHeader itself falls back when the skin has no Header. The
    // text is centred both ways in the font and colours of params.
    PaintHeader(canvas, bounds, bounds, neighbors, GetHeaderBorders(neighbors), bpsNormal, taCenter, vaCenter,
                false, false, text, params.Font, params.TextColor, params.Color, onDrawBackground);
    // The arrows are always drawn in clWindowText, whatever params holds.
    PaintMonthHeaderArrows(canvas, bounds, arrows, arrowInset, clWindowText);
}
