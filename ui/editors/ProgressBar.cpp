/*
 * Progress bar settings: most setters store a value and call NotifyChanged only when it changes,
 * and a few couple values together, such as an animation bar style choosing the begin colour,
 * marquee or a non-empty text forcing the text style, and Min and Max clamping each other and the
 * overload and peak values. Min and Max go through the assigned-values of the edit properties and
 * read 0 and 100 until assigned. Edit values become numbers for display, and the text gains " %"
 * under the percent style. The filter helper builds on the spin edit helper and copies the bar's
 * range; the unit functions register and unregister the properties and that helper.
 */
#include "ui/editors/ProgressBar.h"

#include <algorithm>

#include "platform/core/FormatSettings.h"
#include "platform/core/Strings.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/FilterEditHelper.h"

const char* const ProgressBarAnimationPathNames[2] = {"cxapCycle", "cxapPingPong"};
const char* const ProgressBarBevelOuterNames[3] = {"cxbvNone", "cxbvLowered", "cxbvRaised"};
const char* const ProgressBarOrientationNames[2] = {"cxorHorizontal", "cxorVertical"};
const char* const ProgressBarTextStyleNames[3] = {"cxtsPercent", "cxtsPosition", "cxtsText"};
const char* const ProgressBarBarStyleNames[8] = {"cxbsSolid",       "cxbsLEDs",         "cxbsGradient",
                                                 "cxbsGradientLEDs", "cxbsBitmap",       "cxbsBitmapLEDs",
                                                 "cxbsAnimation",    "cxbsAnimationLEDs"};

// Four of the eight bar styles draw in LEDs.
bool IsLEDStyle(TcxProgressBarBarStyle style) {
    return style == cxbsLEDs || style == cxbsGradientLEDs || style == cxbsBitmapLEDs ||
           style == cxbsAnimationLEDs;
}

bool IsAnimationStyle(TcxProgressBarBarStyle style) {
    return style == cxbsAnimation || style == cxbsAnimationLEDs;
}

// Strings are parsed with the format settings: "12.5" gives 12.5 where the decimal separator is a
// period, and "abc" gives 0. Numbers and dates give their double; any other variant gives 0.
double ProgressBarValueToNumber(const Variant& value) {
    if (value.IsString()) {
        double number = 0;
        return TryStrToFloat(value.AsAnsiString(), number, FormatSettings()) ? number : 0.0;
    }
    if (value.IsNumeric() || value.VarType() == varDate) return value.AsDouble();
    return 0.0;
}

// ---------------------------------------------------------------------------------------------
namespace {
// One notification for a setter that changes several values.
class TPropertiesUpdate {
public:
    // EndUpdate runs on every way out of the scope, exceptions included.
    explicit TPropertiesUpdate(TcxCustomEditProperties* properties) : properties_(properties) {
        properties_->BeginUpdate();
    }
    ~TPropertiesUpdate() { properties_->EndUpdate(); }
    TPropertiesUpdate(const TPropertiesUpdate&) = delete;
    TPropertiesUpdate& operator=(const TPropertiesUpdate&) = delete;

private:
    TcxCustomEditProperties* properties_;
};

double OwnerValue(TcxCustomEditPropertiesValues* values, bool max) {
    auto* owner = dynamic_cast<TcxCustomProgressBarProperties*>(values->Owner);
    // Values whose owner is not progress bar properties count as 0.
    if (!owner) return 0;
    return max ? owner->Max() : owner->Min();
}
} // namespace

bool TcxProgressBarPropertiesValues::IsMaxStored() const {
    // True only while Max is assigned and the owner's Max reads 0 or there is no progress bar
    // owner.
    return Max() && OwnerValue(const_cast<TcxProgressBarPropertiesValues*>(this), true) == 0;
}

bool TcxProgressBarPropertiesValues::IsMinStored() const {
    return Min() && OwnerValue(const_cast<TcxProgressBarPropertiesValues*>(this), false) == 0;
}

// ---------------------------------------------------------------------------------------------
TcxCustomProgressBarProperties::TcxCustomProgressBarProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner) {}

TcxCustomProgressBarProperties::~TcxCustomProgressBarProperties() = default;

template <class T> void TcxCustomProgressBarProperties::Store(T& field, T value) {
    // An equal value changes nothing and sends no notification.
    if (field == value) return;
    field = value;
    NotifyChanged();
}

TcxProgressBarPropertiesValues* TcxCustomProgressBarProperties::AssignedValues() {
    return static_cast<TcxProgressBarPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
}

void TcxCustomProgressBarProperties::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TcxCustomProgressBarProperties*>(source);
    // A source of another kind only gets the base assignment.
    if (!other) {
        TcxCustomEditProperties::Assign(source);
        return;
    }
    TPropertiesUpdate update(this);
    {
        TcxCustomEditProperties::Assign(source);
        SetAnimationPath(other->AnimationPath());
        SetAnimationRestartDelay(other->AnimationRestartDelay());
        SetAnimationSpeed(other->AnimationSpeed());
        SetBeginColor(other->BeginColor());
        SetBarBevelOuter(other->BarBevelOuter());
        SetEndColor(other->EndColor());
        // A source without an image passes nullptr, which drops this image.
        SetForegroundImage(other->foregroundImage_.get());
        // Marquee before the text style, since SetShowTextStyle refuses anything but cxtsText
        // under marquee.
        SetMarquee(other->Marquee());
        // Min and Max clamp each other as they go; the overload value comes after them so it is
        // clamped to the new range.
        SetMin(other->Min());
        SetMax(other->Max());
        SetOrientation(other->Orientation());
        SetShowText(other->ShowText());
        // The text before its style: a text that is not empty would choose cxtsText itself.
        SetText(other->Text());
        SetShowTextStyle(other->ShowTextStyle());
        SetTextOrientation(other->TextOrientation());
        SetSolidTextColor(other->SolidTextColor());
        SetBarStyle(other->BarStyle());
        // The bar style may have chosen the animation colour; the source's colour holds.
        SetBeginColor(other->BeginColor());
        SetTransparentImage(other->TransparentImage());
        SetBorderWidth(other->BorderWidth());
        SetOverloadValue(other->OverloadValue());
        SetShowOverload(other->ShowOverload());
        SetOverloadBeginColor(other->OverloadBeginColor());
        SetOverloadEndColor(other->OverloadEndColor());
        SetPeakValue(other->PeakValue());
        SetShowPeak(other->ShowPeak());
        SetPeakColor(other->PeakColor());
        SetPeakSize(other->PeakSize());
    }
}

void TcxCustomProgressBarProperties::SetAnimationPath(TcxProgressBarAnimationPath value) {
    Store(animationPath_, value);
}

void TcxCustomProgressBarProperties::SetAnimationRestartDelay(unsigned value) {
    Store(animationRestartDelay_, value);
}

void TcxCustomProgressBarProperties::SetAnimationSpeed(unsigned value) {
    // Speeds above cxProgressBarMaxAnimationSpeed are capped to it.
    Store(animationSpeed_, static_cast<TcxProgressBarAnimationSpeed>(
                               std::min<unsigned>(value, cxProgressBarMaxAnimationSpeed)));
}

void TcxCustomProgressBarProperties::SetBarBevelOuter(TcxProgressBarBevelOuter value) {
    Store(barBevelOuter_, value);
}

void TcxCustomProgressBarProperties::SetBarStyle(TcxProgressBarBarStyle value) {
    if (barStyle_ == value) return;
    barStyle_ = value;
    // The colour is overwritten without its own notification; the one below covers both.
    if (IsAnimationStyle(value)) beginColor_ = cxProgressBarAnimationColor;
    NotifyChanged();
}

void TcxCustomProgressBarProperties::SetBeginColor(TColor value) {
    Store(beginColor_, value);
}

void TcxCustomProgressBarProperties::SetBorderWidth(TcxBorderWidth value) {
    Store(borderWidth_, value);
}

void TcxCustomProgressBarProperties::SetEndColor(TColor value) {
    Store(endColor_, value);
}

TBitmap* TcxCustomProgressBarProperties::ForegroundImage() {
    // Created on first request; its later changes notify through OnChange.
    if (!foregroundImage_) {
        foregroundImage_ = std::make_unique<TBitmap>();
        foregroundImage_->OnChange = [this](TObject*) { NotifyChanged(); };
    }
    return foregroundImage_.get();
}

void TcxCustomProgressBarProperties::SetForegroundImage(TBitmap* value) {
    // nullptr drops the image, and a later ForegroundImage call creates an empty one; passing the
    // current image copies nothing.
    if (value) {
        if (value != foregroundImage_.get()) {
            TBitmap* image = ForegroundImage();
            // One notification for the replacement, below.
            TNotifyEvent onChange = std::move(image->OnChange);
            image->OnChange = nullptr;
            image->Assign(*value);
            image->OnChange = std::move(onChange);
        }
    } else {
        foregroundImage_.reset();
    }
    // Marks the image changed and notifies even when nothing was copied.
    ImageChanged = true;
    NotifyChanged();
}

void TcxCustomProgressBarProperties::SetMarquee(bool value) {
    if (marquee_ == value) return;
    marquee_ = value;
    // While marquee is on, SetShowTextStyle accepts only cxtsText.
    if (value) showTextStyle_ = cxtsText;
    NotifyChanged();
}

void TcxCustomProgressBarProperties::SetMax(double value) {
    TPropertiesUpdate update(this);
    SetMaxValue(value);
    double max = Max();
    // Example: Min 50, Overload 40, SetMax(30) makes Min 30 and Overload 30; both are written
    // inside the update.
    if (Min() > max) SetMinValue(max);
    if (overloadValue_ > max) overloadValue_ = max;
    if (peakValue_ > max) peakValue_ = max;
}

void TcxCustomProgressBarProperties::SetMin(double value) {
    TPropertiesUpdate update(this);
    SetMinValue(value);
    double min = Min();
    // Raising Max goes through SetMax, which clamps overload and peak to the new Max before they
    // are raised here to Min.
    if (Max() < min) SetMax(min);
    if (overloadValue_ < min) overloadValue_ = min;
    if (peakValue_ < min) peakValue_ = min;
}

void TcxCustomProgressBarProperties::SetOrientation(TcxProgressBarOrientation value) {
    Store(orientation_, value);
}

void TcxCustomProgressBarProperties::SetOverloadBeginColor(TColor value) {
    Store(overloadBeginColor_, value);
}

void TcxCustomProgressBarProperties::SetOverloadEndColor(TColor value) {
    Store(overloadEndColor_, value);
}

void TcxCustomProgressBarProperties::SetOverloadValue(double value) {
    double max = Max(), min = Min();
    // Max first, then Min: with Max below Min (never left so by the setters) Min wins.
    value = std::max(std::min(value, max), min);
    Store(overloadValue_, value);
}

void TcxCustomProgressBarProperties::SetPeakColor(TColor value) {
    Store(peakColor_, value);
}

void TcxCustomProgressBarProperties::SetPeakSize(TcxNaturalNumber value) {
    // Zero is ignored and the old size stays.
    if (value < 1) return;
    Store(peakSize_, value);
}

void TcxCustomProgressBarProperties::SetPeakValue(double value) {
    // Unlike the overload value, the peak is stored without clamping.
    Store(peakValue_, value);
}

void TcxCustomProgressBarProperties::SetShowOverload(bool value) {
    Store(showOverload_, value);
}

void TcxCustomProgressBarProperties::SetShowPeak(bool value) {
    Store(showPeak_, value);
}

void TcxCustomProgressBarProperties::SetShowText(bool value) {
    Store(showText_, value);
}

void TcxCustomProgressBarProperties::SetShowTextStyle(TcxProgressBarTextStyle value) {
    if (marquee_ && value != cxtsText) return;
    Store(showTextStyle_, value);
}

void TcxCustomProgressBarProperties::SetSolidTextColor(bool value) {
    Store(solidTextColor_, value);
}

void TcxCustomProgressBarProperties::SetText(const AnsiString& value) {
    if (text_ == value) return;
    text_ = value;
    // An empty text leaves the style as it was.
    if (!value.empty()) showTextStyle_ = cxtsText;
    NotifyChanged();
}

void TcxCustomProgressBarProperties::SetTextOrientation(TcxProgressBarOrientation value) {
    Store(textOrientation_, value);
}

void TcxCustomProgressBarProperties::SetTransparentImage(bool value) {
    Store(transparentImage_, value);
}

double TcxCustomProgressBarProperties::GetMaxValue() {
    // Without an assigned Max the bar's maximum is 100; GetMinValue likewise gives 0.
    return AssignedValues()->Max() ? TcxCustomEditProperties::GetMaxValue() : 100.0;
}

double TcxCustomProgressBarProperties::GetMinValue() {
    return AssignedValues()->Min() ? TcxCustomEditProperties::GetMinValue() : 0.0;
}

double TcxCustomProgressBarProperties::UpdatePeak(double position) {
    // The stored peak is clamped to the range and the position wins when larger; the position
    // itself is not clamped. Example with Min 0 and Max 100: peak 120 and position 60 give 100,
    // while position 150 gives 150.
    double result = std::max(position, std::min(Max(), std::max(Min(), peakValue_)));
    // The stored peak only grows: 120 stays after the first case above, 150 is kept after the
    // second.
    peakValue_ = std::max(result, peakValue_);
    return result;
}

double TcxCustomProgressBarProperties::AdjustPosition(double position) {
    double max = Max(), min = Min();
    // Example: in 0..100 a position of 130 becomes 100; with Max equal to or below Min the
    // position passes unchanged.
    if (max > min) position = std::min(max, std::max(min, position));
    return position;
}

void TcxCustomProgressBarProperties::EditValueToDisplay(const Variant& editValue, Variant& displayValue,
                                                        bool) {
    // Focus plays no part in the display value.
    displayValue = Variant(ProgressBarValueToNumber(editValue));
}

AnsiString TcxCustomProgressBarProperties::DisplayText(const Variant& value) {
    AnsiString text = FloatToStr(ProgressBarValueToNumber(value));
    // The value is shown as it is, not as a share of the range: 42 gives "42 %". Any other style
    // gives the number alone.
    if (showTextStyle_ == cxtsPercent) text += " %";
    return text;
}

WideString TcxCustomProgressBarProperties::FormatDisplayText(const Variant& value) {
    return AnsiToWide(DisplayText(value));
}

// ---------------------------------------------------------------------------------------------
void TcxFilterProgressBarHelper::SetUpFilterProperties(TcxCustomEditProperties* properties,
                                                       TcxCustomEditProperties* source, bool keepButtons) const {
    TcxFilterSpinEditHelper::SetUpFilterProperties(properties, source, keepButtons);
    // Two buttons are added after the spin helper's own setup.
    properties->Buttons()->Add();
    properties->Buttons()->Add();
    // A source that is not a progress bar leaves the range as the spin helper set it.
    if (auto* bar = dynamic_cast<TcxCustomProgressBarProperties*>(source)) {
        properties->SetMinValue(bar->Min());
        properties->SetMaxValue(bar->Max());
    }
}

// ---------------------------------------------------------------------------------------------
void ProgressBarUnitInitialize() {
    GetEditPropertiesClassList()->Register(TcxProgressBarProperties::StaticClass(),
                                           "ProgressBar|Represents a ProgressBar");
    GetFilterEditsController()->Register(TcxProgressBarProperties::StaticClass(),
                                         FilterEditHelperClass<TcxFilterProgressBarHelper>());
}

void ProgressBarUnitFinalize() {
    // Each list is checked for existence first, so finalizing creates neither list.
    if (FilterEditsControllerExists())
        GetFilterEditsController()->Unregister(TcxProgressBarProperties::StaticClass(),
                                               FilterEditHelperClass<TcxFilterProgressBarHelper>());
    if (EditPropertiesClassListExists())
        GetEditPropertiesClassList()->Unregister(TcxProgressBarProperties::StaticClass());
}
