/*
 * Implements the value side of the base editor. A value from the program or the user goes through
 * StoreEditValue into editValue_, updates the display and raises OnChange and OnEditValueChanged
 * through ProcessChange and EditValueChanged, which the change events catcher holds back while
 * locked. Keys, clipboard messages and focus moves drive validation (ValidateValue, then
 * CommitDisplayValue) and posting (PostValue, to the data binding or to the host's handler). All
 * of these share the flags modified_, changedSinceEnter_, validated_ and userAction_; userAction_
 * decides whether a change must enter edit mode first. EnsureInitialized must run before the
 * companions are used; the accessors and WndProc call it themselves.
 */
#include "ui/editors/framework/Edit.h"

#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/EditorStrings.h"
#include "ui/editors/framework/ScopeExit.h"
#include "ui/editors/framework/Variants.h"

namespace {
void SystemBeep() {
    MessageBeep(0);
}
// The beep in use until SetEditBeepProc replaces it.
TcxEditBeepProc beepProc = SystemBeep;

// Windows whose parent chain, followed while it has the child style, ends in the same window.
HWND TopOfChildChain(HWND window) {
    // The loop stops at the first window without WS_CHILD, or at a child whose GetParent gives
    // null. For example, an edit inside a panel on a top-level form climbs edit, panel, form and
    // returns the form.
    while (window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(window);
        if (!parent) break;
        window = parent;
    }
    return window;
}
} // namespace

TcxEditBeepProc SetEditBeepProc(TcxEditBeepProc proc) {
    TcxEditBeepProc previous = beepProc;
    // A null procedure puts the system beep back, so beepProc is never null when EditBeep calls
    // it.
    beepProc = proc ? proc : SystemBeep;
    return previous;
}

void EditBeep() {
    beepProc();
}

// ---------------------------------------------------------------------------------------------
void TcxEditChangeEventsCatcher::Lock() {
    // The pending flags are cleared only by the outermost lock, so nested locks keep what an outer
    // level has already caught.
    if (LockCount == 0) OnChangePending = OnEditValueChangedPending = false;
    ++LockCount;
}

void TcxEditChangeEventsCatcher::Unlock(bool fireEvents) {
    // An Unlock without a matching Lock is ignored, so the count never goes below zero.
    if (LockCount == 0) return;
    --LockCount;
    // When fireEvents is false on the outermost unlock, the flags stay set, but the next outermost
    // Lock clears them, so those events are dropped.
    if (!fireEvents || LockCount != 0 || !Edit || Edit->IsLoading() || Edit->IsDestroying()) return;
    TcxCustomEditProperties* own = Edit->OwnProperties();
    TcxCustomEditProperties* effective = Edit->GetEffectiveProperties();
    // The flags are copied and cleared before any handler runs, so a handler that locks and
    // changes the editor again starts from a clean catch.
    const bool changePending = OnChangePending;
    const bool valuePending = OnEditValueChangedPending;
    OnChangePending = OnEditValueChangedPending = false;
    // A handler on either the own or the effective properties is enough; OnChange always fires
    // before OnEditValueChanged.
    if (changePending && (own->OnChange || effective->OnChange)) Edit->FireChange();
    if (valuePending && (own->OnEditValueChanged || effective->OnEditValueChanged)) Edit->FireEditValueChanged();
}

// ---------------------------------------------------------------------------------------------
TcxCustomEdit::TcxCustomEdit(TComponent* owner, bool isInplace) : TcxContainer(owner), inplaceMode_(isInplace) {}

TcxCustomEdit::~TcxCustomEdit() {
    // The editor is marked as destroying first, so the change, focus and properties paths that
    // check IsDestroying stay quiet while the companions are torn down below.
    Destroying();
    dblClickTimer_.reset();
    UnsubclassInnerEdit();
    innerEdit_ = nullptr;
    // Stops the repository item from calling ItemRemoved or PropertiesChanged on an editor that is
    // going away.
    if (repositoryItem_) repositoryItem_->RemoveListener(this);
    if (ownProperties_) {
        // The handler captures this, so it is cleared before the editor's members are released.
        ownProperties_->ChangedHandler = nullptr;
        if (!inplaceMode_) ownProperties_->SetDefaultValuesProvider(nullptr);
    }
    // The binding is released only after the own properties no longer point at its provider.
    dataBinding_.reset();
    modifiedStateStack_.clear();
    ownProperties_.reset();
    catcher_.reset();
}

void TcxCustomEdit::EnsureInitialized() {
    if (initialized_) return;
    // The flag is set before InitializeEditor runs, so accessors called during initialisation
    // return at once instead of starting it again.
    initialized_ = true;
    InitializeEditor();
}

void TcxCustomEdit::InitializeEditor() {
    catcher_ = std::make_unique<TcxEditChangeEventsCatcher>(this);
    // PropertiesClass is virtual and, unlike in the constructor, resolves to the descendant's
    // override here.
    ownProperties_ = TcxCustomEditProperties::Create(PropertiesClass(), this);
    // The styles and the view info of the properties' classes, which the constructor could not
    // reach yet.
    RecreateStylesAndViewInfo();
    if (TcxCustomEditViewInfo* viewInfo = EditViewInfo()) viewInfo->Editor = this;
    ControlStyle.Include(csCaptureMouse);
    SetTabStop(true);
    if (TClass innerClass = InnerEditClass()) {
        // An inner edit exists only when InnerEditClass gives a class, its instance is a
        // TWinControl and QueryInnerEdit finds the interface; otherwise innerEdit_ stays null.
        auto* control = dynamic_cast<TWinControl*>(innerClass->CreateInstance(this));
        innerEdit_ = control ? QueryInnerEdit(control) : nullptr;
        if (innerEdit_) SetUpInnerEdit();
    }
    // The editor can be painted as a copy (its children too).
    ControlStyle.Include(csReplicatable);
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ControlStyle.Include(csReplicatable);
    dataBinding_ = TcxEditDataBinding::Create(DataBindingClass(), this);
    // Standalone editors start auto-sized; inplace editors never do.
    autoSize_ = !inplaceMode_;
    editValue_ = Variant::Null();
    ownProperties_->ChangedHandler = [this](TObject* sender) { ApplyPropertiesChange(sender); };
    // A host's cell editor keeps every key, the arrows among them, and Tab when nothing inside it
    // takes Tab.
    if (inplaceMode_) {
        TcxKeys keys = Keys();
        keys.Include(kAll);
        keys.Include(kArrows);
        // Tab is taken only when there is no inner control to handle it.
        if (!InnerControl()) keys.Include(kTab);
        SetWantedKeys(keys);
    }
    // Only a standalone editor gives its own properties the binding's provider here;
    // AttachOwnProperties does it for both modes later.
    if (!inplaceMode_) ownProperties_->SetDefaultValuesProvider(dataBinding_->QueryDefaultValuesProvider());
    // Marks the first SetParent as the point where the properties are applied and the value is
    // shown.
    parentPending_ = true;
}

TcxCustomEditProperties* TcxCustomEdit::OwnProperties() {
    EnsureInitialized();
    return ownProperties_.get();
}

TcxEditDataBinding* TcxCustomEdit::DataBinding() {
    EnsureInitialized();
    return dataBinding_.get();
}

TcxEditChangeEventsCatcher* TcxCustomEdit::ChangeEventsCatcher() {
    EnsureInitialized();
    return catcher_.get();
}

TcxCustomEditProperties* TcxCustomEdit::GetEffectiveProperties() {
    // Without a repository item, the own properties are the effective ones.
    if (!repositoryItem_) return OwnProperties();
    TcxCustomEditProperties* properties = repositoryItem_->Properties();
    // Each call points the item's properties at this editor's binding provider before they are
    // returned.
    properties->SetDefaultValuesProvider(DataBinding()->QueryDefaultValuesProvider());
    return properties;
}

// --- value ---------------------------------------------------------------------------------------
void TcxCustomEdit::AssignEditValue(const Variant& value) {
    // Assignments are dropped while updateLockCount_ is raised, as during OnEditing and
    // EnterEditMode in TryEnterEditMode, so a value set there has no effect.
    if (updateLockCount_ > 0) return;
    LockClick(true);
    // The click lock is released even when storing the value raises.
    TScopeExit unlock([this] { LockClick(false); });
    // A program assignment stores directly; a user action first needs edit mode.
    if (!userAction_ || TryEnterEditMode()) StoreEditValue(value, false);
}

void TcxCustomEdit::AssignEditValueDirect(const Variant& value) {
    if (updateLockCount_ > 0) return;
    if (!userAction_ || TryEnterEditMode()) StoreEditValue(value, false);
}

void TcxCustomEdit::StoreEditValue(const Variant& value, bool spare) {
    (void)spare;
    // Checked again here because StoreEditValueQuiet enters without the caller's check.
    if (userAction_ && !TryEnterEditMode()) return;
    TcxCustomEditProperties* properties = GetEffectiveProperties();
    // Computed against the old value before it is overwritten. When the properties do not compare
    // edit values, changed is false and no change event starts here.
    const bool changed = properties->ComparesEditValues() && !EditValuesEqual(value, editValue_);
    editValue_ = value;
    SyncDisplayFromValue();
    // A user edit marks the editor modified; a program assignment clears both ChangedSinceEnter
    // and Modified.
    if (userAction_)
        SetModified(true);
    else
        SetChangedSinceEnter(false);
    if (!changed) return;
    EditValueChanged();
    // When the properties track display changes, OnChange comes from the display side instead of
    // from here.
    if (!GetEffectiveProperties()->TracksDisplayChanges()) ProcessChange();
}

Variant TcxCustomEdit::GetValueToPost() {
    // While the user's unvalidated edit is on screen, the value is read from the display rather
    // than from editValue_.
    if (Focused() && !validated_ && modified_) return GetValueFromDisplay();
    return FetchEditValue();
}

void TcxCustomEdit::ConvertEditToDisplay(const Variant& editValue, Variant& displayValue, bool isFocused) {
    GetEffectiveProperties()->EditValueToDisplay(editValue, displayValue, isFocused);
}

bool TcxCustomEdit::IsFocusedForConversion() {
    // An editor whose display does not depend on focus always converts as if it were focused.
    return Focused() || !GetEffectiveProperties()->DisplayDependsOnFocus();
}

void TcxCustomEdit::CommitDisplayValue(const Variant& displayValue) {
    // Any modified-state changes made by ApplyDisplayValue are undone when it returns or raises.
    PushModifiedState();
    TScopeExit pop([this] { PopModifiedState(); });
    ApplyDisplayValue(displayValue);
}

// --- state ---------------------------------------------------------------------------------------
void TcxCustomEdit::SetModified(bool value) {
    modified_ = value;
    // Only setting Modified touches the other flags: it invalidates the last validation and marks
    // a change since entry; clearing Modified leaves them.
    if (value) {
        validated_ = false;
        changedSinceEnter_ = true;
    }
}

void TcxCustomEdit::SetChangedSinceEnter(bool value) {
    changedSinceEnter_ = value;
    // Clearing ChangedSinceEnter clears Modified too, which PostValue and StoreEditValue rely on.
    if (!value) modified_ = false;
}

bool TcxCustomEdit::IsValueModified() {
    // In design mode a value never counts as modified.
    return !HasState(csDesigning) && DataBinding()->HasValueToPost();
}

bool TcxCustomEdit::UsesDataStorage() {
    return DataBinding()->QueryDefaultValuesProvider()->IsValueStorage();
}

bool TcxCustomEdit::IsValueReadOnly() {
    return GetEffectiveProperties()->ReadOnly() || !DataBinding()->IsValueSourceAvailable();
}

void TcxCustomEdit::PushModifiedState() {
    // Pushed as (ChangedSinceEnter, Modified), the order PopModifiedState reads back.
    modifiedStateStack_.emplace_back(changedSinceEnter_, modified_);
}

void TcxCustomEdit::PopModifiedState() {
    // A pop with nothing pushed is ignored.
    if (modifiedStateStack_.empty()) return;
    changedSinceEnter_ = modifiedStateStack_.back().first;
    modified_ = modifiedStateStack_.back().second;
    modifiedStateStack_.pop_back();
}

void TcxCustomEdit::LockChangeEvents(bool lock, bool fireEvents) {
    if (lock)
        ChangeEventsCatcher()->Lock();
    else
        ChangeEventsCatcher()->Unlock(fireEvents);
}

bool TcxCustomEdit::AreChangeEventsLocked() {
    return ChangeEventsCatcher()->Locked();
}

void TcxCustomEdit::LockClick(bool lock) {
    if (lock)
        ++clickLockCount_;
    else if (clickLockCount_ > 0)
        --clickLockCount_;
}

// The change events are caught while f runs and fired at its end, also when f raises; then the
// caller sees f's error, and one that a fired handler raises meanwhile is dropped.
template <class F> void TcxCustomEdit::Locked(F&& f) {
    LockChangeEvents(true);
    try {
        f();
    } catch (...) {
        // Errors from handlers fired during this unlock are swallowed so that f's error reaches
        // the caller unchanged.
        try {
            LockChangeEvents(false, true);
        } catch (...) {
        }
        throw;
    }
    LockChangeEvents(false, true);
}

void TcxCustomEdit::RunWithChangeEventsLocked(const std::function<void()>& f) {
    Locked(f);
}

// --- change processing ---------------------------------------------------------------------------
// An inplace editor's handlers see it changed and modified; its state comes back afterwards.
template <class F> void TcxCustomEdit::FireAsChanged(F&& fire) {
    // A standalone editor's handlers see its real state.
    if (!inplaceMode_) {
        fire();
        return;
    }
    PushModifiedState();
    TScopeExit pop([this] { PopModifiedState(); });
    // Both flags are forced on only for the duration of fire; the guard restores them even when a
    // handler raises.
    changedSinceEnter_ = modified_ = true;
    fire();
}

void TcxCustomEdit::ProcessChange() {
    if (IsLoading() || IsDestroying()) return;
    TcxCustomEditProperties* effective = GetEffectiveProperties();
    if (OwnProperties()->OnChange || effective->OnChange) {
        // While locked, only the pending flag is set; the outermost unlock fires OnChange once.
        if (AreChangeEventsLocked())
            ChangeEventsCatcher()->OnChangePending = true;
        else
            FireAsChanged([this] { FireChange(); });
    }
    // Read again because an OnChange handler may have changed the repository item.
    effective = GetEffectiveProperties();
    // When neither display changes are tracked nor edit values compared, every processed change
    // also counts as an edit value change. When values are compared, StoreEditValue has already
    // called EditValueChanged.
    if (!effective->TracksDisplayChanges() && !effective->ComparesEditValues()) EditValueChanged();
}

void TcxCustomEdit::EditValueChanged() {
    if (IsLoading() || IsDestroying()) return;
    if (!OwnProperties()->OnEditValueChanged && !GetEffectiveProperties()->OnEditValueChanged) return;
    if (AreChangeEventsLocked())
        ChangeEventsCatcher()->OnEditValueChangedPending = true;
    else
        FireAsChanged([this] { FireEditValueChanged(); });
}

void TcxCustomEdit::HandleInnerEditChange() {
    // A focused editor marks itself modified. An unfocused one leaves that to the binding, and
    // only when the properties are not being notified.
    if (Focused())
        SetModified(true);
    else if (GetEffectiveProperties()->NotifyDepth() == 0)
        DataBinding()->MarkModifiedIfFocused();
    ProcessChange();
}

void TcxCustomEdit::FireChange() {
    // The own handler runs first, then the repository item's; both run when both are set.
    if (TNotifyEvent handler = OwnProperties()->OnChange) handler(this);
    if (repositoryItem_)
        if (TNotifyEvent handler = repositoryItem_->Properties()->OnChange) handler(this);
}

void TcxCustomEdit::FireEditValueChanged() {
    if (TNotifyEvent handler = OwnProperties()->OnEditValueChanged) handler(this);
    if (repositoryItem_)
        if (TNotifyEvent handler = repositoryItem_->Properties()->OnEditValueChanged) handler(this);
}

void TcxCustomEdit::FireValidate(Variant& displayValue, AnsiString& errorText, bool& error) {
    // Both handlers share the displayValue, errorText and error references, so the item's handler
    // sees what the own handler set.
    if (TcxEditValidateEvent handler = OwnProperties()->OnValidate) handler(this, displayValue, errorText, error);
    if (repositoryItem_)
        if (TcxEditValidateEvent handler = repositoryItem_->Properties()->OnValidate)
            handler(this, displayValue, errorText, error);
}

// --- edit mode -----------------------------------------------------------------------------------
bool TcxCustomEdit::CanChangeValue() {
    // An inplace editor asks only its properties; a host decides the rest.
    if (inplaceMode_) return GetEffectiveProperties()->CanEditValue();
    TcxCustomEditProperties* properties = GetEffectiveProperties();
    // A ReadOnly explicitly assigned on the properties overrides the provider's permissions.
    if (properties->AssignedValues()->ReadOnly()) return !properties->ReadOnly();
    IcxEditDefaultValuesProvider* provider = DataBinding()->QueryDefaultValuesProvider();
    return provider->AllowsModification() && provider->AllowsEditMode();
}

bool TcxCustomEdit::TryEnterEditMode() {
    if (!IsEditingPossible()) return false;
    // A value the binding already holds as modified needs no new permission or OnEditing call.
    if (DataBinding()->IsValueModified()) return true;
    if (!CanChangeValue()) return false;
    editingCheckActive_ = true;
    // EditingCheckActive reports true only while this check runs, including during OnEditing and
    // EnterEditMode.
    TScopeExit checked([this] { editingCheckActive_ = false; });
    bool canEdit = true;
    if (inplaceMode_) {
        ++updateLockCount_;
        // The update lock makes value assignments from OnEditing no-ops; for an inplace editor the
        // handler's answer is final.
        TScopeExit unlock([this] { --updateLockCount_; });
        if (OnEditing) OnEditing(this, canEdit);
        return canEdit;
    }
    if (OnEditing) OnEditing(this, canEdit);
    // A standalone editor lets OnEditing veto first, then asks the binding to enter edit mode
    // under the same update lock.
    if (!canEdit) return false;
    ++updateLockCount_;
    TScopeExit unlock([this] { --updateLockCount_; });
    return DataBinding()->EnterEditMode();
}

// --- validation and posting ----------------------------------------------------------------------
bool TcxCustomEdit::ValidateValue(bool raise) {
    // An unmodified or already validated editor passes without reading the display.
    if (!modified_ || validated_) return true;
    validating_ = true;
    TScopeExit done([this] { validating_ = false; });
    Variant displayValue(ReadDisplayText());
    bool error = false;
    AnsiString errorText;
    TcxCustomEditProperties* properties = GetEffectiveProperties();
    // error stays false unless the properties need validation and their check reports an error.
    if (properties->NeedsValidation()) properties->ValidateDisplayValue(displayValue, errorText, this, error);
    if (error) {
        // The value a handler put in is shown whether or not the error is raised.
        auto showHandlerValue = [&] {
            const AnsiString shown = displayValue.IsNull() ? AnsiString() : displayValue.AsAnsiString();
            // An unchanged text is not written back, so the selection and caret stay as they are.
            if (shown == ReadDisplayText()) return;
            WriteDisplayValue(displayValue);
            if (!Visible()) return;
            SelectAllContent();
            if (!IsInnerEditVisible()) RefreshDisplayText();
        };
        try {
            // With raise false, an invalid value only returns false after the handler's value is
            // shown.
            if (raise) {
                HandleValidationError(errorText, true);
                if (Application) Application->ProcessMessages();
            }
        } catch (...) {
            showHandlerValue();
            throw;
        }
        showHandlerValue();
        return false;
    }
    // When a user action cannot enter edit mode, nothing is committed and validated_ stays false,
    // yet the method still returns true.
    if (!userAction_ || TryEnterEditMode()) {
        CommitDisplayValue(displayValue);
        // A focused editor stays modified after validation, so that its later exit still posts.
        if (!inplaceMode_ && !Focused()) SetModified(false);
        validated_ = true;
    }
    return true;
}

void TcxCustomEdit::HandleValidationError(const AnsiString& errorText, bool abort) {
    // An editor that cannot take focus counts as validated, so the same value does not stop the
    // next exit again.
    if (!CanFocus()) {
        validated_ = true;
    } else if (Visible()) {
        if (!Focused()) {
            // While the flag is set, DoEnter, ExitProcessing and DoFocusChanged ignore the focus
            // moving back.
            validationErrorFocusing_ = true;
            TScopeExit focusing([this] { validationErrorFocusing_ = false; });
            // The inner control takes the focus when there is one, since it is the window that
            // edits the text.
            if (TWinControl* inner = InnerControl())
                inner->SetFocus();
            else
                SetFocus();
        }
        SelectAllContent();
    }
    if (GetEffectiveProperties()->BeepOnError) EditBeep();
    // A message raises a validation error; otherwise abort raises a silent EAbort; with neither,
    // the method returns normally, which PostValue uses after a failure.
    if (!errorText.empty()) throw EcxEditValidationError(errorText);
    if (abort) throw EAbort("");
}

void TcxCustomEdit::PostValue(bool validateFirst) {
    if (validateFirst) {
        const bool savedUserAction = userAction_;
        // Validation before posting runs as a program action, so it does not have to enter edit
        // mode first.
        userAction_ = false;
        TScopeExit restore([this, savedUserAction] { userAction_ = savedUserAction; });
        if (!ValidateValue(true)) return;
    }
    try {
        BeginPosting();
        TScopeExit end([this] { EndPosting(); });
        if (inplaceMode_) {
            if (HostPostHandler) HostPostHandler(this);
            // After the host has posted, ChangedSinceEnter and Modified are both cleared.
            SetChangedSinceEnter(false);
        } else if (IsValueModified()) {
            DataBinding()->WriteStoredValue(FetchEditValue());
        }
    } catch (const EAbort&) {
        // A host that aborts silently has said all it wants to say.
        if (!inplaceMode_) HandleValidationError(AnsiString(), false);
        throw;
    } catch (...) {
        // The failure is the caller's to see, whichever mode: the editor keeps its value and stays
        // modified, with the focus and a beep to show where the value is.
        HandleValidationError(AnsiString(), false);
        throw;
    }
}

void TcxCustomEdit::FireHostKeyEvent(WORD& key, TShiftState shift) {
    if (HostKeyHandler) HostKeyHandler(this, key, shift);
}

// --- properties and repository item --------------------------------------------------------------
void TcxCustomEdit::ApplyPropertiesChange(TObject* sender) {
    (void)sender;
    validated_ = false;
    // The inner edit follows the same read-only rule as IsValueReadOnly: read-only properties or
    // no value source.
    if (innerEdit_ && !IsDestroying()) innerEdit_->SetReadOnly(IsValueReadOnly());
    // A value that can no longer be edited no longer counts as modified.
    if (modified_ && IsValueReadOnly()) SetModified(false);
    // Properties can only turn transparency on here; turning it off goes through SetTransparent.
    if (GetEffectiveProperties()->Transparent()) transparent_ = true;
    if (!IsDestroying()) RefreshAtCursor();
}

void TcxCustomEdit::SetTransparent(bool value) {
    // An unchanged value skips the repaint.
    if (value == transparent_) return;
    transparent_ = value;
    RefreshAtCursor();
}

bool TcxCustomEdit::AcceptsRepositoryItem(TcxEditRepositoryItem* item) {
    // A null item is always accepted, since it detaches the current one.
    if (!item) return true;
    TClass itemClass = item->GetPropertiesClass();
    // The item's properties class must derive from this editor's PropertiesClass; an item with no
    // class is refused.
    return itemClass && itemClass->InheritsFrom(PropertiesClass());
}

void TcxCustomEdit::AttachOwnProperties() {
    ownProperties_->ChangedHandler = [this](TObject* sender) { ApplyPropertiesChange(sender); };
    ownProperties_->SetDefaultValuesProvider(DataBinding()->QueryDefaultValuesProvider());
}

void TcxCustomEdit::DetachOwnProperties() {
    ownProperties_->SetDefaultValuesProvider(nullptr);
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* value) {
    EnsureInitialized();
    // Setting the same item again changes nothing, not even the listener registration.
    if (value == repositoryItem_) return;
    // A refused item raises before any listener or properties state changes.
    if (!AcceptsRepositoryItem(value)) throw EcxEditError(cxSEditInvalidRepositoryItem);
    BeforeRepositoryItemChange();
    if (repositoryItem_) {
        repositoryItem_->RemoveListener(this);
        RemoveFreeNotification(repositoryItem_);
    }
    repositoryItem_ = value;
    if (value) {
        value->AddListener(this);
        FreeNotification(value);
    }
    // While the editor is streamed in, the item's properties are not applied and the own
    // properties are not reattached.
    const bool reading = IsLoading() || HasState(csReading);
    if (value) {
        DetachOwnProperties();
        if (!reading) ApplyPropertiesChange(value->Properties());
        // The own properties stop reporting changes; the item's changes arrive through
        // PropertiesChanged as a listener.
        ownProperties_->ChangedHandler = nullptr;
    } else if (!reading) {
        AttachOwnProperties();
    }
    AfterRepositoryItemChange();
}

void TcxCustomEdit::ItemRemoved(TcxEditRepositoryItem* sender) {
    if (sender != repositoryItem_) return;
    // The item is going away: it is not asked for anything more. The own properties serve again,
    // with their changed handler and provider, as after RepositoryItem := nil.
    repositoryItem_ = nullptr;
    // Nothing is reattached when the editor itself is being destroyed.
    if (!IsDestroying() && ownProperties_) AttachOwnProperties();
}

void TcxCustomEdit::PropertiesChanged(TcxEditRepositoryItem* sender) {
    ApplyPropertiesChange(sender->Properties());
}

void TcxCustomEdit::Notification(TComponent* component, TOperation operation) {
    TcxContainer::Notification(component, operation);
    // A freed repository item is handled like an item removal.
    if (operation == opRemove && component == repositoryItem_) ItemRemoved(repositoryItem_);
}

// --- Escape reset --------------------------------------------------------------------------------
void TcxCustomEdit::RevertValue() {
    // Escape-style reset applies only to a modified editor whose properties remember the value at
    // entry.
    if (!modified_ || !GetEffectiveProperties()->RemembersEntryValue()) return;
    Locked([this] {
        modified_ = false;
        // A data storage gives its stored value back; otherwise the value saved by HandleEnter is
        // used.
        const Variant value = UsesDataStorage() ? DataBinding()->ReadStoredValue() : prevEditValue_;
        AssignEditValueDirect(value);
        // The reset ends with ChangedSinceEnter set, and Modified clear unless a user action is
        // running.
        SetChangedSinceEnter(true);
        SelectAllContent();
        // Immediate post writes the reverted value without validating it again, and only when the
        // binding has a value to post.
        if (GetEffectiveProperties()->ImmediatePost && IsValueModified()) PostValue(false);
    });
}

// --- keys ----------------------------------------------------------------------------------------
bool TcxCustomEdit::HasDefaultButton() {
    TcxEditButtons* buttons = GetEffectiveProperties()->Buttons();
    for (int i = 0; i < buttons->Count(); ++i)
        if (buttons->GetItem(i)->Default()) return true;
    return false;
}

namespace {
TShortCut ShortCutOf(WORD key, TShiftState shift) {
    // The shortcut is built from the key and the Shift, Ctrl and Alt flags only.
    return ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
}
} // namespace

bool TcxCustomEdit::IsClickKey(WORD key, TShiftState shift) {
    // The click shortcut counts only when some button of the properties is the default one.
    return ShortCutOf(key, shift) == GetEffectiveProperties()->ClickShortCut && HasDefaultButton();
}

bool TcxCustomEdit::AllowsKey(WORD key, TShiftState shift) {
    // A modified editor takes any key; so does any non-editing key; an editing key on an
    // unmodified editor needs edit mode.
    return modified_ || !IsEditingKey(key, shift) || TryEnterEditMode();
}

void TcxCustomEdit::KeyDown(WORD& key, TShiftState shift) {
    // Cleared on every key press, so KeyPress swallows only the Escape character that belongs to
    // this KeyDown's reset.
    escapeResetDone_ = false;
    if (!IsClickKey(key, shift)) TcxContainer::KeyDown(key, shift);
    // Each later stage runs only while no earlier one has consumed the key by setting it to zero.
    if (key != 0) HandleKeyDown(key, shift);
    if (key != 0 && ForwardsKeyToHost(key, shift)) FireHostKeyEvent(key, shift);
}

void TcxCustomEdit::HandleKeyDown(WORD& key, TShiftState shift) {
    TcxCustomEditProperties* properties = GetEffectiveProperties();
    const TShortCut shortCut = ShortCutOf(key, shift);
    // A ClearKey of zero means no clear key is set.
    if (properties->ClearKey != 0 && shortCut == properties->ClearKey) {
        Locked([this] {
            userAction_ = true;
            TScopeExit cleared([this] { userAction_ = false; });
            AssignEditValueDirect(GetEmptyValue());
            // The empty value counts as validated, so the next exit does not check it again; the
            // caught change events fire when Locked ends.
            validated_ = true;
        });
        key = 0;
        return;
    }
    if (HasDefaultButton() && shortCut == properties->ClickShortCut) {
        if (HandleAllocated()) {
            MSG msg;
            // Removes the characters the shortcut has already queued, so they are not typed into
            // the editor after the click.
            while (PeekMessageA(&msg, handle_, WM_CHAR, WM_CHAR, PM_REMOVE)) {
            }
        }
        ClickDefaultButton();
        key = 0;
        return;
    }
    if (!AllowsKey(key, shift)) {
        // A refused key goes to the host instead and is consumed.
        FireHostKeyEvent(key, shift);
        key = 0;
        return;
    }
    switch (key) {
    case VK_TAB:
        if (Focused() && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && !properties->KeepsTabKey()) {
            PrepareTabExit(shift);
            FireHostKeyEvent(key, shift);
            // A host that consumes the Tab keeps the focus where it is.
            if (key == 0) return;
            key = 0;
            if (TForm* form = GetParentForm(this)) {
                TWinControl* current = form->ActiveControl ? form->ActiveControl : this;
                // Moves forward, or backward with Shift, starting from the form's active control
                // or from the editor when there is none.
                form->SelectNext(current, !shift.Contains(ssShift), true);
            }
            // When the focus lands on the editor's own window, it moves on to the inner control.
            if (HandleAllocated() && GetFocus() == handle_ && InnerControl() && InnerControl()->CanFocus())
                InnerControl()->SetFocus();
            return;
        }
        break;
    case VK_RETURN:
        if (properties->ValidateOnEnter) {
            key = 0;
            Locked([this] {
                // Enter validates, raising on an invalid value, and posts only what the binding
                // holds as modified; the change events fire once at the end.
                if (ValidateValue(true) && IsValueModified()) PostValue(false);
            });
            return;
        }
        break;
    case VK_ESCAPE:
        // Escape resets only a modified editor that has a data storage or remembers its entry
        // value.
        if (modified_ && (UsesDataStorage() || properties->RemembersEntryValue())) {
            Locked([this] {
                DataBinding()->RevertEditor();
                SetChangedSinceEnter(true);
            });
            // Tells KeyPress to swallow the Escape character that follows this key down.
            escapeResetDone_ = true;
            key = 0;
            return;
        }
        break;
    default:
        break;
    }
    // VK_PRIOR through VK_DOWN covers Page Up, Page Down, End, Home and the four arrows. An editor
    // that does not use them passes them to the host.
    if (key >= VK_PRIOR && key <= VK_DOWN && !HandlesNavigationKeys()) {
        FireHostKeyEvent(key, shift);
        key = 0;
    }
}

void TcxCustomEdit::KeyPress(char& key) {
    // Swallowed only once; the flag is cleared here as well as by the next KeyDown.
    if (key == '\x1b' && escapeResetDone_) {
        escapeResetDone_ = false;
        key = 0;
        return;
    }
    if (OnKeyPress) OnKeyPress(this, key);
    // An OnKeyPress handler that sets key to zero stops the editor's own handling.
    if (key != 0) HandleKeyPress(key);
}

void TcxCustomEdit::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
    if (key != 0) HandleKeyUp(key, shift);
}

bool TcxCustomEdit::IsCharAllowed(char ch) {
    IcxEditDefaultValuesProvider* provider = GetEffectiveProperties()->DefaultValuesProvider();
    // Without a provider every character is allowed.
    return !provider || provider->AcceptsChar(ch) || provider->AllowsAnyInput();
}

bool TcxCustomEdit::FilterKeyPress(char& key) {
    // Control characters (below 32) skip the character check; a rejected printable character
    // beeps.
    if (static_cast<unsigned char>(key) >= 32 && !IsCharAllowed(key)) {
        key = 0;
        EditBeep();
    } else if (!DataBinding()->IsValueModified() && IsEditingChar(key) && !TryEnterEditMode()) {
        key = 0;
    }
    return key != 0;
}

// --- focus ---------------------------------------------------------------------------------------
void TcxCustomEdit::DoEnter() {
    if (IsDestroying()) return;
    // While the focus comes back for a validation error, entry processing is skipped, so the entry
    // value and Modified stay as they were.
    if (!validationErrorFocusing_) HandleEnter();
    RefreshAtCursor();
}

void TcxCustomEdit::HandleEnter() {
    {
        PushModifiedState();
        // The flags saved here come back after OnEnter and the display refresh, so neither leaves
        // the editor marked changed.
        TScopeExit pop([this] { PopModifiedState(); });
        if (OnEnter) OnEnter(this);
        if (UpdatesDisplayOnFocus()) DataBinding()->RefreshDisplayValue();
        // Saved as the value that RevertValue falls back to when there is no data storage.
        if (GetEffectiveProperties()->RemembersEntryValue()) prevEditValue_ = FetchEditValue();
        if (UpdatesDisplayOnFocus()) SyncDisplayFromValue();
    }
    // Every entry starts unmodified, whatever the handlers did.
    modified_ = false;
}

void TcxCustomEdit::DoExit() {
    const bool savedUserAction = userAction_;
    // Validation and posting on exit run as program actions, so they need no edit mode.
    userAction_ = false;
    TScopeExit restore([this, savedUserAction] { userAction_ = savedUserAction; });
    ExitProcessing(true);
}

void TcxCustomEdit::ExitProcessing(bool callDoExit) {
    if (IsDestroying() || validationErrorFocusing_) return;
    // The state pushed here is popped on every path; an invalid value ends the exit with it.
    PushModifiedState();
    {
        TScopeExit pop([this] { PopModifiedState(); });
        bool valid = false;
        Locked([&] {
            valid = ValidateValue(true);
            // An inplace editor does not post on exit; its host posts through PostValue.
            if (valid && !inplaceMode_ && IsValueModified()) PostValue(false);
        });
        if (!valid) return;
        // The display is refreshed only after a valid exit has validated and posted.
        if (UpdatesDisplayOnFocus()) DataBinding()->RefreshDisplayValue();
        RefreshDisplayText();
        RefreshAtCursor();
    }
    // A valid exit ends not modified, whatever OnExit does.
    TScopeExit settle([this] { SetModified(false); });
    if (callDoExit && OnExit) OnExit(this);
}

void TcxCustomEdit::DoFocusChanged() {
    if (IsDestroying() || validationErrorFocusing_) return;
    HWND active = GetActiveWindow();
    // The editor counts as focused only while some window of the thread is active.
    const bool state = Focused() && active != nullptr;
    // Only a real change of the focused state reaches the container and the focus-loss check.
    if (state == lastFocusedState_) return;
    lastFocusedState_ = state;
    TcxContainer::DoFocusChanged();
    HandleFocusLoss();
}

// Validates quietly when the focus left in a way that runs no exit processing: the form closing
// from a modal run with a result, or the focus gone from an editor alone on its form to another
// window of the same form.
void TcxCustomEdit::HandleFocusLoss() {
    RefreshDisplayText();
    if (IsOnClosingModalForm()) {
        ValidateValue(false);
        return;
    }
    if (Focused() || !HandleAllocated()) return;
    TWinControl* parent = Parent();
    auto* form = dynamic_cast<TForm*>(parent);
    if (!form || form->ControlCount() != 1) return;
    HWND focus = GetFocus();
    // The two chains end in the same top-level window: the focus stayed inside the editor's own
    // form.
    if (focus && TopOfChildChain(focus) == TopOfChildChain(handle_)) ValidateValue(false);
}

bool TcxCustomEdit::IsOnClosingModalForm() {
    TForm* form = GetParentForm(this);
    // A form closed with mrNone or mrCancel does not validate its editors.
    return form && !form->Visible() && form->FormState().Contains(fsModal) && form->ModalResult != mrNone &&
           form->ModalResult != mrCancel;
}

// --- window --------------------------------------------------------------------------------------
void TcxCustomEdit::HandleClipboardMessage(UINT message) {
    // userAction_ is set only while f runs and is restored even when f raises.
    auto asUser = [this](auto&& f) {
        const bool saved = userAction_;
        userAction_ = true;
        TScopeExit restore([this, saved] { userAction_ = saved; });
        f();
    };
    // Uses the same test as IsValueReadOnly.
    const bool blocked = GetEffectiveProperties()->ReadOnly() || !DataBinding()->IsValueSourceAvailable();
    switch (message) {
    case WM_CUT:
        asUser([&] {
            if (blocked)
                CopySelectionToClipboard();
            else
                CutSelectionToClipboard();
        });
        break;
    case WM_COPY:
        CopySelectionToClipboard();
        break;
    case WM_PASTE:
        // Paste on a value that cannot change is ignored.
        if (!blocked) asUser([this] { PasteClipboardText(); });
        break;
    default:
        break;
    }
}

// The focus leaving for another control of the same form is an exit; leaving for the inner edit,
// for a window that is not a control, or for another form or program is not (the focus-loss rule
// covers those).
bool TcxCustomEdit::IsExitTo(HWND window) {
    // The focus moving into the editor's own inner control is no exit.
    if (InnerControl() && InnerControl()->HandleAllocated() && window == InnerControl()->Handle()) return false;
    TWinControl* target = FindControl(window);
    TForm* form = GetParentForm(this);
    // The target must be a control whose parent form is the editor's own; an editor without a form
    // never exits here.
    return target && form && GetParentForm(target) == form;
}

void TcxCustomEdit::DefaultHandler(TMessage& message) {
    if (message.Msg == WM_CONTEXTMENU && IsInplace()) {
        // The inplace editor marks the menu request handled and skips the default handling.
        message.Result = 0;
        return;
    }
    TcxContainer::DefaultHandler(message);
}

void TcxCustomEdit::WndProc(TMessage& message) {
    // Any message starts initialisation first, so the window procedure never sees an editor
    // without its companions.
    EnsureInitialized();
    switch (message.Msg) {
    case WM_NCCALCSIZE:
        // The window region being set again changes no frame.
        if (regionUpdating_) {
            message.Result = 0;
            return;
        }
        break;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
        HandleClipboardMessage(message.Msg);
        message.Result = 0;
        return;
    case CM_HINTSHOW:
        // A false result from GetHintInfo answers -1, refusing the hint.
        message.Result = GetHintInfo(*reinterpret_cast<THintInfo*>(message.LParam)) ? 0 : -1;
        return;
    case CM_SHOWINGCHANGED:
        TcxContainer::WndProc(message);
        // The inner control is placed only after the container has handled the change and the
        // editor is showing.
        if (Showing()) AlignInnerControl();
        return;
    case CM_DIALOGCHAR:
        if (ClickButtonByAccelerator(static_cast<WORD>(message.WParam))) {
            // A button clicked by its accelerator reports the character as handled with 1.
            message.Result = 1;
            return;
        }
        break;
    case WM_CHAR: {
        // With an inner control, the container handles WM_CHAR and WM_KEYUP as usual.
        if (InnerControl()) break;
        char key = static_cast<char>(message.WParam);
        KeyPress(key);
        message.Result = 0;
        return;
    }
    case WM_KEYUP: {
        if (InnerControl()) break;
        WORD key = static_cast<WORD>(message.WParam);
        KeyUp(key, KeyboardShiftState());
        message.Result = 0;
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The entry and exit processing call OnEnter and OnExit themselves, at their own time.
        const bool entering = message.Msg == WM_SETFOCUS;
        // The exit processing runs before the container handles the focus loss.
        if (!entering && IsExitTo(reinterpret_cast<HWND>(message.WParam))) DoExit();
        TNotifyEvent saved = entering ? OnEnter : OnExit;
        TNotifyEvent& event = entering ? OnEnter : OnExit;
        // The matching event is cleared while the container handles the message, so it fires only
        // from the entry or exit processing; the guard puts it back even when the container
        // raises.
        event = nullptr;
        {
            TScopeExit restore([&event, &saved] { event = std::move(saved); });
            TcxContainer::WndProc(message);
        }
        // Entry processing runs after the container has handled the focus gain.
        if (entering) DoEnter();
        return;
    }
    default:
        break;
    }
    TcxContainer::WndProc(message);
}
