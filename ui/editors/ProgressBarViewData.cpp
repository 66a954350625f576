/*
 * The view data carries the progress bar's properties into its view info and lays the bar out.
 * ReadProperties copies each setting into the view info, turning colours into RGB and moving the
 * peak along with the position. CalculateLayout runs the base layout, reads the properties, feeds
 * them to the window-free layout function, refreshes the foreground image, and hands the result to
 * the view info. The properties' one-shot ImageChanged and PositionChanged flags are cleared here
 * after use.
 */
#include "ui/editors/ProgressBarViewData.h"

#include <climits>

#include "ui/core/Geometry.h"
#include "ui/core/GraphicsRoutines.h"
#include "ui/editors/framework/Edit.h"

TcxCustomProgressBarProperties* TcxCustomProgressBarViewData::ProgressProperties() const {
    return dynamic_cast<TcxCustomProgressBarProperties*>(Properties);
}

void TcxCustomProgressBarViewData::ReadProperties(TcxCustomProgressBarViewInfo* vi) {
    TcxCustomProgressBarProperties* p = ProgressProperties();
    // Properties of any other class leave the view info unchanged.
    if (!p) return;
    vi->SetAnimationPath(p->AnimationPath());
    vi->AnimationRestartDelay = p->AnimationRestartDelay();
    vi->SetAnimationSpeed(p->AnimationSpeed());
    vi->BeginColor = ColorToRGB(p->BeginColor());
    vi->EndColor = ColorToRGB(p->EndColor());
    vi->BarBevelOuter = p->BarBevelOuter();
    vi->SetMarquee(p->Marquee());
    vi->Min = p->Min();
    vi->Max = p->Max();
    vi->SetOrientation(p->Orientation());
    vi->ShowText = p->ShowText();
    vi->ShowTextStyle = p->ShowTextStyle();
    vi->Text = p->Text();
    vi->TextOrientation = p->TextOrientation();
    vi->SolidTextColor = p->SolidTextColor();
    vi->SetBarStyle(p->BarStyle());
    vi->BorderWidth = p->BorderWidth();
    vi->OverloadValue = p->OverloadValue();
    vi->OverloadBeginColor = ColorToRGB(p->OverloadBeginColor());
    vi->OverloadEndColor = ColorToRGB(p->OverloadEndColor());
    vi->ShowOverload = p->ShowOverload();
    // UpdatePeak runs on every read, so the stored peak follows the position the view info already
    // holds, normally the one EditValueToViewInfo set.
    vi->PeakValue = p->UpdatePeak(vi->Position);
    vi->PeakColor = ColorToRGB(p->PeakColor());
    vi->PeakSize = p->PeakSize();
    vi->ShowPeak = p->ShowPeak();
    // In place, the view info's own Transparent flag decides. Standalone, the editor's flag
    // decides, and the result is false when there is no editor.
    vi->DrawTransparent = InplaceMode ? vi->Transparent : (Edit && Edit->Transparent());
    vi->NativeLook = NativeLook;
}

void TcxCustomProgressBarViewData::CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button,
                                                   TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                                   bool isMouseEvent) {
    TcxCustomEditViewData::CalculateLayout(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = dynamic_cast<TcxCustomProgressBarViewInfo*>(viewInfo);
    // The bar has no text offsets: its text may take the whole client rect (auto size measures
    // by its width).
    if (vi) vi->TextRect = vi->ContentRect;
    // An unbounded width or height ends the layout after the text rectangle, so nothing below is
    // laid out against it.
    if (bounds.right == INT_MAX || bounds.bottom == INT_MAX) return;
    TcxCustomProgressBarProperties* properties = ProgressProperties();
    if (!vi || !properties) return;
    // A draw font, when set, replaces the view info's font.
    if (vi->DrawFont) vi->Font().Assign(*vi->DrawFont);
    ReadProperties(vi);

    TcxProgressBarLayoutInput in;
    in.Bounds = bounds;
    in.ClientRect = vi->ContentRect;
    in.InPlace = InplaceMode;
    in.NativeLook = vi->NativeLook;
    in.BarStyle = vi->BarStyle();
    in.Orientation = vi->Orientation();
    in.BorderWidth = vi->BorderWidth;
    in.Marquee = vi->Marquee();
    in.Min = vi->Min;
    in.Max = vi->Max;
    in.Position = vi->Position;
    in.ShowOverload = vi->ShowOverload;
    in.OverloadValue = vi->OverloadValue;
    in.ShowPeak = vi->ShowPeak;
    in.PeakValue = vi->PeakValue;
    in.PeakSize = vi->PeakSize;
    const TcxProgressBarLayout layout = CalculateProgressBarLayout(in);

    TBitmap& image = vi->ForegroundImage();
    // The image is copied only when flagged as changed or when the view info holds none. With no
    // property image it is set to 0×0, which stays empty, so this branch runs on every layout.
    if (properties->ImageChanged || image.Empty()) {
        if (properties->HasForegroundImage())
            image.Assign(*properties->ForegroundImage());
        else
            image.SetSize(0, 0);
        properties->ImageChanged = false;
        if (properties->TransparentImage() && !image.Empty()) {
            // Flattened once over the background, so that painting tiles it as it is.
            TBitmap flat(image.Width(), image.Height());
            RECT all{0, 0, image.Width(), image.Height()};
            // The background is the fill colour at this moment. A later FillColor change alone
            // does not flatten the image again until ImageChanged is set.
            HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(vi->FillColor)));
            FillRect(flat.Canvas().Handle(), &all, brush);
            DeleteObject(brush);
            image.SetTransparent(true);
            flat.Canvas().Draw(0, 0, image);
            image.SetTransparent(false);
            image.Assign(flat);
        }
    }

    // Only a position-only change that is not forced lets ApplyLayout keep a shown layout that did
    // not move. The flag is cleared so that the next layout replaces the shown one in full.
    vi->ApplyLayout(layout, properties->PositionChanged && !ForceLayout);
    properties->PositionChanged = false;
}

void TcxCustomProgressBarViewData::EditValueToViewInfo(TcxCanvas&, const Variant& value,
                                                       TcxCustomEditViewInfo* viewInfo) {
    auto* vi = dynamic_cast<TcxCustomProgressBarViewInfo*>(viewInfo);
    TcxCustomProgressBarProperties* properties = ProgressProperties();
    if (!vi || !properties) return;
    // At design time the value is ignored and the bar shows 30 before clamping.
    vi->Position = IsDesigning ? 30.0 : ProgressBarValueToNumber(value);
    vi->Position = properties->AdjustPosition(vi->Position);
}

TSize TcxCustomProgressBarViewData::GetTextContentSize(TcxCanvas& canvas, const Variant& value, int width) {
    TSize size = TcxCustomEditViewData::GetTextContentSize(canvas, value, width);
    int filled = 0;
    if (Edit)
        if (auto* vi = dynamic_cast<TcxCustomProgressBarViewInfo*>(Edit->EditViewInfo()))
            filled = GetRectWidth(vi->FilledRect);
    // For example, with a filled width of 40, a standalone bar without the native look adds 40 + 4
    // + 3 = 47 to the width, and an in-place or native one adds 43. The height grows by one line
    // of the style's font.
    size.cx += filled + (InplaceMode || NativeLook ? 0 : 4) + 3;
    if (Style) size.cy += canvas.MeasureFontHeight(*Style->GetEffectiveFont());
    return size;
}

// The properties' class slots: their view data and view info.
TcxCustomEditViewDataClass TcxCustomProgressBarProperties::ViewDataClass() const {
    return TcxCustomEditViewData::ClassOf<TcxCustomProgressBarViewData>();
}

TcxContainerViewInfoClass TcxCustomProgressBarProperties::ViewInfoClass() const {
    // Each call of the factory makes a new progress bar view info.
    return []() -> std::unique_ptr<TcxContainerViewInfo> { return std::make_unique<TcxCustomProgressBarViewInfo>(); };
}
