/*
 * Keeps a process-wide list of every live editor properties object and implements their batched
 * change notification, optional values and alignment. Each setter changes a field and calls
 * NotifyChanged, which either calls ChangedHandler or, while an update is open, notifications are
 * locked or the owner is being destroyed, only marks a change pending for the outermost
 * EndUpdate(true). MaxValue, MinValue and ReadOnly return their own field only while the matching
 * flag in the assigned-values object is set, else the provider's preset, else false or zero.
 * Alignment lives twice: storedAlignment_ holds what was set, and alignment_ is a public copy
 * rebuilt from it on each Alignment() call, whose changes flow back through HandleAlignmentChange.
 * A default values provider walks the live list when it goes, so no properties object keeps a
 * pointer to it.
 */
#include "ui/editors/framework/EditProperties.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/EditRepository.h"
#include "ui/editors/framework/EditorStrings.h"
#include "ui/editors/framework/Variants.h"

namespace {
// Every live properties object. Made at the editor unit's start or by the first properties
// object, whichever comes first.
std::unique_ptr<std::vector<TcxCustomEditProperties*>> liveProperties;

// Creates the list on demand, so a properties object constructed before EditPropertiesInitialize
// still registers.
std::vector<TcxCustomEditProperties*>& LiveProperties() {
    if (!liveProperties) liveProperties = std::make_unique<std::vector<TcxCustomEditProperties*>>();
    return *liveProperties;
}

// The text of a display value; Empty and Null read as no text.
AnsiString DisplayText(const Variant& value) {
    return value.IsEmptyOrNull() ? AnsiString() : value.AsAnsiString();
}

// Raises the properties' update depth for a scope, so that the changes made in it give one
// notification at its end, also when an exception passes.
class TUpdateScope {
public:
    explicit TUpdateScope(TcxCustomEditProperties* properties, bool notify = true)
        : properties_(properties), notify_(notify) {
        properties_->BeginUpdate();
    }
    ~TUpdateScope() { properties_->EndUpdate(notify_); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TcxCustomEditProperties* properties_;
    bool notify_;
};
} // namespace

int EditPropertiesCount() {
    // After EditPropertiesFinalize the count reads 0, so a provider's detach loop does nothing.
    return liveProperties ? static_cast<int>(liveProperties->size()) : 0;
}

TcxCustomEditProperties* EditPropertiesAt(int index) {
    // An index equal to the count is already out of range and throws EListError.
    if (index < 0 || index >= EditPropertiesCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return (*liveProperties)[static_cast<size_t>(index)];
}

void EditPropertiesInitialize() {
    LiveProperties();
}

// Properties still alive at the end (owned by objects that outlive the unit) simply leave no list.
void EditPropertiesFinalize() {
    // Destructors that run after this skip their removal, because they test liveProperties first.
    liveProperties.reset();
}

// ---------------------------------------------------------------------------------------------
TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider() {
    DetachFromProperties();
}

void TcxCustomEditDefaultValuesProvider::DetachFromProperties() {
    // The comparison uses the same interface pointer that SetDefaultValuesProvider stored.
    IcxEditDefaultValuesProvider* self = this;
    for (int i = 0; i < EditPropertiesCount(); ++i) {
        TcxCustomEditProperties* properties = EditPropertiesAt(i);
        // In the base class this only clears provider_, so the list and the loop index stay valid.
        if (properties->DefaultValuesProvider() == self) properties->DropDefaultValuesProvider();
    }
}

// ---------------------------------------------------------------------------------------------
void TcxCustomEditPropertiesValues::SetFlag(bool& flag, bool value) {
    // An equal value returns without notifying, so setting a flag to its current state never
    // reaches the owner.
    if (flag == value) return;
    flag = value;
    if (Owner) Owner->NotifyChanged();
}

void TcxCustomEditPropertiesValues::ResetAssigned() {
    // Without an owner, the flags are cleared directly and nobody is told.
    if (!Owner) {
        maxValue_ = minValue_ = readOnly_ = false;
        return;
    }
    TUpdateScope update(Owner);
    SetMaxValue(false);
    SetMinValue(false);
    SetReadOnly(false);
}

void TcxCustomEditPropertiesValues::Assign(TPersistent* source) {
    // Sources of any other class go to TPersistent::Assign.
    auto* values = dynamic_cast<TcxCustomEditPropertiesValues*>(source);
    if (!values) {
        TPersistent::Assign(source);
        return;
    }
    // The scope is optional because an ownerless flag set has no update to open, and SetFlag then
    // skips the notification.
    std::optional<TUpdateScope> update;
    if (Owner) update.emplace(Owner);
    SetMaxValue(values->maxValue_);
    SetMinValue(values->minValue_);
    SetReadOnly(values->readOnly_);
}

TPersistent* TcxCustomEditPropertiesValues::GetOwner() {
    return Owner;
}

// ---------------------------------------------------------------------------------------------
void TcxEditAlignment::Changed() {
    if (OnChanged) OnChanged(this);
}

void TcxEditAlignment::SetHorz(TAlignment value) {
    // This returns early only when Horz is assigned and equal. For example, an unassigned
    // taLeftJustify set to taLeftJustify still becomes assigned and fires Changed.
    if (horzAssigned_ && horz_ == value) return;
    horz_ = value;
    horzAssigned_ = true;
    Changed();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment value) {
    // Vert has no assigned flag; IsVertStored counts any value other than taTopJustify as stored.
    if (vert_ == value) return;
    vert_ = value;
    Changed();
}

void TcxEditAlignment::Reset() {
    // Only the flag is cleared, so horz_ keeps its last value. Changed fires even when Horz was
    // already unset.
    horzAssigned_ = false;
    Changed();
}

void TcxEditAlignment::Assign(TPersistent* source) {
    auto* alignment = dynamic_cast<TcxEditAlignment*>(source);
    if (!alignment) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are copied directly rather than through the setters, so exactly one Changed
    // fires.
    vert_ = alignment->vert_;
    horz_ = alignment->horz_;
    horzAssigned_ = alignment->horzAssigned_;
    Changed();
}

// ---------------------------------------------------------------------------------------------
TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* owner) : TcxInterfacedPersistent(owner) {
    // Joining the list lets a provider that goes away reach this object.
    LiveProperties().push_back(this);
    notificator_ = std::make_unique<TcxFreeNotificator>(nullptr);
    // Free notifications go to the virtual HandleFreeNotification, which does nothing in the base
    // class.
    notificator_->OnFreeNotification = [this](TComponent* component) { HandleFreeNotification(component); };
    alignment_ = std::make_unique<TcxEditAlignment>(this);
    alignment_->OnChanged = [this](TObject* sender) { HandleAlignmentChange(sender); };
    // storedAlignment_ gets no OnChanged, so code that changes it must call NotifyChanged itself,
    // as SetAlignment does.
    storedAlignment_ = std::make_unique<TcxEditAlignment>(this);
}

TcxCustomEditProperties::~TcxCustomEditProperties() {
    provider_ = nullptr;
    // The buttons' last notices must not reach a half-gone object.
    if (buttons_) buttons_->OnChange = nullptr;
    buttons_.reset();
    storedAlignment_.reset();
    assignedValues_.reset();
    alignment_.reset();
    notificator_.reset();
    // std::erase removes every entry equal to this. When the list is already gone, there is
    // nothing to remove.
    if (liveProperties) std::erase(*liveProperties, this);
}

std::unique_ptr<TcxCustomEditProperties> TcxCustomEditProperties::Create(TClass propertiesClass,
                                                                         TComponent* owner) {
    // A null class or one not derived from these properties throws before any instance is made.
    // This check is what makes the static_cast below valid.
    if (!propertiesClass || !propertiesClass->InheritsFrom(StaticClass()))
        throw EInvalidCast("Invalid class typecast");
    return std::unique_ptr<TcxCustomEditProperties>(
        static_cast<TcxCustomEditProperties*>(propertiesClass->CreateInstance(owner)));
}

std::unique_ptr<TcxCustomEditProperties> TcxCustomEditProperties::CreateBlank() const {
    // ClassType() is the dynamic class, so a descendant yields a descendant.
    return Create(ClassType(), nullptr);
}

TcxCustomEditPropertiesValues* TcxCustomEditProperties::AssignedValues() {
    // Created on first use because a virtual call made in the constructor would reach only the
    // base AssignedValuesClass. Setting Owner afterwards makes its flag changes notify these
    // properties.
    if (!assignedValues_) {
        assignedValues_ = AssignedValuesClass()->Create<TcxCustomEditPropertiesValues>();
        assignedValues_->Owner = this;
    }
    return assignedValues_.get();
}

TClass TcxCustomEditProperties::ButtonsClass() const {
    return TcxEditButtons::StaticClass();
}

TClass TcxCustomEditProperties::EditClass() const {
    return TcxCustomEdit::StaticClass();
}

TcxEditButtons* TcxCustomEditProperties::Buttons() {
    if (!buttons_) {
        buttons_ = ButtonsClass()->Create<TcxEditButtons>();
        buttons_->Owner = this;
        // Any change to the buttons becomes a NotifyChanged of these properties.
        buttons_->OnChange = [this](TObject* sender) { HandleButtonsChange(sender); };
    }
    return buttons_.get();
}

// --- change notification
bool TcxCustomEditProperties::OwnerIsDestroying() {
    // Owners that are not components, and a null owner, read as not destroying.
    auto* component = dynamic_cast<TComponent*>(Owner);
    return component && component->HasState(csDestroying);
}

bool TcxCustomEditProperties::OwnerIsWriting() {
    auto* component = dynamic_cast<TComponent*>(Owner);
    return component && component->HasState(csWriting);
}

void TcxCustomEditProperties::NotifyChanged() {
    // A held-back change is delivered only by the outermost EndUpdate(true). Clearing the lock
    // through SuspendChanged does not deliver it.
    if (notifyLocked_ || updateDepth_ > 0 || OwnerIsDestroying()) {
        changePending_ = true;
        return;
    }
    // With no handler, the change is dropped rather than kept pending.
    if (!ChangedHandler) return;
    // A copy: the handler may replace itself (an editor taking another repository item).
    TNotifyEvent handler = ChangedHandler;
    // notifyDepth_ counts handler calls in progress. The catch restores it, so a throwing handler
    // does not leave the depth raised.
    ++notifyDepth_;
    try {
        handler(this);
    } catch (...) {
        --notifyDepth_;
        throw;
    }
    --notifyDepth_;
}

void TcxCustomEditProperties::BeginUpdate() {
    // A change held back outside any update, while locked or while the owner was destroying, is
    // discarded here.
    if (updateDepth_ == 0) changePending_ = false;
    ++updateDepth_;
}

void TcxCustomEditProperties::EndUpdate(bool notify) {
    // An unbalanced EndUpdate is ignored, so the depth never goes below zero.
    if (updateDepth_ == 0) return;
    // For example: BeginUpdate twice, then SetAutoSelect(false) marks a change pending. The first
    // EndUpdate leaves depth 1; the second reaches 0 and calls NotifyChanged once.
    if (--updateDepth_ == 0 && notify && changePending_) NotifyChanged();
}

// --- values
void TcxCustomEditProperties::SetAutoSelect(bool value) {
    if (autoSelect_ == value) return;
    autoSelect_ = value;
    NotifyChanged();
}

void TcxCustomEditProperties::SetButtonLayoutMode(uint8_t value) {
    if (buttonLayoutMode_ == value) return;
    buttonLayoutMode_ = value;
    NotifyChanged();
}

void TcxCustomEditProperties::SetTransparent(bool value) {
    if (transparent_ == value) return;
    transparent_ = value;
    NotifyChanged();
}

bool TcxCustomEditProperties::UseLeftAlignmentOnEditing() const {
    // While unset, each read falls back to the virtual initial value, so a descendant's different
    // initial value shows until a value is set.
    return useLeftAlignmentOnEditing_.value_or(InitialUseLeftAlignmentOnEditing());
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool value) {
    // The comparison uses the effective value, so setting the initial value while unset leaves the
    // optional empty.
    if (UseLeftAlignmentOnEditing() == value) return;
    useLeftAlignmentOnEditing_ = value;
    NotifyChanged();
}

bool TcxCustomEditProperties::IsUseLeftAlignmentOnEditingStored() const {
    // An explicitly set value equal to the initial one is not stored.
    return UseLeftAlignmentOnEditing() != InitialUseLeftAlignmentOnEditing();
}

namespace {
using TAssignedFlagGetter = bool (TcxCustomEditPropertiesValues::*)() const;
using TAssignedFlagSetter = void (TcxCustomEditPropertiesValues::*)(bool);

// Marks the value set and stores it with one notification; nothing when it is set and equal.
template <class T>
void StoreAssigned(TcxCustomEditProperties* properties, T& field, T value, TAssignedFlagGetter assigned,
                   TAssignedFlagSetter markAssigned) {
    TcxCustomEditPropertiesValues* values = properties->AssignedValues();
    // The first set of a value equal to the field still marks it assigned.
    if ((values->*assigned)() && field == value) return;
    // The field write, the flag's own notification and the explicit one collapse into a single
    // notification at scope end. The explicit call covers the case where the flag was already set
    // and SetFlag stays silent.
    TUpdateScope update(properties);
    field = value;
    (values->*markAssigned)(true);
    properties->NotifyChanged();
}
} // namespace

bool TcxCustomEditProperties::ReadOnly() {
    // For example, with the flag set and readOnly_ false, this returns false even when the
    // provider's preset is true.
    if (AssignedValues()->ReadOnly()) return readOnly_;
    return provider_ ? provider_->ReadOnlyPreset() : false;
}

void TcxCustomEditProperties::SetReadOnly(bool value) {
    StoreAssigned(this, readOnly_, value, &TcxCustomEditPropertiesValues::ReadOnly,
                  &TcxCustomEditPropertiesValues::SetReadOnly);
}

double TcxCustomEditProperties::GetMaxValue() {
    if (AssignedValues()->MaxValue()) return maxValue_;
    return provider_ ? provider_->MaxValuePreset() : 0.0;
}

void TcxCustomEditProperties::SetMaxValue(double value) {
    StoreAssigned(this, maxValue_, value, &TcxCustomEditPropertiesValues::MaxValue,
                  &TcxCustomEditPropertiesValues::SetMaxValue);
}

double TcxCustomEditProperties::GetMinValue() {
    if (AssignedValues()->MinValue()) return minValue_;
    return provider_ ? provider_->MinValuePreset() : 0.0;
}

void TcxCustomEditProperties::SetMinValue(double value) {
    StoreAssigned(this, minValue_, value, &TcxCustomEditPropertiesValues::MinValue,
                  &TcxCustomEditPropertiesValues::SetMinValue);
}

// --- alignment
TcxEditAlignment* TcxCustomEditProperties::Alignment() {
    // The handler is taken off so that rebuilding the copy does not run HandleAlignmentChange,
    // which would write back into storedAlignment_ and notify.
    TNotifyEvent handler = std::move(alignment_->OnChanged);
    alignment_->OnChanged = nullptr;
    alignment_->Assign(storedAlignment_.get());
    // While the owner writes itself and the alignment is stored, the unresolved stored Horz is
    // kept, so the provider's preset is not written out as the stored value.
    if (!alignment_->horzAssigned_ && !(IsAlignmentStored() && OwnerIsWriting()))
        alignment_->horz_ = ResolveHorzAlignment();
    // The handler is restored so the caller's later changes flow back into storedAlignment_.
    alignment_->OnChanged = std::move(handler);
    return alignment_.get();
}

bool TcxCustomEditProperties::IsAlignmentStored() const {
    return storedAlignment_->IsHorzStored() || storedAlignment_->IsVertStored();
}

TAlignment TcxCustomEditProperties::ResolveHorzAlignment() {
    // Without a provider, the stored Horz is used even when unassigned; after
    // HandleAlignmentChange that is taLeftJustify.
    return provider_ ? provider_->HorzAlignmentPreset() : storedAlignment_->Horz();
}

void TcxCustomEditProperties::HandleAlignmentChange(TObject*) {
    // For example, with a provider giving taRightJustify, Alignment()->SetVert(taVCenter) copies
    // an unassigned taRightJustify here. The next line turns it back to taLeftJustify, so a later
    // provider change is still followed.
    storedAlignment_->Assign(alignment_.get());
    // The public copy shows a resolved Horz that was never set; it must not outlive its source.
    if (!storedAlignment_->horzAssigned_) storedAlignment_->horz_ = taLeftJustify;
    NotifyChanged();
}

void TcxCustomEditProperties::SetAlignment(TcxEditAlignment* value) {
    // The source's Horz assigned flag is copied too. storedAlignment_ has no handler, so the
    // notification is explicit.
    storedAlignment_->Assign(value);
    NotifyChanged();
}

void TcxCustomEditProperties::HandleButtonsChange(TObject*) {
    NotifyChanged();
}

// --- provider
void TcxCustomEditProperties::SetDefaultValuesProvider(IcxEditDefaultValuesProvider* provider) {
    provider_ = provider;
    // Only owners that implement IcxEditSide get a notification; other owners change providers
    // silently.
    if (dynamic_cast<IcxEditSide*>(Owner)) NotifyChanged();
}

bool TcxCustomEditProperties::CanEditValue() {
    // A ReadOnly explicitly set to false allows editing without asking the provider.
    if (AssignedValues()->ReadOnly() && !readOnly_) return true;
    if (ReadOnly()) return false;
    // The provider must allow both modification and edit mode.
    if (provider_) return provider_->AllowsModification() && provider_->AllowsEditMode();
    return true;
}

bool TcxCustomEditProperties::HasProviderDisplayFormat(bool editing) {
    unsigned options = GetDisplayFormatOptions();
    // Editing, a missing dfoUseProviderFormat bit or no provider each give false.
    if (editing || (options & dfoUseProviderFormat) == 0 || !provider_) return false;
    // For example, options 3 ask HasDisplayFormat(true), and options 1 ask
    // HasDisplayFormat(false).
    return provider_->HasDisplayFormat((options & dfoProviderDisplayForm) != 0);
}

bool TcxCustomEditProperties::UsesProviderDisplayFormat() {
    unsigned options = GetDisplayFormatOptions();
    // With the base CanUseProviderFormat, CanUseProviderFormat(false) is false, so the result is
    // false until a descendant overrides it. The provider is asked last.
    return (options & dfoUseProviderFormat) != 0 && !CanUseProviderFormat(true) &&
           CanUseProviderFormat(false) && provider_ &&
           provider_->HasDisplayFormat((options & dfoProviderDisplayForm) != 0);
}

// --- editing
AnsiString TcxCustomEditProperties::ValidationErrorMessage() {
    return cxSEditValidateErrorText;
}

bool TcxCustomEditProperties::SameDisplayValue(const Variant& a, const Variant& b) {
    // Both values are converted as unfocused, so values that differ only in edit form can still
    // compare equal.
    Variant displayA, displayB;
    EditValueToDisplay(a, displayA, false);
    EditValueToDisplay(b, displayB, false);
    return VariantsEqual(displayA, displayB);
}

unsigned TcxCustomEditProperties::GetSupportedOperations() {
    // Calling Buttons() creates the buttons object if it does not exist yet.
    return Buttons()->Count() > 0 ? esoHasButtons : 0;
}

void TcxCustomEditProperties::EditValueToDisplay(const Variant& editValue, Variant& displayValue, bool) {
    displayValue = editValue;
}

void TcxCustomEditProperties::ResetToDefaults() {
    // The stored alignment has no handler, so this reset notifies nothing itself. The update then
    // turns the flag clears into at most one notification.
    storedAlignment_->Reset();
    TUpdateScope update(this);
    AssignedValues()->ResetAssigned();
}

void TcxCustomEditProperties::ValidateDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                   IcxEditSide* edit, bool& error) {
    // In the base class NeedsValidation is false, so nothing below runs.
    if (!NeedsValidation()) return;
    // The default message fills only an empty text and stays even when no handler runs.
    if (errorText.empty()) errorText = ValidationErrorMessage();
    if (!edit) return;
    TcxCustomEditProperties* own = edit->OwnProperties();
    TcxCustomEditProperties* effective = edit->EffectiveProperties();
    bool ownHandler = own && own->OnValidate;
    bool effectiveHandler = effective && effective->OnValidate;
    if (!ownHandler && !effectiveHandler) return;
    // The text before the handlers run shows whether a handler changed the value.
    AnsiString oldText = DisplayText(displayValue);
    TObject* sender = edit->EditComponent();
    if (ownHandler) own->OnValidate(sender, displayValue, errorText, error);
    TcxEditRepositoryItem* item = edit->RepositoryItem();
    // The item's handler runs after the own one and sees its changes to the value, text and error.
    if (item && item->Properties()->OnValidate)
        item->Properties()->OnValidate(sender, displayValue, errorText, error);
    // For example, when a handler sets error but leaves a Null value (no text both times), the
    // value becomes the editor's current text.
    if (error && DisplayText(displayValue) == oldText) displayValue = Variant(edit->ReadDisplayText());
}

void TcxCustomEditProperties::Assign(TPersistent* source) {
    auto* properties = dynamic_cast<TcxCustomEditProperties*>(source);
    // Assigning an object to itself does nothing.
    if (!properties || properties == this) {
        if (!properties) TPersistent::Assign(source);
        return;
    }
    // All the setter calls below produce one notification at scope end.
    TUpdateScope update(this);
    SetAutoSelect(properties->AutoSelect());
    Buttons()->Assign(properties->Buttons());
    SetButtonLayoutMode(properties->ButtonLayoutMode());
    BeepOnError = properties->BeepOnError;
    ClearKey = properties->ClearKey;
    ClickShortCut = properties->ClickShortCut;
    SetUseLeftAlignmentOnEditing(properties->UseLeftAlignmentOnEditing());
    SetDefaultValuesProvider(properties->DefaultValuesProvider());
    // The source's Alignment() first rebuilds its public copy from its own stored alignment and
    // provider.
    SetAlignment(properties->Alignment());
    TcxCustomEditPropertiesValues* values = properties->AssignedValues();
    // Each flag is cleared first and the value is set only when the source has it, so a value
    // unset in the source becomes unset here instead of copying its provider-derived value.
    AssignedValues()->SetMaxValue(false);
    if (values->MaxValue()) SetMaxValue(properties->MaxValue());
    AssignedValues()->SetMinValue(false);
    if (values->MinValue()) SetMinValue(properties->MinValue());
    AssignedValues()->SetReadOnly(false);
    if (values->ReadOnly()) SetReadOnly(properties->ReadOnly());
    ImmediatePost = properties->ImmediatePost;
    SetTransparent(properties->Transparent());
    AllowMouseWheel = properties->AllowMouseWheel;
    ValidateOnEnter = properties->ValidateOnEnter;
    // The std::function handlers are copied, so both objects call the same handlers.
    OnButtonClicked = properties->OnButtonClicked;
    OnChange = properties->OnChange;
    OnEditValueChanged = properties->OnEditValueChanged;
    OnValidate = properties->OnValidate;
}
