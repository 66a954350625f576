/*
 * Implements a buffered record cursor and the notification chain that keeps attached controls in
 * step with it. TDataSet holds a window of record buffers, one more than the visible count, and
 * fills it through the virtual GetRecord slot. recordCount_, activeRecord_ and currentRecord_
 * track the window, so navigation fetches only when it moves past the buffered rows. Editing runs
 * Insert, Append or Edit and then Post or Cancel, and each ends with a Resync of the window.
 * DataEvent sends changes to each TDataSource, which passes them to its TDataLink objects, detail
 * links first. Each link keeps a firstRecord_ offset into the dataset's window and feeds its own
 * bufferCount_ back through UpdateBufferCount.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/db/Params.h"

namespace {
// Runs its action when the scope ends, also by an exception (the platform's try/finally).
template <class F> class Finally {
public:
    explicit Finally(F action) : action_(std::move(action)) {}
    // The unwinding test is made only when the action fails: it costs a thread-local lookup,
    // and every scroll runs through here.
    ~Finally() noexcept(false) {
        // noexcept(false) lets the action's exception leave the destructor; without it any throw
        // from the action would end the program.
        try {
            action_();
        } catch (...) {
            if (std::uncaught_exceptions() > 0) return; // the first error is the one that leaves
            throw;
        }
    }
    // Copying is deleted so the action can run only once, from the one object that owns it.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F action_;
};

// A copy of a short list of sources or links taken before telling them (one may leave while
// told), kept inline for the usual few so that every scroll does not allocate.
template <class T> class TListSnapshot {
public:
    // Up to eight pointers go into inline_ and heap_ stays empty, which is the test begin() uses
    // to pick the storage. For example, 3 links fill inline_[0..2], while 10 links fill a 10-entry
    // heap_ and inline_ is left unused.
    explicit TListSnapshot(const std::vector<T*>& list) : count_(list.size()) {
        if (count_ <= std::size(inline_))
            std::copy(list.begin(), list.end(), inline_);
        else
            heap_.assign(list.begin(), list.end());
    }
    T* const* begin() const { return heap_.empty() ? inline_ : heap_.data(); }
    T* const* end() const { return begin() + count_; }

private:
    // Only the first count_ entries are written and read; the rest stay uninitialised.
    T* inline_[8];
    std::vector<T*> heap_;
    size_t count_;
};

bool NeedsConversion(TFieldType type) {
    return FieldNeedsConversion(type);
}

// dsSetKey counts as edit mode here, so UpdateRecord, ClearFields and TDataLink::UpdateState treat
// key entry like editing.
bool IsEditMode(TDataSetState state) {
    return state == dsEdit || state == dsInsert || state == dsSetKey;
}

// Field types that compare as one when a persistent field meets its definition.
TFieldType BaseFieldType(TFieldType type) {
    // Lets CheckFieldCompatibility accept pairs that store alike. A ftCurrency field matches a
    // ftFloat definition, an ftAutoInc field matches ftInteger, and every listed blob kind matches
    // ftBlob.
    switch (type) {
    case ftCurrency:
        return ftFloat;
    case ftAutoInc:
        return ftInteger;
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
        return ftBlob;
    case ftFixedChar:
        return ftString;
    default:
        return type;
    }
}

// Scratch for one value in buffer form: in place for the sizes of numbers, dates and decimals (no
// heap block for each value read), on the heap for longer ones.
class ScratchBuffer {
public:
    // Reserves the requested size plus 8 bytes, with a negative size treated as 0. A size of 34
    // needs 42 bytes, which fits local_; a size of 100 needs 108, which goes to heap_.
    explicit ScratchBuffer(int size) {
        const size_t n = static_cast<size_t>(std::max(size, 0)) + 8;
        if (n > sizeof(local_)) heap_.assign(n, 0);
    }
    uint8_t* Data() { return heap_.empty() ? local_ : heap_.data(); }

private:
    // Zero-filled and 8-byte aligned. heap_ stays empty while this array suffices, and Data()
    // chooses the storage by that test.
    alignas(8) uint8_t local_[64] = {};
    std::vector<uint8_t> heap_;
};
} // namespace

// ---- construction ----------------------------------------------------------------------------

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fields_(std::make_unique<TFields>(this)),
      fieldDefs_(std::make_unique<TFieldDefs>(this)), fieldDefList_(std::make_unique<TFieldDefList>(this)),
      fieldList_(std::make_unique<TFieldList>(this)) {
    // Any change to the persistent fields marks the flattened list stale, so FieldList() rebuilds
    // it on next use.
    fields_->OnChange = [this] {
        if (fieldList_) fieldList_->Updated = false;
    };
}

TDataSet::~TDataSet() {
    // Sets csDestroying. SetActive then skips the close events and SetBufferCount skips
    // refetching, so no handler runs on a half-destroyed object.
    Destroying();
    // Descendants have closed already when they override the cursor slots; this closes what is left.
    if (Active()) {
        // The destructor must not throw, so any error from closing is dropped.
        try {
            SetActive(false);
        } catch (...) {
        }
    }
    // RemoveDataSource erases the entry, so the loop shrinks the list and ends; taking from the
    // back avoids shifting the vector.
    while (!dataSources_.empty())
        RemoveDataSource(dataSources_.back());
    DestroyFields();
    // After CloseCursor, SetBufListSize(0) has already emptied buffers_, so this loop normally has
    // nothing to free.
    for (TRecordBuffer& buffer : buffers_)
        delete[] buffer; // only buffers nobody freed: none normally
    buffers_.clear();
}

// ---- open and close --------------------------------------------------------------------------

void TDataSet::SetActive(bool value) {
    // While streaming, the requested value is only remembered; Loaded() opens the dataset once
    // loading has finished.
    if (HasState(csLoading)) {
        streamedActive_ = value;
        return;
    }
    if (Active() == value) return;
    if (value) {
        DoBeforeOpen();
        try {
            // If opening fails, the partly opened cursor is closed and its own errors are dropped,
            // so the caller sees the original exception.
            OpenCursor(false);
        } catch (...) {
            internalOpenComplete_ = false;
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        // This can still close again, if DoInternalOpen never finished (for example when the state
        // was dsOpening).
        OpenCursorComplete();
    } else {
        if (!HasState(csDestroying)) DoBeforeClose();
        // The state goes to inactive before the buffers are freed, so links see the dataset as
        // inactive and stop reading rows first.
        SetState(dsInactive);
        CloseCursor();
        if (!HasState(csDestroying)) DoAfterClose();
    }
}

// infoQuery only loads field definitions (used by InitFieldDefs); a full open is skipped while the
// state is already dsOpening.
void TDataSet::OpenCursor(bool infoQuery) {
    if (infoQuery)
        InternalInitFieldDefs();
    else if (state_ != dsOpening)
        DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
    // Notes whether there were no persistent fields before InternalOpen ran; CloseCursor clears
    // the flag.
    defaultFields_ = FieldCount() == 0;
    InternalOpen();
    internalOpenComplete_ = true;
    // Sizes the buffer window from the attached links. This relies on IsCursorOpen reporting true
    // once InternalOpen has returned.
    UpdateBufferCount();
    bof_ = true;
}

void TDataSet::OpenCursorComplete() {
    // Without a completed internal open the dataset does not enter dsBrowse and closes again,
    // firing no AfterOpen.
    if (!internalOpenComplete_) {
        SetState(dsInactive);
        CloseCursor();
        return;
    }
    SetState(dsBrowse);
    DoAfterOpen();
    // AfterScroll fires only when there is a current record to report.
    if (!IsEmpty()) DoAfterScroll();
}

// The order matters: blob buffers are released and the window counters reset before the record
// buffers are freed, and only then is the descendant's cursor closed.
void TDataSet::CloseCursor() {
    if (blockReadSize_ > 0) blockReadSize_ = 0;
    internalOpenComplete_ = false;
    FreeFieldBuffers();
    ClearBuffers();
    SetBufListSize(0);
    bufferCount_ = 0;
    InternalClose();
    defaultFields_ = false;
}

void TDataSet::CheckActive() {
    if (state_ == dsInactive) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() {
    if (Active()) {
        // In updating or design mode an open dataset is closed quietly instead of raising an
        // error.
        if (HasState(csUpdating) || HasState(csDesigning))
            Close();
        else
            DatabaseError("Cannot perform this operation on an open dataset", this);
    }
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (streamedActive_) {
        streamedActive_ = false;
        SetActive(true);
    }
}

void TDataSet::SetState(TDataSetState value) {
    if (state_ == value) return;
    state_ = value;
    // Every real state change clears modified_, so a new edit starts unmodified.
    modified_ = false;
    DataEvent(deUpdateState, 0);
}

// Changes the state without any event and raises disableCount_, so DataEvent stays silent until
// RestoreState. Each call must be paired with exactly one RestoreState.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
    TDataSetState previous = state_;
    state_ = value;
    ++disableCount_;
    return previous;
}

void TDataSet::RestoreState(TDataSetState value) {
    state_ = value;
    --disableCount_;
}

// ---- fields ----------------------------------------------------------------------------------

TFieldDefList& TDataSet::FieldDefList() {
    // Rebuilt lazily: deFieldListChange and deLayoutChange only clear Updated, and the next access
    // rebuilds the list.
    if (!fieldDefList_->Updated) fieldDefList_->Update();
    return *fieldDefList_;
}

TFieldList& TDataSet::FieldList() {
    if (!fieldList_->Updated) fieldList_->Update();
    return *fieldList_;
}

TField* TDataSet::FindField(const AnsiString& name) {
    // Top-level persistent fields are searched first, then the flattened list.
    if (TField* field = fields_->FindField(name)) return field;
    return FieldList().Find(name);
}

TField* TDataSet::FieldByName(const AnsiString& name) {
    TField* field = FindField(name);
    if (!field) DatabaseErrorFmt("Field '%s' not found", name, this);
    return field;
}

// A linear search of the flattened list; it returns nullptr when no field carries that number,
// which includes the case where fields are unbound and all report 0.
TField* TDataSet::FieldByNumber(int fieldNo) {
    TFieldList& list = FieldList();
    for (int i = 0; i < list.Count(); ++i)
        if (list.Fields(i)->FieldNo() == fieldNo) return list.Fields(i);
    return nullptr;
}

void TDataSet::SetObjectView(bool value) {
    // The view mode can change only on a closed dataset; CheckInactive closes it in design or
    // updating mode, or raises an error otherwise.
    CheckInactive();
    objectView_ = value;
}

void TDataSet::SetSparseArrays(bool value) {
    CheckInactive();
    sparseArrays_ = value;
}

void TDataSet::InitFieldDefs() {
    // If the dataset is already open the definitions are just reloaded. Otherwise the cursor is
    // opened in info mode and closed again, even when reading the definitions throws.
    if (IsCursorOpen()) {
        InternalInitFieldDefs();
        return;
    }
    Finally close([this] { CloseCursor(); });
    OpenCursor(true);
}

void TDataSet::InitFieldDefsFromFields() {
    // Does nothing once definitions exist. Only fkData fields become definitions, and read-only
    // fields also get faReadonly.
    if (fieldDefs_->Count() > 0) return;
    fieldDefs_->BeginUpdate();
    Finally end([this] { fieldDefs_->EndUpdate(); });
    for (int i = 0; i < fields_->Count(); ++i) {
        TField* field = fields_->Fields(i);
        if (field->FieldKind() != TFieldKind::fkData) continue;
        TFieldDef* def =
            fieldDefs_->Add(field->FieldName(), field->DataType(), field->Size(), field->Required);
        if (field->ReadOnly()) def->SetAttributes(def->Attributes() | faReadonly);
    }
}

void TDataSet::CreateFields() {
    const bool hidden = fieldDefs_->HiddenFields;
    // In object view each top-level definition creates its own field, including structured ones.
    // Hidden columns are skipped unless HiddenFields is set.
    if (objectView_) {
        for (int i = 0; i < fieldDefs_->Count(); ++i) {
            TFieldDef* def = fieldDefs_->Items(i);
            if (def->DataType() != ftUnknown && !((def->Attributes() & faHiddenCol) && !hidden))
                def->CreateField(this);
        }
        return;
    }
    // In flat mode the flattened definition list is used, structured types are skipped, and each
    // field takes its name from list.Names(i).
    TFieldDefList& list = FieldDefList();
    for (int i = 0; i < list.Count(); ++i) {
        TFieldDef* def = list.FieldDefs(i);
        TFieldType type = def->DataType();
        if (type == ftUnknown || type == ftADT || type == ftArray || type == ftReference || type == ftDataSet)
            continue;
        if ((def->Attributes() & faHiddenCol) && !hidden) continue;
        def->CreateField(this, nullptr, list.Names(i), false);
    }
}

void TDataSet::DestroyFields() {
    fields_->Clear();
}

void TDataSet::CheckFieldCompatibility(TField* field, TFieldDef* fieldDef) {
    // The type check first compares BaseFieldType of both sides. The sized types listed below must
    // then also match on Size.
    if (BaseFieldType(field->DataType()) != BaseFieldType(fieldDef->DataType()))
        DatabaseError(Format("Type mismatch for field '%s', expecting: %s actual: %s",
                             {field->DisplayName(), FieldTypeName(field->DataType()),
                              FieldTypeName(fieldDef->DataType())}),
                      this);
    TFieldType type = field->DataType();
    if ((type == ftBytes || type == ftVarBytes || type == ftBCD || type == ftReference || type == ftFMTBcd) &&
        field->Size() != fieldDef->Size())
        DatabaseError(Format("Size mismatch for field '%s', expecting: %d actual: %d",
                             {field->DisplayName(), field->Size(), fieldDef->Size()}),
                      this);
}

void TDataSet::BindFields(bool binding) {
    // On binding, calculated and lookup fields get fieldNo -1 and consecutive offsets in the calc
    // area, with one extra byte per field. For example, DataSize 4 then 8 gives offsets 0 and 5
    // and a calcFieldsSize_ of 14. Data and internal-calc fields take the FieldNo of the
    // definition that matches their FullName.
    calcFieldsSize_ = 0;
    TFieldList& list = FieldList();
    for (int i = 0; i < list.Count(); ++i) {
        TField* field = list.Fields(i);
        // Unbinding only zeroes the number and offset; calcFieldsSize_ stays 0.
        if (!binding) {
            field->fieldNo_ = 0;
            field->offset_ = 0;
            continue;
        }
        TFieldKind kind = field->FieldKind();
        if (kind == TFieldKind::fkCalculated || kind == TFieldKind::fkLookup) {
            field->fieldNo_ = -1;
            field->offset_ = calcFieldsSize_;
            calcFieldsSize_ += field->DataSize() + 1;
            // A lookup field needs a lookup dataset plus all three key and result names before it
            // can be bound.
            if (kind == TFieldKind::fkLookup &&
                (!field->LookupDataSet() || field->KeyFields.empty() || field->LookupKeyFields.empty() ||
                 field->LookupResultField.empty()))
                DatabaseErrorFmt("Lookup information for field '%s' is incomplete", field->DisplayName(),
                                 this);
        } else if (kind == TFieldKind::fkData || kind == TFieldKind::fkInternalCalc) {
            TFieldDef* def = FieldDefList().Find(field->FullName());
            if (!def) DatabaseErrorFmt("Field '%s' not found", field->DisplayName(), this);
            CheckFieldCompatibility(field, def);
            field->fieldNo_ = def->FieldNo();
        }
    }
}

Variant TDataSet::GetFieldValue(const AnsiString& fieldName) {
    return FieldByName(fieldName)->Value();
}

// The values come back in the order the names appear in fieldNames.
TVariantArray TDataSet::GetFieldValues(const AnsiString& fieldNames) {
    std::vector<TField*> list;
    GetFieldList(list, fieldNames);
    TVariantArray values;
    values.reserve(list.size());
    for (TField* field : list)
        values.push_back(field->Value());
    return values;
}

void TDataSet::SetFieldValue(const AnsiString& fieldName, const Variant& value) {
    FieldByName(fieldName)->SetValue(value);
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const AnsiString& fieldNames) {
    size_t pos = 0;
    // ExtractFieldName advances pos on each call. Empty names are skipped, and an unknown name
    // raises an error through FieldByName.
    while (pos < fieldNames.size()) {
        AnsiString name = ExtractFieldName(fieldNames, pos);
        if (!name.empty()) list.push_back(FieldByName(name));
    }
}

void TDataSet::GetFieldNames(std::vector<AnsiString>& list) {
    // Persistent field names win; the definitions are used only when there are no persistent
    // fields, and they are refreshed first.
    if (fields_->Count() > 0) {
        for (int i = 0; i < fields_->Count(); ++i)
            list.push_back(fields_->Fields(i)->FieldName());
        return;
    }
    fieldDefs_->Update();
    for (int i = 0; i < fieldDefs_->Count(); ++i)
        list.push_back(fieldDefs_->Items(i)->Name());
}

// ---- buffers ---------------------------------------------------------------------------------

void TDataSet::SetBufListSize(int value) {
    // Grows by allocating at the back and shrinks by freeing from the back. Which record sits in
    // which slot is decided only by MoveBuffer rotations.
    auto size = static_cast<size_t>(value);
    while (buffers_.size() < size)
        buffers_.push_back(AllocRecordBuffer());
    while (buffers_.size() > size) {
        TRecordBuffer buffer = buffers_.back();
        buffers_.pop_back();
        FreeRecordBuffer(buffer);
    }
}

// Resets only the counters; the buffers stay allocated. currentRecord_ of -1 forces the next
// SetCurrentRecord to reposition the cursor.
void TDataSet::ClearBuffers() {
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

// Marks exactly one record, in buffers_[0], as present and active.
void TDataSet::ActivateBuffers() {
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

// Rotates one buffer from curIndex to newIndex and shifts the ones between by one place. For
// [A,B,C,D], MoveBuffer(0,3) gives [B,C,D,A] and MoveBuffer(3,0) gives [D,A,B,C].
void TDataSet::MoveBuffer(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    TRecordBuffer buffer = buffers_[static_cast<size_t>(curIndex)];
    auto begin = buffers_.begin();
    if (curIndex < newIndex)
        std::move(begin + curIndex + 1, begin + newIndex + 1, begin + curIndex);
    else
        std::move_backward(begin + newIndex, begin + curIndex, begin + curIndex + 1);
    buffers_[static_cast<size_t>(newIndex)] = buffer;
}

void TDataSet::UpdateBufferCount() {
    if (!IsCursorOpen()) return;
    // The window is the largest bufferCount_ of any link, and at least 1.
    int count = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->dataLinks_)
            count = std::max(count, link->bufferCount_);
    SetBufferCount(count);
}

void TDataSet::SetBufferCount(int value) {
    value = std::max(value, 1);
    if (value == bufferCount_) return;
    // Shrinking keeps a window that still holds the active record. For example, with bufferCount_
    // 10, recordCount_ 10, activeRecord_ 7 and a new value of 3: first is 5, five rotations move
    // buffers 0..4 to the end, recordCount_ becomes 3, activeRecord_ becomes 2, and each link's
    // firstRecord_ drops by 5.
    if (bufferCount_ > value && recordCount_ > 0) {
        // Keep a window of the new size that holds the active record; the rest recycles.
        int first = std::max(0, activeRecord_ - (value - 1));
        for (int i = 0; i < first; ++i)
            MoveBuffer(0, bufferCount_);
        recordCount_ = std::min(recordCount_ - first, value);
        activeRecord_ -= first;
        currentRecord_ = -1;
        for (TDataSource* source : dataSources_)
            for (TDataLink* link : source->dataLinks_)
                link->firstRecord_ = std::max(0, link->firstRecord_ - first);
    }
    // One spare buffer beyond the window: fetches read into buffers_[recordCount_], so a failed
    // fetch never overwrites a shown row.
    SetBufListSize(value + 1);
    bufferCount_ = value;
    if (HasState(csDestroying)) return;
    // Fills forward first. If rows are still missing near the end, it fills backward, and links
    // shift their windows by the number of rows added at the front.
    GetNextRecords();
    if (recordCount_ < bufferCount_) {
        int added = GetPriorRecords();
        for (TDataSource* source : dataSources_)
            for (TDataLink* link : source->dataLinks_)
                link->firstRecord_ += added;
    }
}

void TDataSet::SetCurrentRecord(int index) {
    if (currentRecord_ == index) return;
    // A unidirectional cursor cannot be repositioned, so only the index is recorded. Otherwise the
    // bookmark flag chooses between an exact move and a jump to either end.
    if (!uniDirectional_) {
        TRecordBuffer buffer = buffers_[static_cast<size_t>(index)];
        switch (GetBookmarkFlag(buffer)) {
        case bfCurrent:
        case bfInserted:
            InternalSetToRecord(buffer);
            break;
        case bfBOF:
            InternalFirst();
            break;
        case bfEOF:
            InternalLast();
            break;
        }
    }
    currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
    if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
    TGetMode mode = gmNext;
    if (recordCount_ > 0) {
        // Positions the cursor on the last buffered row before asking for the next one.
        SetCurrentRecord(recordCount_ - 1);
        // In insert mode, when the active buffer is that last row and flagged bfCurrent, the fetch
        // uses gmCurrent instead of gmNext.
        if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
            GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
            mode = gmCurrent;
    }
    bool result = GetRecord(buffers_[static_cast<size_t>(recordCount_)], mode, true) == grOK;
    if (result) {
        // On success the window starts, grows, or, when full, pushes its oldest row into the spare
        // slot. With bufferCount_ 3 and 3 rows, the new row lands in buffers_[3] and
        // MoveBuffer(0,3) rotates it to index 2.
        if (recordCount_ == 0)
            ActivateBuffers();
        else if (recordCount_ < bufferCount_)
            ++recordCount_;
        else
            MoveBuffer(0, recordCount_);
        currentRecord_ = recordCount_ - 1;
    } else {
        CursorPosChanged();
    }
    return result;
}

bool TDataSet::GetPriorRecord() {
    if (uniDirectional_) DatabaseError("Operation not allowed on a unidirectional dataset", this);
    // Positions the cursor on the first buffered row before fetching the one before it.
    if (recordCount_ > 0) SetCurrentRecord(0);
    bool result = GetRecord(buffers_[static_cast<size_t>(recordCount_)], gmPrior, true) == grOK;
    if (result) {
        if (recordCount_ == 0) {
            ActivateBuffers();
        } else {
            // The newly read row moves from the spare slot to the front. activeRecord_ grows only
            // when the window grows; when it is full the last row falls into the spare slot and
            // the active index keeps its number.
            MoveBuffer(recordCount_, 0);
            if (recordCount_ < bufferCount_) {
                ++recordCount_;
                ++activeRecord_;
            }
        }
        currentRecord_ = 0;
    } else {
        CursorPosChanged();
    }
    return result;
}

int TDataSet::GetNextRecords() {
    int count = 0;
    // Stops when the window is full or a fetch fails, and returns how many rows were added.
    while (recordCount_ < bufferCount_ && GetNextRecord())
        ++count;
    return count;
}

int TDataSet::GetPriorRecords() {
    int count = 0;
    if (uniDirectional_) return 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord())
        ++count;
    return count;
}

// ---- navigation ------------------------------------------------------------------------------

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    {
        // bof_ and the change event are set even if a fetch throws, so links still redraw.
        Finally done([this] {
            bof_ = true;
            DataEvent(deDataSetChange, 0);
        });
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    }
    DoAfterScroll();
}

void TDataSet::Last() {
    // Reaching the end needs backward fetches, which a unidirectional dataset cannot do.
    if (uniDirectional_) DatabaseError("Operation not allowed on a unidirectional dataset", this);
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    {
        Finally done([this] {
            eof_ = true;
            DataEvent(deDataSetChange, 0);
        });
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
    }
    DoAfterScroll();
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int result = 0;
    DoBeforeScroll();
    // Moves that start at the end already reached in that direction do nothing, although
    // BeforeScroll has still fired. The result is the signed number of rows moved.
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = false;
        eof_ = false;
        int scrollCount = 0;
        {
            Finally done([this, &scrollCount] { DataEvent(deDataSetScroll, scrollCount); });
            // Moves inside the buffered window when it can, and fetches only at its edge. Each
            // fetch into a full window shifts the buffers by one, and scrollCount records that
            // shift for the links. For example, with bufferCount_ 3, recordCount_ 3 and
            // activeRecord_ 2, MoveBy(1) fetches and rotates, scrollCount becomes -1,
            // activeRecord_ stays 2 and now names the new row.
            while (distance > 0) {
                if (activeRecord_ < recordCount_ - 1) {
                    ++activeRecord_;
                } else {
                    int shift = recordCount_ < bufferCount_ ? 0 : 1;
                    if (!GetNextRecord()) {
                        eof_ = true;
                        break;
                    }
                    scrollCount -= shift;
                    // If the window grew instead of rotating, the active index follows the new
                    // last row.
                    if (activeRecord_ < recordCount_ - 1) ++activeRecord_;
                }
                --distance;
                ++result;
            }
            while (distance < 0) {
                if (activeRecord_ > 0) {
                    --activeRecord_;
                } else {
                    int shift = recordCount_ < bufferCount_ ? 0 : 1;
                    if (!GetPriorRecord()) {
                        bof_ = true;
                        break;
                    }
                    scrollCount += shift;
                    if (activeRecord_ > 0) --activeRecord_;
                }
                ++distance;
                --result;
            }
        }
        DoAfterScroll();
    }
    return result;
}

void TDataSet::Resync(TResyncMode mode) {
    if (buffers_.empty()) return; // closed: nothing shown
    // Reads the cursor's record into the spare buffer. rmExact requires that exact record;
    // otherwise the next or prior record is accepted, and if none exists the window is emptied.
    TRecordBuffer spare = buffers_[static_cast<size_t>(recordCount_)];
    if (mode & rmExact) {
        CursorPosChanged();
        if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError("Record not found", this);
    } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
               GetRecord(spare, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The number of rows to keep above the active one: (bufferCount_ - 1) / 2 when centred (10
    // gives 4), or the previous active index otherwise.
    int count = (mode & rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
    // The found row goes to the front and becomes the sole active row; each prior fetch then
    // pushes it one place down.
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    Finally done([this] { DataEvent(deDataSetChange, 0); });
    while (count > 0 && GetPriorRecord())
        --count;
    GetNextRecords();
    GetPriorRecords();
}

void TDataSet::Refresh() {
    DoBeforeRefresh();
    CheckBrowseMode();
    // The cursor is positioned on the active row before the refresh, and the resync runs even if
    // InternalRefresh throws.
    UpdateCursorPos();
    {
        Finally resync([this] { Resync(0); });
        InternalRefresh();
    }
    DoAfterRefresh();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // Links hear deCheckBrowseMode first. An edit is then posted if anything changed, or cancelled
    // otherwise, and key entry is always posted.
    DataEvent(deCheckBrowseMode, 0);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::DisableControls() {
    // Counts nested calls. The outermost call records the state and sets the pending event to
    // deDataSetChange, which DataEvent may upgrade to deLayoutChange.
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    // Only the outermost EnableControls reports anything: a state change if the state differs,
    // then the pending event if the dataset was active before and is now. Extra calls at zero are
    // ignored.
    if (--disableCount_ == 0) {
        if (disableState_ != state_) DataEvent(deUpdateState, 0);
        if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
    }
}

// ---- bookmarks -------------------------------------------------------------------------------

bool TDataSet::BookmarkAvailable() {
    // A bookmark exists only for a real row (bfCurrent), not for an inserted row or a BOF/EOF
    // placeholder.
    return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
           GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
    // An empty bookmark means none was available; GotoBookmark treats it as a no-op.
    if (!BookmarkAvailable() || bookmarkSize_ <= 0) return {};
    TBookmark bookmark(static_cast<size_t>(bookmarkSize_));
    GetBookmarkData(ActiveBuffer(), bookmark.data());
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    if (bookmark.empty()) return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark.data());
    // Exact mode raises an error if the record has gone, and centring places it mid-window.
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

int TDataSet::CompareBookmarks(const void*, const void*) {
    return 0;
}

// ---- editing ---------------------------------------------------------------------------------

void TDataSet::CheckCanModify() {
    if (!GetCanModify()) DatabaseError("Cannot modify a read-only dataset", this);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
}

// If OnNewRecord fails, the dataset returns to browse mode with a fresh window and the error is
// passed on.
void TDataSet::EndInsertAppend() {
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        FreeFieldBuffers();
        SetState(dsBrowse);
        Resync(0);
        throw;
    }
    // Values assigned in OnNewRecord do not count as user changes, so a later CheckBrowseMode
    // cancels an untouched new row.
    modified_ = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() {
    BeginInsertAppend();
    TBookmark current = GetBookmark();
    // The spare buffer takes the active slot, and the active row and those below it move down one,
    // so the new row appears before the current one.
    MoveBuffer(recordCount_, activeRecord_);
    // The buffers moved under the cursor: position it again before use.
    CursorPosChanged();
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    // The new buffer carries the current row's bookmark so that the descendant can place it; on an
    // empty dataset it is flagged bfBOF instead.
    if (recordCount_ == 0)
        SetBookmarkFlag(buffer, bfBOF);
    else
        SetBookmarkData(buffer, current.empty() ? nullptr : current.data());
    // A full window is not grown; its last row drops into the spare slot.
    if (recordCount_ < bufferCount_) ++recordCount_;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend();
    ClearBuffers();
    // The new row starts alone in buffer 0, flagged bfEOF. GetPriorRecords then positions through
    // InternalLast and fills the rows before it, and each one raises activeRecord_. With
    // bufferCount_ 5 and four rows found, the new row ends at index 4.
    TRecordBuffer buffer = buffers_[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    recordCount_ = 1;
    bof_ = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
    // The buffer is initialised before its calculated area is cleared, and bfInserted is set last.
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::Edit() {
    if (state_ == dsEdit || state_ == dsInsert) return;
    // Editing an empty dataset becomes an insert.
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    // CheckOperation may retry InternalEdit as OnEditError decides; calculated fields are then
    // recomputed for the row being edited.
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::UpdateRecord() {
    if (!IsEditMode(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    // Links write any pending control values into their fields while this event is handled.
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post() {
    UpdateRecord();
    // UpdateRecord also accepts dsSetKey, but only edit and insert go on to post.
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckOperation([this] { InternalPost(); }, OnPostError);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    // Cancelling an insert removes a visible row, so it is reported as a scroll.
    bool scrollEvents = state_ == dsInsert;
    if (scrollEvents) DoBeforeScroll();
    UpdateCursorPos();
    InternalCancel();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    DoAfterCancel();
    if (scrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
    CheckActive();
    // An unposted row or key entry is cancelled rather than deleted.
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (recordCount_ == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InsertRecord(const TVariantArray& values) {
    Insert();
    // Values map by position onto the persistent fields. Empty Variants leave the defaults in
    // place and extra values are ignored.
    for (size_t i = 0; i < values.size() && static_cast<int>(i) < fields_->Count(); ++i)
        if (!values[i].IsEmpty()) fields_->Fields(static_cast<int>(i))->SetValue(values[i]);
    Post();
}

void TDataSet::AppendRecord(const TVariantArray& values) {
    Append();
    for (size_t i = 0; i < values.size() && static_cast<int>(i) < fields_->Count(); ++i)
        if (!values[i].IsEmpty()) fields_->Fields(static_cast<int>(i))->SetValue(values[i]);
    Post();
}

void TDataSet::ClearFields() {
    if (!IsEditMode(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    DataEvent(deCheckBrowseMode, 0);
    FreeFieldBuffers();
    InternalInitRecord(ActiveBuffer());
    // In key mode calculated fields are not recomputed after the buffer is reset.
    if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
    DataEvent(deRecordChange, 0);
}

void TDataSet::CheckRequiredFields() {
    for (int i = 0; i < fields_->Count(); ++i) {
        TField* field = fields_->Fields(i);
        // Only required data fields that are writable and null fail.
        if (field->Required && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData &&
            field->IsNull())
            DatabaseErrorFmt("Field '%s' must have a value", field->DisplayName());
    }
}

void TDataSet::CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent) {
    // Repositions the cursor before each attempt. Only EDatabaseError reaches the handler: daFail,
    // the default when no handler is set, rethrows, daAbort raises EAbort, and any other action
    // retries.
    for (;;) {
        try {
            UpdateCursorPos();
            operation();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (errorEvent) errorEvent(this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) throw EAbort("Operation aborted");
        }
    }
}

void TDataSet::FreeFieldBuffers() {
    for (int i = 0; i < fields_->Count(); ++i) {
        TField* field = fields_->Fields(i);
        // Modified blob fields have their blob closed and the Modified flag cleared; other fields
        // are left alone.
        if (field->IsBlob() && field->Modified) {
            CloseBlob(field);
            field->Modified = false;
        }
    }
}

void TDataSet::InternalPost() {
    CheckRequiredFields();
}

// ---- slots with base behaviour ---------------------------------------------------------------

TGetResult TDataSet::GetRecord(TRecordBuffer, TGetMode, bool) {
    // With grError from the base class a plain TDataSet never yields a record, so descendants must
    // override this.
    return grError;
}
void TDataSet::InternalOpen() {}
void TDataSet::InternalClose() {}
void TDataSet::InternalInitFieldDefs() {}
void TDataSet::InternalHandleException() {}
void TDataSet::InternalGotoBookmark(const void*) {}
void TDataSet::InternalSetToRecord(TRecordBuffer) {}
void TDataSet::InternalInitRecord(TRecordBuffer) {}
void TDataSet::InternalAddRecord(const void*, bool) {}
void TDataSet::InternalDelete() {}
void TDataSet::ClearCalcFields(TRecordBuffer) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer) {
    return bfCurrent;
}
void TDataSet::SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
void TDataSet::GetBookmarkData(TRecordBuffer, void*) {}
void TDataSet::SetBookmarkData(TRecordBuffer, const void*) {}

// ---- calculated fields -----------------------------------------------------------------------

void TDataSet::CalculateFields(TRecordBuffer buffer) {
    // calcBuffer_ holds the buffer being computed. Outside dsInternalCalc the calc area is cleared
    // and lookup values are fetched before OnCalcFields runs.
    calcBuffer_ = buffer;
    if (state_ != dsInternalCalc) {
        ClearCalcFields(calcBuffer_);
        for (int i = 0; i < fields_->Count(); ++i) {
            TField* field = fields_->Fields(i);
            if (field->FieldKind() == TFieldKind::fkLookup) field->CalcLookupValue();
        }
    }
    DoOnCalcFields();
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
    // Nothing is done when no calculated or lookup field is bound. The state is dsCalcFields
    // during the work and is restored even if a handler throws.
    if (calcFieldsSize_ <= 0) return;
    TDataSetState saved = state_;
    state_ = dsCalcFields;
    Finally restore([this, saved] { state_ = saved; });
    CalculateFields(buffer);
}

void TDataSet::DoOnCalcFields() {
    if (OnCalcFields) OnCalcFields(this);
}

void TDataSet::DoOnNewRecord() {
    if (OnNewRecord) OnNewRecord(this);
}

// ---- events ----------------------------------------------------------------------------------

#define VZ_DATASET_EVENT(Name)                                                                               \
    void TDataSet::Do##Name() {                                                                              \
        if (Name) Name(this);                                                                                \
    }
// Each DoX calls the handler X when one is set.
VZ_DATASET_EVENT(BeforeOpen)
VZ_DATASET_EVENT(AfterOpen)
VZ_DATASET_EVENT(BeforeClose)
VZ_DATASET_EVENT(AfterClose)
VZ_DATASET_EVENT(BeforeInsert)
VZ_DATASET_EVENT(AfterInsert)
VZ_DATASET_EVENT(BeforeEdit)
VZ_DATASET_EVENT(AfterEdit)
VZ_DATASET_EVENT(BeforePost)
VZ_DATASET_EVENT(AfterPost)
VZ_DATASET_EVENT(BeforeCancel)
VZ_DATASET_EVENT(AfterCancel)
VZ_DATASET_EVENT(BeforeDelete)
VZ_DATASET_EVENT(AfterDelete)
VZ_DATASET_EVENT(BeforeScroll)
VZ_DATASET_EVENT(AfterScroll)
VZ_DATASET_EVENT(BeforeRefresh)
VZ_DATASET_EVENT(AfterRefresh)
#undef VZ_DATASET_EVENT

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
    // Notifications stay silent while controls are disabled or during block reads, but the field
    // and list bookkeeping below still runs.
    bool notify = !(ControlsDisabled() || state_ == dsBlockRead);
    switch (event) {
    case deFieldChange: {
        // For deFieldChange, info carries the TField pointer.
        auto* field = reinterpret_cast<TField*>(info);
        if (field->FieldKind() == TFieldKind::fkData || field->FieldKind() == TFieldKind::fkInternalCalc)
            SetModified(true);
        if (state_ != dsSetKey) {
            // With AutoCalcFields, changing a data field recomputes the calculated fields of the
            // active row before the field's own change is signalled.
            if (calcFieldsSize_ != 0 && AutoCalcFields && field->FieldKind() == TFieldKind::fkData)
                CalculateFields(ActiveBuffer());
            field->Change();
        }
        break;
    }
    case deFieldListChange:
        fieldList_->Updated = false;
        break;
    case dePropertyChange:
        fieldDefs_->Updated = false;
        break;
    case deLayoutChange:
        fieldList_->Updated = false;
        if (ControlsDisabled()) enableEvent_ = deLayoutChange;
        break;
    case deUpdateState:
        // While disabled, a state change still reaches links as deDisabledStateChange, with info 1
        // when the dataset is active and 0 when not. EnableControls will then send a layout
        // change.
        if (ControlsDisabled()) {
            event = deDisabledStateChange;
            info = state_ != dsInactive;
            notify = true;
            enableEvent_ = deLayoutChange;
        }
        break;
    default:
        break;
    }
    if (!notify || dataSources_.empty()) return;
    // One source (the usual case) is its own copy; unoptimised builds pay for the copy's calls.
    if (dataSources_.size() == 1) {
        dataSources_.front()->DataEvent(event, info);
        return;
    }
    // A source may leave while told: walk a copy.
    TListSnapshot<TDataSource> sources(dataSources_);
    for (TDataSource* source : sources)
        source->DataEvent(event, info);
}

void TDataSet::SetBlockReadSize(int value) {
    // A positive size needs an open dataset and enters dsBlockRead, which mutes DataEvent. Zero or
    // less leaves that state only if the dataset is in it.
    if (value > 0) {
        CheckActive();
        SetState(dsBlockRead);
    } else if (state_ == dsBlockRead) {
        SetState(dsBrowse);
    }
    blockReadSize_ = value;
}

void TDataSet::AddDataSource(TDataSource* dataSource) {
    // The back-pointer is set before the window is resized and before the source reads the
    // dataset's state.
    dataSources_.push_back(dataSource);
    dataSource->dataSet_ = this;
    UpdateBufferCount();
    dataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
    // The back-pointer is cleared first, so the source reports itself inactive; the window is then
    // resized without its links.
    dataSource->dataSet_ = nullptr;
    std::erase(dataSources_, dataSource);
    dataSource->UpdateState();
    UpdateBufferCount();
}

// ---- field data ------------------------------------------------------------------------------

bool TDataSet::GetFieldData(TField*, void*) {
    return false;
}

bool TDataSet::GetFieldData(int fieldNo, void* buffer) {
    TField* field = FieldByNumber(fieldNo);
    // Returns false when no bound field carries that number.
    return field ? GetFieldData(field, buffer) : false;
}

bool TDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
    // Conversion is skipped for native callers, a null buffer, or types that need none. Otherwise
    // the native value is read into scratch space at least as large as a TBcdRecord and then
    // converted.
    if (nativeFormat || !buffer || !NeedsConversion(field->DataType())) return GetFieldData(field, buffer);
    ScratchBuffer native(std::max(field->DataSize(), static_cast<int>(sizeof(TBcdRecord))));
    bool result = GetFieldData(field, native.Data());
    if (result)
        DataConvert(field, native.Data(), buffer, false);
    else if (field->DataType() == ftWideString)
        static_cast<WideString*>(buffer)->clear();
    return result;
}

void TDataSet::SetFieldData(TField*, const void*) {
    DatabaseError("Dataset not in edit or insert mode", this);
}

void TDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
    // The reverse path: the display value is converted into scratch space and the native form is
    // handed to the one-argument SetFieldData.
    if (nativeFormat || !buffer || !NeedsConversion(field->DataType())) {
        SetFieldData(field, buffer);
        return;
    }
    ScratchBuffer native(std::max(field->DataSize(), static_cast<int>(sizeof(TBcdRecord))));
    DataConvert(field, buffer, native.Data(), true);
    SetFieldData(field, native.Data());
}

void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
    switch (field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // The native date is an int32 day count and the native time is int32 milliseconds. A
        // date-time is double milliseconds equal to Date * MSecsPerDay + Time; a time stamp of day
        // 2 and 1000 ms gives 172801000.
        if (toNative) {
            TDateTime value;
            std::memcpy(&value, source, sizeof(value));
            TTimeStamp stamp = DateTimeToTimeStamp(value);
            if (field->DataType() == ftDate) {
                int32_t days = stamp.Date;
                std::memcpy(dest, &days, 4);
            } else if (field->DataType() == ftTime) {
                int32_t msecs = stamp.Time;
                std::memcpy(dest, &msecs, 4);
            } else {
                double msecs = static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time;
                std::memcpy(dest, &msecs, 8);
            }
        } else {
            TTimeStamp stamp;
            if (field->DataType() == ftDate) {
                int32_t days;
                std::memcpy(&days, source, 4);
                stamp = TTimeStamp{0, days};
            } else if (field->DataType() == ftTime) {
                int32_t msecs;
                std::memcpy(&msecs, source, 4);
                stamp = TTimeStamp{msecs, DateDelta};
            } else {
                double msecs;
                std::memcpy(&msecs, source, 8);
                // Splits the milliseconds back into whole days and the remainder, using floor so
                // the remainder stays non-negative.
                double days = std::floor(msecs / MSecsPerDay);
                stamp = TTimeStamp{static_cast<int>(msecs - days * MSecsPerDay), static_cast<int>(days)};
            }
            TDateTime value = TimeStampToDateTime(stamp);
            std::memcpy(dest, &value, sizeof(value));
        }
        break;
    }
    case ftBCD:
        // Display form is Currency and native form is TBcdRecord.
        if (toNative) {
            Currency value;
            std::memcpy(&value, source, sizeof(value));
            TBcdRecord record = BcdToRecord(TBcd::FromCurrency(value));
            std::memcpy(dest, &record, sizeof(record));
        } else {
            TBcdRecord record;
            std::memcpy(&record, source, sizeof(record));
            Currency value = RecordToBcd(record).ToCurrency();
            std::memcpy(dest, &value, sizeof(value));
        }
        break;
    case ftWideString:
        // The display side passes a pointer to a wide C string, and a null pointer gives empty
        // text. At most Size characters are copied and then terminated; with Size 5, "abcdefg"
        // stores "abcde".
        if (toNative) {
            const wchar_t* text = *static_cast<const wchar_t* const*>(source);
            size_t length = text ? std::min(std::wcslen(text), static_cast<size_t>(field->Size())) : 0;
            auto* out = static_cast<wchar_t*>(dest);
            if (length) std::memcpy(out, text, length * sizeof(wchar_t));
            out[length] = 0;
        } else {
            const auto* text = static_cast<const wchar_t*>(source);
            size_t length = 0;
            // Reads up to Size characters or up to a terminator, whichever comes first.
            while (length < static_cast<size_t>(field->Size()) && text[length])
                ++length;
            static_cast<WideString*>(dest)->assign(text, length);
        }
        break;
    default:
        // Any other type is copied raw, DataSize bytes.
        std::memcpy(dest, source, static_cast<size_t>(field->DataSize()));
        break;
    }
}

TClass TDataSet::GetFieldClass(TFieldType fieldType) {
    return DefaultFieldClass(fieldType);
}

TStream* TDataSet::CreateBlobStream(TField*, TBlobStreamMode) {
    return nullptr;
}

Variant TDataSet::GetStateFieldValue(TDataSetState state, TField* field) {
    // Only data and internal-calc fields can be read this way; other kinds give Null. The state is
    // switched just for the read so the field reads the buffer of that state, then restored even
    // on throw.
    if (field->FieldKind() != TFieldKind::fkData && field->FieldKind() != TFieldKind::fkInternalCalc)
        return Variant::Null();
    TDataSetState saved = state_;
    state_ = state;
    Finally restore([this, saved] { state_ = saved; });
    return field->GetAsVariant();
}

void TDataSet::SetStateFieldValue(TDataSetState state, TField* field, const Variant& value) {
    // Writing is allowed only for fkData fields; other kinds are ignored without error.
    if (field->FieldKind() != TFieldKind::fkData) return;
    TDataSetState saved = state_;
    state_ = state;
    Finally restore([this, saved] { state_ = saved; });
    field->SetAsVariant(value);
}

// ---- filtering and searching -----------------------------------------------------------------

void TDataSet::SetFiltered(bool value) {
    // These setters only store the value; nothing here refilters or refreshes the open data.
    filtered_ = value;
}

void TDataSet::SetFilterText(const AnsiString& value) {
    filterText_ = value;
}

void TDataSet::SetFilterOptions(TFilterOptions value) {
    filterOptions_ = value;
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) {
    onFilterRecord_ = value;
}

// Base search methods find nothing; descendants provide real searching.
bool TDataSet::FindRecord(bool, bool) {
    return false;
}

bool TDataSet::Locate(const AnsiString&, const TVariantArray&, TLocateOptions) {
    return false;
}

Variant TDataSet::Lookup(const AnsiString&, const TVariantArray&, const AnsiString&) {
    return Variant::Null();
}

// ---- master/detail ---------------------------------------------------------------------------

void TDataSet::GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) {
    masterFields.clear();
    detailFields.clear();
}

void TDataSet::GetDetailDataSets(std::vector<TDataSet*>& list) {
    list.clear();
    // Collects the datasets reached through detail links, skipping links that report none.
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->dataLinks_)
            if (auto* detail = dynamic_cast<TDetailDataLink*>(link))
                if (TDataSet* dataSet = detail->GetDetailDataSet()) list.push_back(dataSet);
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) {
    // Walks up the master chain: each source's dataset, or the owner dataset for a nested dataset
    // field, then that dataset's master source. It returns true if the walk reaches this dataset,
    // and stops at the first null hop.
    while (dataSource) {
        TDataSet* dataSet = dataSource->DataSet();
        if (!dataSet) break;
        if (dataSet == this) return true;
        if (dataSet->DataSetField()) dataSet = dataSet->DataSetField()->DataSet();
        if (!dataSet) break;
        dataSource = dataSet->GetDataSource();
    }
    return false;
}

// ---- provider support ------------------------------------------------------------------------

void TDataSet::PSEndTransaction(bool) {}
int TDataSet::PSExecuteStatement(const AnsiString&, TParams*, TDataSet**) {
    DatabaseError("SQL not supported", this);
}
void TDataSet::PSExecute() {
    DatabaseError("Execute not supported", this);
}
TIndexDef* TDataSet::PSGetDefaultOrder() {
    return nullptr;
}
AnsiString TDataSet::PSGetKeyFields() {
    // Joins the names of fields flagged pfInKey with ';' (for example "ID;Code"), or returns empty
    // when none is flagged.
    AnsiString result;
    for (int i = 0; i < fields_->Count(); ++i) {
        TField* field = fields_->Fields(i);
        if (field->ProviderFlags & pfInKey) {
            if (!result.empty()) result += ';';
            result += field->FieldName();
        }
    }
    return result;
}
TParams* TDataSet::PSGetParams() {
    return nullptr;
}
AnsiString TDataSet::PSGetQuoteChar() {
    return "\"";
}
AnsiString TDataSet::PSGetTableName() {
    return {};
}
bool TDataSet::PSInTransaction() {
    return false;
}
bool TDataSet::PSIsSQLBased() {
    return false;
}
bool TDataSet::PSIsSQLSupported() {
    return false;
}
void TDataSet::PSReset() {}
void TDataSet::PSSetParams(TParams*) {}
void TDataSet::PSSetCommandText(const AnsiString& commandText) {
    // Empty command text is accepted; any other text raises an error.
    if (!commandText.empty()) DatabaseError("SQL not supported", this);
}
void TDataSet::PSStartTransaction() {}
bool TDataSet::PSUpdateRecord(TUpdateKind, TDataSet*) {
    return false;
}

// ---- TDataSource -----------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    // The dataset is detached before the links, so each link's final UpdateState sees the source
    // as inactive.
    Destroying();
    SetDataSet(nullptr);
    while (!dataLinks_.empty())
        RemoveDataLink(dataLinks_.back());
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == dataSet_) return;
    // Raises an error before anything changes when the new dataset's master chain leads back to
    // this source. dataSet_ itself is set by AddDataSource and cleared by RemoveDataSource.
    if (IsLinkedTo(value)) DatabaseError("Circular datalinks are not allowed", this);
    if (dataSet_) {
        dataSet_->RemoveFreeNotification(this);
        dataSet_->RemoveDataSource(this);
    }
    if (value) {
        value->AddDataSource(this);
        value->FreeNotification(this);
    }
}

void TDataSource::SetEnabled(bool value) {
    enabled_ = value;
    UpdateState();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) {
    // Follows each dataset's master source upward until a link is missing; reaching this source
    // means assigning the dataset would form a cycle.
    while (dataSet) {
        TDataSource* source = dataSet->GetDataSource();
        if (!source) break;
        if (source == this) return true;
        dataSet = source->DataSet();
    }
    return false;
}

void TDataSource::Edit() {
    // Entering edit mode from a control happens only with AutoEdit and a browsing dataset.
    if (AutoEdit && state_ == dsBrowse && dataSet_) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // When the dataset is freed the source detaches itself; RemoveDataSource clears dataSet_ so it
    // is not used again.
    if (operation == opRemove && component == dataSet_) {
        dataSet_->RemoveDataSource(this);
    }
}

void TDataSource::UpdateState() {
    // A disabled or unattached source shows inactive; otherwise it mirrors the dataset's state.
    SetState(enabled_ && dataSet_ ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
    if (state_ == value) return;
    TDataSetState prior = state_;
    state_ = value;
    // Links receive the previous state as info.
    NotifyLinks(deUpdateState, prior);
    if (OnStateChange) OnStateChange(this);
}

void TDataSource::NotifyLinks(TDataEvent event, intptr_t info) {
    // Detail datasets hear first, then controls; a link may leave while told. Each link's kind
    // was taken when it linked: a class walk per link and event costs more than the rest of a
    // scroll.
    if (detailLinks_ == 0 && dataLinks_.size() == 1) {
        // One control: nothing to order and nothing told before it that could unlink it.
        dataLinks_.front()->DataEvent(event, info);
        return;
    }
    TListSnapshot<TDataLink> links(dataLinks_);
    // Checks the same position in the live list first, then searches it, so links removed during
    // the walk are skipped.
    auto stillLinked = [this](TDataLink* link, size_t at) {
        return (at < dataLinks_.size() && dataLinks_[at] == link) ||
               std::find(dataLinks_.begin(), dataLinks_.end(), link) != dataLinks_.end();
    };
    // With detail links present the walk makes two passes, details and then the rest; otherwise a
    // single pass tells every link.
    bool details = detailLinks_ > 0;
    size_t at = 0;
    if (details)
        for (TDataLink* link : links) {
            if (stillLinked(link, at) && link->detail_) link->DataEvent(event, info);
            ++at;
        }
    at = 0;
    for (TDataLink* link : links) {
        if (stillLinked(link, at) && (!details || !link->detail_)) link->DataEvent(event, info);
        ++at;
    }
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
    // State changes are recomputed here rather than forwarded; SetState then notifies the links if
    // the state really changed.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    // An inactive source forwards nothing except a disabled-state change.
    if (state_ == dsInactive && event != deDisabledStateChange) return;
    NotifyLinks(event, info);
    switch (event) {
    case deFieldChange:
        if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* link) {
    dataLinks_.push_back(link);
    link->dataSource_ = this;
    // The detail kind is worked out once here, and NotifyLinks relies on it along with
    // detailLinks_.
    link->detail_ = link->InheritsFrom(TDetailDataLink::StaticClass());
    if (link->detail_) ++detailLinks_;
    if (dataSet_) dataSet_->UpdateBufferCount();
    link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
    link->dataSource_ = nullptr;
    // detailLinks_ falls only when the link was really in the list.
    if (std::erase(dataLinks_, link) > 0 && link->detail_) --detailLinks_;
    link->UpdateState();
    if (dataSet_) dataSet_->UpdateBufferCount();
}

// ---- TDataLink -------------------------------------------------------------------------------

TDataLink::~TDataLink() {
    // Unregisters from the source so it holds no pointer to a freed link.
    if (dataSource_) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == dataSource_) return;
    if (dataSource_) dataSource_->RemoveDataLink(this);
    if (value) value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

int TDataLink::ActiveRecord() const {
    TDataSet* dataSet = DataSet();
    if (!dataSet || dataSource_->State() == dsSetKey) return 0;
    // The position is relative to this link's window: with dataset activeRecord_ 7 and
    // firstRecord_ 5 this returns 2. In key mode it is 0.
    return dataSet->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int value) {
    TDataSet* dataSet = DataSet();
    if (dataSet && dataSource_->State() != dsSetKey) dataSet->activeRecord_ = value + firstRecord_;
}

int TDataLink::RecordCount() const {
    TDataSet* dataSet = DataSet();
    if (!dataSet) return 0;
    if (dataSource_->State() == dsSetKey) return 1;
    // Counts the buffered rows from firstRecord_ onward, capped at this link's window: with
    // recordCount_ 10, firstRecord_ 5 and bufferCount_ 3 it gives 3.
    return std::min(dataSet->recordCount_ - firstRecord_, bufferCount_);
}

void TDataLink::SetBufferCount(int value) {
    // At least 1. An active link resizes the dataset window and then clamps its own range to it.
    value = std::max(value, 1);
    if (value == bufferCount_) return;
    bufferCount_ = value;
    TDataSet* dataSet = DataSet();
    if (active_ && dataSet) {
        dataSet->UpdateBufferCount();
        UpdateRange();
    }
}

void TDataLink::UpdateRange() {
    // Keeps the active record within this link's window.
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    int active = dataSet->activeRecord_;
    // With active 7, firstRecord_ 2 and bufferCount_ 3 the window becomes 5..7; with active 1 and
    // firstRecord_ 5 it becomes 1..3.
    if (active - firstRecord_ >= bufferCount_) firstRecord_ = active - bufferCount_ + 1;
    if (active < firstRecord_) firstRecord_ = active;
    firstRecord_ = std::max(0, firstRecord_);
}

bool TDataLink::Edit() {
    // Returns whether the link is editing after the request; a ReadOnly link never asks the
    // source.
    if (dataSource_ && !ReadOnly) dataSource_->Edit();
    return editing_;
}

void TDataLink::UpdateRecord() {
    // While updating_ is set, field changes caused by UpdateData do not come back as
    // RecordChanged; the flag is reset even on failure.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::SetActive(bool value) {
    if (active_ == value) return;
    active_ = value;
    // Activating clamps the window to the active row, and deactivating resets it to 0.
    if (value)
        UpdateRange();
    else
        firstRecord_ = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
    if (editing_ == value) return;
    editing_ = value;
    EditingChanged();
}

void TDataLink::UpdateState() {
    SetActive(dataSource_ && dataSource_->State() != dsInactive);
    // Editing needs an edit-mode source and a link that is not ReadOnly.
    SetEditing(dataSource_ && IsEditMode(dataSource_->State()) && !ReadOnly);
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (event == deDisabledStateChange) {
        // A nonzero info means the dataset is active, so the full state is refreshed; zero
        // deactivates the link.
        if (info)
            UpdateState();
        else
            SetActive(false);
        return;
    }
    if (!active_) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        int count = 0;
        if (dataSource_->State() != dsSetKey) {
            int active = DataSet()->activeRecord_;
            // info is the buffer shift from MoveBy (0 for change and layout). With firstRecord_ 0,
            // bufferCount_ 3, info -1 and active 2: first is -1 and last is 1, so count is 1 and
            // firstRecord_ returns to 0, and DataSetScrolled(1) is called.
            int first = firstRecord_ + static_cast<int>(info);
            int last = first + bufferCount_ - 1;
            if (active > last)
                count = active - last;
            else if (active < first)
                count = active - first;
            firstRecord_ = first + count;
        }
        if (event == deDataSetChange)
            DataSetChanged();
        else if (event == deDataSetScroll)
            DataSetScrolled(count);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        // For deFocusControl, info carries a pointer to a TField pointer.
        FocusControl(reinterpret_cast<TField**>(info));
        break;
    default:
        break;
    }
}
