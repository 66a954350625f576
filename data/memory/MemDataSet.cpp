/*
 * Binds a dataset to an in-memory record set and serves its rows to the dataset layer. Creating or
 * replacing the record set copies the dataset's settings into it and installs hooks. Those hooks
 * forward inserts, deletes, updates and apply steps to the service's updater, and let the record
 * set ask for calculated fields. Field definitions are built from the record set's field
 * descriptors, including child definitions for object and array types. Each record buffer holds
 * the record, the calculated fields when they are not cached in the data, a record-info block and
 * a bookmark, at offsets set by ComputeBufferLayout. Field reads go by a per-field kind table so
 * that plain values can be copied straight out of the record.
 */
#include "data/memory/MemDataSet.h"
#include "data/memory/MemDataSetLinks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "data/memory/Blob.h"
#include "data/memory/BlobStream.h"
#include "data/memory/MemUtils.h"
#include "data/memory/Win32Timer.h"
#include "platform/core/Win32Boundary.h"

namespace {
// Length of a zero-terminated text in a string-heap buffer, up to limit bytes. The text ends
// inside its buffer, so the scan reads whole words of the buffer and then its last bytes.
size_t HeapTextLength(const char* text, size_t limit) {
    // The scan is capped at the smaller of the limit and the size RecordedSize reports for the
    // text's buffer. Whole 8-byte reads therefore stay inside that buffer.
    const size_t room = std::min<size_t>(limit, TStringHeap::RecordedSize(text));
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    size_t i = 0;
    // The word loop only skips ahead. The byte loop below then finds the exact terminator,
    // starting from the first word that holds a zero, or from where the word reads ran out of
    // room.
    for (; i + 8 <= room; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        if ((word - Ones) & ~word & Highs) break; // a zero byte in this word
    }
    // For example, text "abc" with limit 10 and a 16-byte buffer: room is 10, the first word holds
    // the zero, so i stays 0 and the byte loop returns 3.
    while (i < limit && text[i] != 0)
        ++i;
    return i;
}

// Bytes of at most maxBytes of a zero-terminated string-heap text that do not split a
// double-byte character.
size_t AnsiCutText(const char* text, size_t maxBytes) {
    // A text that fits is taken whole: no character of it can end past the limit.
    const size_t length = HeapTextLength(text, maxBytes + 1);
    // HeapTextLength was asked for one byte more than maxBytes, so a length of maxBytes or less
    // means the terminator was seen within the limit.
    if (length <= maxBytes) return length;
    size_t i = 0;
    while (i < maxBytes && text[i] != 0) {
        // No code page has a lead byte below 0x80.
        const BYTE c = static_cast<BYTE>(text[i]);
        // A lead byte counts two bytes only when a trail byte follows it. A lead byte just before
        // the terminator is stepped over as one byte.
        size_t step = c >= 0x80 && IsDBCSLeadByte(c) && text[i + 1] != 0 ? 2 : 1;
        // For example, with maxBytes 4 and a lead byte at index 3, the step of 2 would reach 5.
        // The walk stops and returns 3, so the pair is dropped whole.
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

// Characters of at most maxChars of a UTF-16 text that do not split a surrogate pair.
size_t WideCutText(const wchar_t* text, size_t maxChars) {
    size_t i = 0;
    while (i < maxChars && text[i] != 0)
        ++i;
    // When the cut lands right after a high surrogate and the text goes on, that surrogate is
    // dropped. For example, with maxChars 3 and a high surrogate at index 2, the result is 2. A
    // text that ends exactly at maxChars is kept whole.
    if (i == maxChars && i > 0 && text[i] != 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) --i;
    return i;
}

bool IsCalcKind(TField* field) {
    // Lookup fields are treated like calculated fields. Neither has a field number in the record
    // set's descriptors.
    return field->FieldKind() == TFieldKind::fkCalculated || field->FieldKind() == TFieldKind::fkLookup;
}

// Item-status bits of the record set from the dataset's set of update statuses.
uint8_t StatusSetToItemBits(TUpdateStatusSet set) {
    // Translates each dataset status bit into the record set's own status constant, one by one.
    // Statuses absent from the set are left out of the result.
    uint8_t bits = 0;
    if (set & UpdateStatusBit(TUpdateStatus::usUnmodified)) bits |= usUnmodified;
    if (set & UpdateStatusBit(TUpdateStatus::usModified)) bits |= usModified;
    if (set & UpdateStatusBit(TUpdateStatus::usInserted)) bits |= usInserted;
    if (set & UpdateStatusBit(TUpdateStatus::usDeleted)) bits |= usDeleted;
    return bits;
}

// Whether a dotted definition name exists anywhere under defs (prefix is defs' parent path).
bool DefNameTaken(TFieldDefs& defs, const AnsiString& prefix, const AnsiString& fullName) {
    // Walks the whole definition tree depth first, building each dotted path as it goes. The
    // comparison ignores case through AnsiSameText.
    for (int i = 0; i < defs.Count(); ++i) {
        TFieldDef* def = defs[i];
        AnsiString name = prefix.empty() ? def->Name() : prefix + "." + def->Name();
        if (AnsiSameText(name, fullName)) return true;
        if (def->HasChildDefs() && DefNameTaken(def->ChildDefs(), name, fullName)) return true;
    }
    return false;
}

AnsiString DefFullName(TFieldDef* def) {
    // Prefixes each ancestor's name in turn, so a definition C under B under A gives "A.B.C".
    AnsiString name = def->Name();
    for (TFieldDef* p = def->ParentDef(); p; p = p->ParentDef())
        name = p->Name() + "." + name;
    return name;
}
} // namespace

// ---- lifecycle ----

TMemDataSet::TMemDataSet(TComponent* owner)
    : TDataSet(owner), visibleUpdateTypes_(UpdateStatusBit(TUpdateStatus::usModified) |
                                           UpdateStatusBit(TUpdateStatus::usInserted) |
                                           UpdateStatusBit(TUpdateStatus::usUnmodified)) {
    // Deleted rows are left out of the default visible statuses set above.
    dataLink_ = std::make_unique<TDADetailDataLink>(this);
}

TMemDataSet::~TMemDataSet() {
    // The detail timer and the data link go first, before the dataset is closed below.
    detailTimer_.reset();
    dataLink_.reset();
    // Closing here still reaches this class's overrides.
    Destroying();
    // Exceptions from closing and unpreparing are handed to the boundary handler and not let out
    // of the destructor.
    try {
        SetActive(false);
    } catch (...) {
        HandleBoundaryException(std::current_exception());
    }
    try {
        // Unprepare works through FIRecordSet, so the record set is freed only after this step.
        if (FIRecordSet) Unprepare();
    } catch (...) {
        HandleBoundaryException(std::current_exception());
    }
    FreeRecordSet();
    service_.reset();
}

void TMemDataSet::CreateRecordSet() {
    SetRecordSet(new TMemData());
}

void TMemDataSet::EnsureRecordSet() {
    if (!FIRecordSet) CreateRecordSet();
}

void TMemDataSet::FreeRecordSet() {
    // Calculated descriptors belong to the record set, so the map that points at them is cleared
    // together with it.
    delete FIRecordSet;
    FIRecordSet = nullptr;
    calcFieldMap_.clear();
}

void TMemDataSet::SetRecordSet(TData* recordSet) {
    // Assigning the same record set again keeps it; only a different one frees the old one.
    if (FIRecordSet && FIRecordSet != recordSet) FreeRecordSet();
    FIRecordSet = recordSet;
    if (recordSet) {
        recordSet->SetCachedUpdates(cachedUpdates_);
        recordSet->LocalUpdate = localUpdate_;
        recordSet->SparseArrays = SparseArrays();
        recordSet->SetVisibleStatuses(StatusSetToItemBits(visibleUpdateTypes_));
        if (auto* memData = dynamic_cast<TMemData*>(recordSet)) memData->SetIndexFieldNames(indexFieldNames_);
        // Each hook looks the updater up when it fires, so a service set later is still reached.
        // With no service or updater, the hooks do nothing.
        auto updater = [this]() -> TDataSetUpdater* { return service_ ? service_->Updater() : nullptr; };
        recordSet->InsertRecordHook = [updater](void*) {
            if (TDataSetUpdater* u = updater()) u->HandleInsert();
        };
        recordSet->DeleteRecordHook = [updater] {
            if (TDataSetUpdater* u = updater()) u->HandleDelete();
        };
        recordSet->UpdateRecordHook = [updater](void*) {
            if (TDataSetUpdater* u = updater()) u->HandleUpdate();
        };
        recordSet->ApplyRecordHook = [updater](int kind, int& action, bool isLast) {
            if (TDataSetUpdater* u = updater()) u->HandleApplyRecord(kind, action, isLast);
        };
        recordSet->RecordRevertedHook = [updater] {
            if (TDataSetUpdater* u = updater()) u->AfterRevertRecord();
        };
        recordSet->UpdatesAppliedHook = [updater] {
            if (TDataSetUpdater* u = updater()) u->AfterApplyUpdates();
        };
        recordSet->CancellingUpdatesHook = [updater] {
            if (TDataSetUpdater* u = updater()) u->BeforeCancelUpdates();
        };
        // Once the record set has its field descriptors, the calculated field descriptors are
        // appended for persistent calculated and lookup fields.
        recordSet->FieldsInitializedHook = [this] { CreateCalcFieldDescs(); };
        recordSet->CalcFieldsHook = [this](void* dest, void* source) { CalcRecordFields(dest, source); };
        // The dataset's filter and its local master-detail filter are installed on the new record
        // set too.
        if (Filtered()) InstallFilter();
        InstallLocalMDFilter();
    }
}

void TMemDataSet::SetService(TDataSetService* service) {
    service_.reset(service);
}

void TMemDataSet::EnsureService() {
    TClass serviceClass = GetServiceClass();
    // An existing service of the wanted class is kept. Any other service is dropped before the new
    // one is made.
    if (service_ && service_->ClassType() == serviceClass) return;
    service_.reset();
    TObject* made = serviceClass->CreateInstance(this);
    auto* service = dynamic_cast<TDataSetService*>(made);
    // An instance that is not a TDataSetService is deleted before the cast error is raised, so it
    // is not leaked.
    if (!service) {
        delete made;
        throw EInvalidCast("Invalid class typecast");
    }
    SetService(service);
}

TDataTypesMap& TMemDataSet::DataTypesMap() {
    TClass mapClass = GetDataTypesMapClass();
    // The map is made on first use and made again whenever GetDataTypesMapClass names a different
    // class.
    if (!dataTypesMap_ || dataTypesMap_->ClassType() != mapClass)
        dataTypesMap_ = mapClass->Create<TDataTypesMap>();
    return *dataTypesMap_;
}

void TMemDataSet::ReopenRecordSet() {
    FIRecordSet->Reopen();
}

void TMemDataSet::Prepare() {
    if (IsPrepared()) return;
    EnsureRecordSet();
    // The record set is prepared before the service reads field information, and both happen
    // before the definitions are built from the descriptors.
    FIRecordSet->Prepare();
    if (service_) service_->PrepareFieldInfo();
    BuildFieldDefs();
}

void TMemDataSet::Unprepare() {
    if (Active()) Close();
    if (FIRecordSet) FIRecordSet->Unprepare();
    // Clearing Updated lets BuildFieldDefs rebuild the definitions next time. This is skipped
    // while the component is being destroyed.
    if (!HasState(csDestroying)) FieldDefs().Updated = false;
}

// ---- properties ----

void TMemDataSet::SetIndexFieldNames(const AnsiString& value) {
    if (Active()) {
        // Pending edits are posted and the record set's cursor is placed on the active record, so
        // re-sorting keeps the current row.
        CheckBrowseMode();
        UpdateCursorPos();
    }
    if (auto* memData = dynamic_cast<TMemData*>(FIRecordSet)) {
        memData->SetIndexFieldNames(value);
        // A resync follows only when the new names give sort columns. Clearing the names re-sorts
        // nothing here.
        if (Active() && memData->SortColumns().Count() > 0) Resync(0);
    }
    indexFieldNames_ = value;
}

void TMemDataSet::SetCachedUpdates(bool value) {
    if (value == cachedUpdates_) return;
    // CheckInactive guards the change while the dataset is open.
    CheckInactive();
    cachedUpdates_ = value;
    if (FIRecordSet) FIRecordSet->SetCachedUpdates(value);
}

void TMemDataSet::SetLocalUpdate(bool value) {
    localUpdate_ = value;
    if (FIRecordSet) FIRecordSet->LocalUpdate = value;
}

// ---- slots built by the editing, link and filter layers ----

void TMemDataSet::InternalEdit() {
    editing_ = true;
    TRecordBuffer active = ActiveBuffer();
    // Objects the active buffer references are freed before editing starts.
    FreeBufferObjects(active, true);
    if (FIRecordSet->HasComplexFields) {
        UpdateCursorPos();
        // With complex fields, the record set's cursor is moved to the active record first,
        // because SeparateStoredRecord works on the buffer of that row.
        FIRecordSet->SeparateStoredRecord(active);
    }
}

void TMemDataSet::InternalCancel() {
    TRecordBuffer active = ActiveBuffer();
    // An edit has its changes discarded. A new record only has its complex fields freed, since no
    // stored row backs it.
    if (editing_)
        FIRecordSet->DiscardRecordChanges(active);
    else if (inserting_ && FIRecordSet->HasComplexFields)
        FIRecordSet->FreeComplexFields(active, true);
    // Both flags are reset whichever branch ran.
    inserting_ = editing_ = false;
}

// ---- field definitions ----

bool TMemDataSet::FieldDefsStillValid() {
    // Updated true means the definitions already match the descriptors, so BuildFieldDefs returns
    // without rebuilding.
    return !FieldDefs().Updated;
}

AnsiString TMemDataSet::GetArrayItemDefName(TFieldDef*, int index, TObjectTypeDesc*) {
    return IntToStr(index);
}

uint16_t TMemDataSet::FieldDefSizeOf(TFieldType fieldType, TFieldDesc* desc) {
    switch (fieldType) {
    case ftString:
    case ftWideString:
    case ftGuid:
        // A text or GUID field declared with length 0 gets size 1. Byte fields keep their declared
        // length, even 0, and all other types have size 0.
        return desc->DeclaredLength == 0 ? 1 : desc->DeclaredLength;
    case ftBytes:
    case ftVarBytes:
        return desc->DeclaredLength;
    default:
        return 0;
    }
}

TFieldType TMemDataSet::FieldTypeOfDataType(TDataTypeCode code) {
    return DataTypesMap().FieldTypeOf(code);
}

void TMemDataSet::InternalInitFieldDefs() {
    EnsureRecordSet();
    // While the record set is open its descriptors stay as they are, so no re-initialisation
    // happens.
    if (FIRecordSet->Active) return;
    std::vector<AnsiString> names;
    bool updated = FieldDefs().Updated;
    // The descriptor names are saved before ExplicitInitFields so the new list can be compared
    // with them.
    if (updated) {
        for (int i = 0; i < FIRecordSet->FieldDescs().Count(); ++i)
            names.push_back(FIRecordSet->FieldDescs()[i]->FieldName);
    }
    FIRecordSet->ExplicitInitFields();
    if (updated) {
        TFieldDescs& descs = FIRecordSet->FieldDescs();
        // For example, [ID, NAME] becoming [ID, NAME, AGE] differs in count, so Updated is cleared
        // and the definitions are rebuilt.
        bool same = static_cast<size_t>(descs.Count()) == names.size();
        for (int i = 0; same && i < descs.Count(); ++i)
            same = descs[i]->FieldName == names[static_cast<size_t>(i)];
        if (!same) FieldDefs().Updated = false;
    }
    if (service_) service_->PrepareFieldInfo();
    BuildFieldDefs();
}

void TMemDataSet::BuildFieldDefs() {
    if (!FieldDefsStillValid()) return;
    TFieldDescs& descs = FIRecordSet->FieldDescs();
    TFieldDefs& defs = FieldDefs();
    defs.BeginUpdate();
    try {
        defs.Clear();
        for (int i = 0; i < descs.Count(); ++i) {
            TFieldDesc* desc = descs[i];
            // Hidden objects and descriptors that are not plain data do not become definitions.
            if (desc->IsHiddenObject || desc->FieldKind != fkData) continue;
            // A child of a visible parent appears through the parent's child definitions instead
            // of as its own entry.
            if (desc->HasParent() && !desc->ParentDesc->IsHiddenObject) continue;
            TFieldType type = FieldTypeOfDesc(desc);
            if (type == ftUnknown) DatabaseError("Data type is not supported", this);
            int size = FieldDefSizeOf(type, desc);
            auto* def =
                new TFieldDef(&defs, desc->FieldName, type, size, desc->IsRequired && RequiredFields, i + 1);
            TFieldAttributes attributes = def->Attributes();
            if (desc->IsReadOnly) attributes |= faReadonly;
            if (desc->IsHiddenColumn) attributes |= faHiddenCol;
            if (desc->IsFixedLength) attributes |= faFixed;
            def->SetAttributes(attributes);
            switch (type) {
            case ftSmallint:
            case ftInteger:
            case ftFloat:
            case ftLargeint:
                def->SetPrecision(desc->DeclaredLength);
                break;
            case ftBCD:
            case ftFMTBcd:
                def->SetPrecision(desc->DeclaredLength);
                // For BCD types the declared scale goes into Size and the declared length into
                // Precision.
                def->SetSize(desc->DeclaredScale);
                break;
            case ftADT:
            case ftArray:
                if (auto* objectType = dynamic_cast<TObjectTypeDesc*>(desc->ObjectTypeRef))
                    BuildChildDefs(def, desc, objectType);
                break;
            default:
                break;
            }
        }
    } catch (...) {
        // EndUpdate runs on failure too, so the definitions are not left locked in an update.
        defs.EndUpdate();
        throw;
    }
    defs.EndUpdate();
    FieldDefList().Update();
    // Updated is set only when descriptors exist. An empty result is rebuilt on the next call.
    defs.Updated = descs.Count() > 0;
}

void TMemDataSet::BuildChildDefs(TFieldDef* parentDef, TFieldDesc* desc, TObjectTypeDesc* objectType) {
    bool isObject = objectType->DataType == tcObject;
    // Objects and sparse arrays get one definition per attribute. A dense array gets one per
    // element, capped at 100; for example, an array of Size 250 yields 100.
    int elements = isObject || SparseArrays() ? 1 : std::min(objectType->Size, 100);
    AnsiString parentName = DefFullName(parentDef);
    for (int a = 0; a < objectType->AttributeCount(); ++a) {
        TFieldDesc* attribute = objectType->GetAttribute(a);
        for (int e = 0; e < elements; ++e) {
            TFieldType type = FieldTypeOfDataType(attribute->TypeCode);
            int size = type == ftString || type == ftWideString ? attribute->DeclaredLength : 0;
            AnsiString name = isObject ? attribute->FieldName : GetArrayItemDefName(parentDef, e, objectType);
            AnsiString unique = name;
            // A name already used anywhere in the tree gets _1, _2 and so on appended. For
            // example, with parent "ARR" and "ARR.0" taken, the child becomes "0_1".
            for (int n = 1; DefNameTaken(FieldDefs(), "", parentName + "." + unique); ++n)
                unique = name + "_" + IntToStr(n);
            TFieldDef* child = parentDef->AddChild();
            child->SetName(unique);
            child->SetDataType(type);
            child->SetSize(size);
            child->SetRequired(false);
            // Children inherit only the read-only flag of their parent.
            child->SetAttributes(child->Attributes() | (parentDef->Attributes() & faReadonly));
            if (type == ftADT || type == ftArray)
                if (auto* nested = dynamic_cast<TObjectTypeDesc*>(attribute->ObjectTypeRef))
                    BuildChildDefs(child, desc, nested);
        }
    }
}

TFieldDesc* TMemDataSet::GetFieldDesc(TField* field) {
    Assert(FIRecordSet != nullptr, "FIRecordSet must be setted to this time");
    Assert(field != nullptr, "Field cannot be nil");
    Assert(field->DataSet() == this || field->DataSet() == nullptr, "Wrong DataSet");
    TFieldDescs& descs = FIRecordSet->FieldDescs();
    // A positive field number indexes the descriptors directly, one-based.
    if (field->FieldNo() > 0) return descs.GetItem(field->FieldNo() - 1);
    // Default fields created in the same number as the descriptors are matched by their position
    // in Fields.
    if (DefaultFields() && Fields().Count() == descs.Count()) return descs.GetItem(Fields().IndexOf(field));
    bool calc = IsCalcKind(field);
    for (int i = 0; i < descs.Count(); ++i) {
        TFieldDesc* desc = descs[i];
        // Calculated and lookup fields match only non-data descriptors, either by field name or by
        // source name.
        if (calc && desc->FieldKind == fkData) continue;
        if (AnsiSameText(desc->FieldName, field->FieldName())) return desc;
        if (calc && AnsiSameText(desc->SourceName, field->FieldName())) return desc;
    }
    return nullptr;
}

int TMemDataSet::DescPositionOf(TField* field) {
    TFieldDesc* desc = GetFieldDesc(field);
    // A field with no descriptor raises an exception instead of returning a position.
    if (!desc) throw Exception(Format("Field %s not found", {field->FieldName()}));
    return desc->Position;
}

TFieldDesc* TMemDataSet::ValueDesc(TField* field) {
    if (field->FieldNo() > 0) return FIRecordSet->FieldDescOf(field->FieldNo());
    // Calculated descriptors are found through the map first, since they have no field number.
    for (const auto& [desc, calcField] : calcFieldMap_)
        if (calcField == field) return desc;
    return FIRecordSet->FieldDescOf(DescPositionOf(field));
}

// ---- calculated fields ----

void TMemDataSet::CreateCalcFieldDescs() {
    calcFieldMap_.clear();
    // Calculated descriptors are made only for persistent fields. Default fields have no
    // calculated fields.
    if (DefaultFields() || Fields().Count() == 0) return;
    TFieldDescs& descs = FIRecordSet->FieldDescs();
    for (int i = 0; i < Fields().Count(); ++i) {
        TField* field = Fields()[i];
        if (!IsCalcKind(field)) continue;
        TObject* made = FIRecordSet->GetFieldDescClass()->CreateInstance();
        auto* desc = dynamic_cast<TFieldDesc*>(made);
        if (!desc) {
            delete made;
            throw EInvalidCast("Invalid class typecast");
        }
        try {
            desc->FieldName = field->FullName();
            desc->SourceName = desc->FieldName;
            // Each new descriptor takes the next position after those already in the list.
            desc->Position = static_cast<uint16_t>(descs.Count() + 1);
            desc->TypeCode = DataTypesMap().DataTypeOf(field->DataType());
            switch (field->DataType()) {
            case ftDate:
            case ftTime:
                // Date and time fields take twice their data size here.
                desc->StorageSize = 2 * field->DataSize();
                break;
            case ftWideString:
                // A wide string takes two bytes per character plus a terminator; for example, Size
                // 20 gives 42.
                desc->StorageSize = 2 * field->Size() + 2;
                break;
            default:
                desc->StorageSize = field->DataSize();
                break;
            }
            desc->DeclaredLength = static_cast<uint16_t>(field->Size());
            // With CacheCalcFields the value is kept in the stored row; otherwise it is worked out
            // for each buffer.
            desc->FieldKind = CacheCalcFields ? fkCalculatedInData : fkCalculated;
            descs.Add(desc);
        } catch (...) {
            // The descriptor is freed when filling it or adding it fails, so the descriptor list
            // never holds a half-filled entry.
            delete desc;
            throw;
        }
        calcFieldMap_.emplace_back(desc, field);
    }
}

void TMemDataSet::CalcRecordFields(void* buffer, void* source) {
    if (calcFieldMap_.empty()) return;
    size_t recordSize = static_cast<size_t>(FIRecordSet->RecordSize);
    size_t calcSize = static_cast<size_t>(FIRecordSet->CalcRecordSize);
    // The scratch buffer is zeroed and sized for a full record buffer layout, while only the
    // record part is copied in.
    auto* scratch =
        static_cast<uint8_t*>(std::calloc(recordSize + calcSize + MemRecordInfoSize + MemBookmarkSize, 1));
    if (!scratch) throw EOutOfMemory("Out of memory");
    try {
        // A missing source means the fields are worked out from the buffer's own record.
        std::memcpy(scratch, source ? source : buffer, recordSize);
        GetCalcFields(scratch);
    } catch (...) {
        std::free(scratch);
        throw;
    }
    // Only the record and calculated parts go back into the buffer. The info and bookmark parts of
    // the scratch are dropped.
    std::memcpy(buffer, scratch, recordSize + calcSize);
    std::free(scratch);
}

void TMemDataSet::ClearCalcFields(TRecordBuffer buffer) {
    TFieldDescs& descs = FIRecordSet->FieldDescs();
    for (int i = 0; i < descs.Count(); ++i)
        if (descs[i]->FieldKind != fkData) FIRecordSet->SetNull(i + 1, buffer, true);
}

// ---- open and close ----

void TMemDataSet::OpenCursor(bool infoQuery) {
    EnsureRecordSet();
    TDataSet::OpenCursor(infoQuery);
    if (!infoQuery) {
        // The spare buffer is made again after opening, at the buffer size of the new layout. An
        // info query skips this.
        FreeRecordBuffer(spareBuffer_);
        spareBuffer_ = AllocRecordBuffer();
    }
}

void TMemDataSet::CloseCursor() {
    if (detailTimer_) detailTimer_->SetEnabled(false);
    // An edit or insert still in progress has its complex fields freed. The inserting flag tells
    // FreeComplexFields whether the buffer is a new record.
    if (FIRecordSet && FIRecordSet->HasComplexFields && (inserting_ || editing_) && ActiveBuffer()) {
        TRecordBuffer active = ActiveBuffer();
        FreeBufferObjects(active, true);
        FIRecordSet->FreeComplexFields(active, inserting_);
    }
    inserting_ = editing_ = false;
    // Own references go while the descriptors that find them are still there.
    if (FIRecordSet && FIRecordSet->Active) ReleaseBufferObjects();
    FreeRecordBuffer(spareBuffer_);
    TDataSet::CloseCursor();
}

void TMemDataSet::ComputeBufferLayout() {
    SetBookmarkSize(MemBookmarkSize);
    // The calculated part lives in the buffer only when it is not cached in the data. For example,
    // RecordSize 100 and CalcRecordSize 20 without caching put the record info at 120.
    recordInfoOffset_ = FIRecordSet->RecordSize + (CacheCalcFields ? 0 : FIRecordSet->CalcRecordSize);
    bookmarkOffset_ = recordInfoOffset_ + MemRecordInfoSize;
    recBufSize_ = bookmarkOffset_ + MemBookmarkSize;
    // Fields the record set hands over as they are, found by number without their descriptor.
    TFieldDescs& descs = FIRecordSet->FieldDescs();
    // The table is indexed by field number, so slot 0 is unused. Kind 0 reads through
    // ReadFieldValue, kind 1 through the record set's GetField, and kind 2 by a raw copy.
    plainFields_.assign(static_cast<size_t>(descs.Count()) + 1, 0);
    for (int i = 0; i < descs.Count(); ++i) {
        TFieldDesc* desc = descs[i];
        TDataTypeCode code = desc->TypeCode;
        uint8_t kind = !desc->HasParent() && code != tcInt8 && code != tcExtString && code != tcExtWideString &&
                       code != tcExtVarBytes;
        // Numbers kept in the record as the field hands them out: copied without a conversion.
        if (kind && (code == tcInt16 || code == tcInt32 || code == tcInt64 || code == tcFloat ||
                     code == tcCurrency || code == tcUInt16 || code == tcBoolean))
            kind = 2;
        plainFields_[static_cast<size_t>(i) + 1] = kind;
    }
    // Whether the null flags alone decide nulls is stored with the layout.
    nullFlagsInLine_ = FIRecordSet->NullFlagsDecideNulls();
}

void TMemDataSet::InternalOpen() {
    FIRecordSet->Open();
    if (service_) service_->PrepareFieldInfo();
    BuildFieldDefs();
    if (DefaultFields()) {
        // Default fields are created from the definitions. Persistent string fields instead take
        // the size of their definition after a compatibility check.
        CreateFields();
    } else {
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            TFieldDef* def = FieldDefs()[i];
            if (def->DataType() != ftString) continue;
            TField* field = FindField(def->Name());
            if (field && field->FieldKind() == TFieldKind::fkData) {
                CheckFieldCompatibility(field, def);
                field->SetSize(def->Size());
            }
        }
    }
    if (NumberRange && service_)
        for (int i = 0; i < FieldDefs().Count(); ++i)
            service_->ApplyNumberRange(FieldDefs()[i]);
    BindFields(true);
    auto* memData = dynamic_cast<TMemData*>(FIRecordSet);
    TFieldDescs& descs = FIRecordSet->FieldDescs();
    // Calculated descriptors are appended last, so a cached one at the end means the stored rows
    // need their calculated values filled in.
    if (memData && descs.Count() > 0 && descs[descs.Count() - 1]->FieldKind == fkCalculatedInData)
        memData->CalcFieldsForItems();
    // Rows are sorted after the calculated values exist, since those values may be among the sort
    // columns.
    if (memData && memData->SortColumns().Count() > 0) memData->SortItems();
    // A local detail opens on the rows of the master's current record.
    if (UsesLocalMasterDetail() && PrepareLocalMDLinks()) FIRecordSet->Refilter();
    // The layout is computed last, once the descriptors, including calculated ones, are final.
    ComputeBufferLayout();
    applying_ = false;
}

void TMemDataSet::InternalClose() {
    plainFields_.clear();
    nullFlagsInLine_ = false;
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    if (!FIRecordSet) return; // making it failed
    FIRecordSet->Close();
    // The calculated map is kept while descriptors remain, since its entries point into that list.
    if (FIRecordSet->FieldDescs().Count() == 0) calcFieldMap_.clear();
}

void TMemDataSet::InternalRefresh() {
    // Buffers may reference objects of the old rows, so those references are dropped before
    // reopening.
    ReleaseBufferObjects();
    ReopenRecordSet();
    auto* memData = dynamic_cast<TMemData*>(FIRecordSet);
    // The reopened rows are sorted again by the current sort columns.
    if (memData && memData->SortColumns().Count() > 0) memData->SortItems();
}

void TMemDataSet::InternalHandleException() {
    HandleBoundaryException(std::current_exception());
}

void TMemDataSet::DoAfterOpen() {
    TDataSet::DoAfterOpen();
    DataEvent(deDataSetChange, 0);
}

// ---- record buffers ----

TRecordBuffer TMemDataSet::AllocRecordBuffer() {
    // Buffers start zeroed, so the record-info flags, including ObjectsReferenced, start clear.
    auto* buffer = static_cast<TRecordBuffer>(std::calloc(static_cast<size_t>(recBufSize_), 1));
    if (!buffer) throw EOutOfMemory("Out of memory");
    return buffer;
}

void TMemDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
    if (!buffer) return;
    FreeBufferObjects(buffer, true);
    std::free(buffer);
    // The caller's pointer is cleared, so a second call does nothing.
    buffer = nullptr;
}

void TMemDataSet::FreeBufferObjects(TRecordBuffer buffer, bool withBlobs) {
    if (!buffer || !FIRecordSet) return;
    TMemRecordInfo* info = RecordInfo(buffer);
    // Only buffers marked as referencing objects free them. The flag is then cleared, so freeing
    // twice is harmless.
    if (!info->ObjectsReferenced) return;
    FIRecordSet->FreeComplexFields(buffer, withBlobs);
    info->ObjectsReferenced = 0;
}

void TMemDataSet::ReleaseBufferObjects() {
    if (!TempBuffer()) return; // no buffers allocated
    if (ReferenceOnRead)
        for (int i = 0; i <= BufferCount(); ++i)
            FreeBufferObjects(GetBuffer(i), true);
    FreeBufferObjects(TempBuffer(), true);
}

TGetResult TMemDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool) {
    // Objects held by the buffer's previous row are released before the buffer is overwritten.
    FreeBufferObjects(buffer, true);
    switch (getMode) {
    case gmCurrent:
        FIRecordSet->GetRecord(buffer);
        break;
    case gmNext:
        FIRecordSet->GetNextRecord(buffer);
        break;
    case gmPrior:
        FIRecordSet->GetPriorRecord(buffer);
        break;
    }
    // BOF is checked before EOF, so a record set that reports both gives grBOF.
    if (FIRecordSet->IsBOF()) return grBOF;
    if (FIRecordSet->IsEOF()) return grEOF;
    TMemRecordInfo* info = RecordInfo(buffer);
    info->RecordNumber = FIRecordSet->GetRecNo();
    info->UpdateStatus = FIRecordSet->GetItemStatus();
    info->BookmarkFlag = bfCurrent;
    // With ReferenceOnRead the buffer holds references to complex fields. The flag makes
    // FreeBufferObjects release them later.
    if (ReferenceOnRead && FIRecordSet->HasComplexFields) {
        FIRecordSet->AddRefComplexFields(buffer);
        info->ObjectsReferenced = 1;
    }
    if (!CacheCalcFields) GetCalcFields(buffer);
    // Every fetched buffer carries its bookmark, which InternalSetToRecord uses to find the row
    // again.
    FIRecordSet->FillBookmark(reinterpret_cast<TRowBookmark*>(buffer + bookmarkOffset_));
    return grOK;
}

void TMemDataSet::InternalInitRecord(TRecordBuffer buffer) {
    FreeBufferObjects(buffer, true);
    FIRecordSet->InitRecordBuf(buffer);
    if (FIRecordSet->HasComplexFields) FIRecordSet->CreateComplexFields(buffer, true);
}

void TMemDataSet::InitRecord(TRecordBuffer buffer) {
    TDataSet::InitRecord(buffer);
    TMemRecordInfo* info = RecordInfo(buffer);
    info->RecordNumber = 0;
    info->UpdateStatus = static_cast<uint8_t>(TUpdateStatus::usInserted);
    info->BookmarkFlag = bfInserted;
    // The spare buffer is reset along with the new record.
    if (spareBuffer_) FIRecordSet->InitRecordBuf(spareBuffer_);
}

TBookmarkFlag TMemDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
    return static_cast<TBookmarkFlag>(RecordInfo(buffer)->BookmarkFlag);
}

void TMemDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
    RecordInfo(buffer)->BookmarkFlag = static_cast<uint8_t>(value);
}

void TMemDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
    std::memcpy(data, buffer + bookmarkOffset_, MemBookmarkSize);
}

void TMemDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
    std::memcpy(buffer + bookmarkOffset_, data, MemBookmarkSize);
}

void TMemDataSet::InternalGotoBookmark(const void* bookmark) {
    FIRecordSet->GotoBookmark(static_cast<const TRowBookmark*>(bookmark));
}

void TMemDataSet::InternalSetToRecord(TRecordBuffer buffer) {
    InternalGotoBookmark(buffer + bookmarkOffset_);
}

bool TMemDataSet::BookmarkValid(const void* bookmark) {
    return FIRecordSet && bookmark &&
           FIRecordSet->IsBookmarkValid(static_cast<const TRowBookmark*>(bookmark));
}

int TMemDataSet::CompareBookmarks(const void* a, const void* b) {
    if (!FIRecordSet) return 0;
    // A null bookmark sorts before any other, and two nulls are equal. For example, (null, x)
    // gives -1 and (x, null) gives 1.
    if (!a || !b) return a == b ? 0 : a ? 1 : -1;
    return FIRecordSet->CompareBookmarkRecs(static_cast<const TRowBookmark*>(a),
                                            static_cast<const TRowBookmark*>(b));
}

void TMemDataSet::InternalFirst() {
    FIRecordSet->SetToBegin();
}

void TMemDataSet::InternalLast() {
    FIRecordSet->SetToEnd();
}

void TMemDataSet::InternalAddRecord(const void* buffer, bool append) {
    if (append)
        FIRecordSet->AppendRecord(const_cast<void*>(buffer));
    else
        FIRecordSet->InsertRecord(const_cast<void*>(buffer));
}

int TMemDataSet::GetRecordCount() {
    return Active() && FIRecordSet ? FIRecordSet->GetRecordCount() : 0;
}

int TMemDataSet::GetRecNo() {
    void* buffer = nullptr;
    // The number comes from the buffer's record info, set when the row was fetched, not from the
    // record set's cursor.
    if (!CurrentRecordBuffer(buffer)) return 0;
    return RecordInfo(static_cast<TRecordBuffer>(buffer))->RecordNumber;
}

void TMemDataSet::SetRecNoSlot(int value) {
    CheckBrowseMode();
    DoBeforeScroll();
    FIRecordSet->SetRecNo(value);
    Resync(0);
    DoAfterScroll();
}

void TMemDataSet::SetBlockReadSize(int value) {
    // The cursor is synced only when the size changes to a value above 0 or below -1.
    if (value != BlockReadSize() && (value > 0 || value < -1)) UpdateCursorPos();
    TDataSet::SetBlockReadSize(value);
}

TUpdateStatus TMemDataSet::UpdateStatus() {
    // Outside cached updates, or with no rows, every record reports unmodified.
    if (!cachedUpdates_ || IsEmpty()) return TUpdateStatus::usUnmodified;
    // While calculated fields are worked out, the status comes from the calc buffer.
    TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    return static_cast<TUpdateStatus>(RecordInfo(buffer)->UpdateStatus);
}

// ---- current record buffer ----

bool TMemDataSet::StateRecordBuffer(void*& buffer) {
    buffer = nullptr;
    switch (State()) {
    case dsBrowse:
        // During an apply, browse state reads the new values of the change being applied.
        if (applying_)
            buffer = applyNewBuffer_;
        else if (!IsEmpty())
            buffer = ActiveBuffer();
        break;
    case dsBlockRead:
        if (!IsEmpty()) buffer = ActiveBuffer();
        break;
    case dsEdit:
    case dsInsert:
        buffer = ActiveBuffer();
        break;
    case dsCalcFields:
        buffer = CalcBuffer();
        break;
    case dsFilter:
        buffer = filterBuffer_;
        break;
    case dsNewValue:
        buffer = NewValueBuffer();
        break;
    case dsOldValue:
        buffer = OldValueBuffer();
        break;
    default:
        break;
    }
    return buffer != nullptr;
}

void* TMemDataSet::OldValueBuffer() {
    // While applying, the old values are those of the change at hand, not of the row under the
    // cursor.
    if (applying_) return applyOldBuffer_;
    UpdateCursorPos();
    // The spare buffer is overwritten with the old version of the record under the cursor on each
    // call.
    FIRecordSet->GetOldRecord(spareBuffer_);
    return spareBuffer_;
}

void* TMemDataSet::NewValueBuffer() {
    return applying_ ? applyNewBuffer_ : ActiveBuffer();
}

// ---- field values ----

bool TMemDataSet::ReadFieldValue(TFieldDesc* desc, void* record, void* dest, int sizeLimit) {
    int fieldNo = desc->Position;
    TDataTypeCode code = desc->TypeCode;
    bool special = code == tcInt8 || code == tcExtString || code == tcExtWideString || code == tcExtVarBytes;
    // Only the four special types are read directly from the record, and only when there is a
    // destination and the field is top level. Everything else goes through GetField.
    if (!dest || !special || desc->HasParent()) {
        bool isNull = false;
        FIRecordSet->GetField(fieldNo, record, isNull, dest);
        return !isNull;
    }
    const uint8_t* slot = static_cast<const uint8_t*>(record) + desc->RecordOffset;
    // A non-positive size limit becomes 0, giving an empty text.
    size_t limit = static_cast<size_t>(sizeLimit > 0 ? sizeLimit : 0);
    switch (desc->TypeCode) {
    case tcInt8: {
        // The smallint field reads two bytes: widen with the sign.
        if (FIRecordSet->GetNull(fieldNo, record)) return false;
        // A one-byte value of -5 becomes the 16-bit -5, not 251.
        StoreAt<int16_t>(dest, static_cast<int8_t>(*slot));
        return true;
    }
    case tcExtString: {
        // The stored text may be longer than the field's buffer: cut at Size, whole characters.
        if (OwnFieldNull(desc, record) || FIRecordSet->GetConvertEOL()) break;
        auto* text = LoadAt<const char*>(slot);
        auto* out = static_cast<char*>(dest);
        // For example, a field of Size 10 holding 15 bytes yields 10 bytes, or 9 if a double-byte
        // character would be split. The destination needs room for one more byte for the
        // terminator.
        size_t n = text ? AnsiCutText(text, limit) : 0;
        CopyShortBytes(out, text, n);
        out[n] = 0;
        if (FIRecordSet->TrimVarChar && !desc->IsFixedLength) TrimTrailingBlanks(out, static_cast<int>(n));
        return true;
    }
    case tcExtWideString: {
        if (OwnFieldNull(desc, record) || FIRecordSet->GetConvertEOL()) break;
        auto* text = LoadAt<const wchar_t*>(slot);
        auto* out = static_cast<wchar_t*>(dest);
        size_t n = text ? WideCutText(text, limit) : 0;
        if (n) std::memcpy(out, text, n * sizeof(wchar_t));
        out[n] = 0;
        if (FIRecordSet->TrimVarChar && !desc->IsFixedLength) TrimTrailingBlanksW(out, static_cast<int>(n));
        return true;
    }
    case tcExtVarBytes: {
        if (FIRecordSet->GetNull(fieldNo, record)) return false;
        auto* bytes = LoadAt<const uint8_t*>(slot);
        // The stored value starts with a two-byte length followed by the bytes. For example, 300
        // stored bytes with a limit of 255 hand out length 255.
        uint16_t length = bytes ? LoadAt<uint16_t>(bytes) : 0;
        if (length > limit) length = static_cast<uint16_t>(limit);
        StoreAt<uint16_t>(dest, length);
        if (length) std::memcpy(static_cast<uint8_t*>(dest) + 2, bytes + 2, length);
        return true;
    }
    default:
        break;
    }
    bool isNull = false;
    FIRecordSet->GetField(fieldNo, record, isNull, dest);
    return !isNull;
}

bool TMemDataSet::GetFieldData(TField* field, void* buffer) {
    void* record = nullptr;
    if (!CurrentRecordBuffer(record)) return false;
    // Fields without a number, which are calculated or lookup, can be read only in these states.
    if (field->FieldNo() <= 0) {
        switch (State()) {
        case dsBrowse:
        case dsEdit:
        case dsInsert:
        case dsCalcFields:
        case dsFilter:
        case dsBlockRead:
            break;
        default:
            return false;
        }
    } else if (static_cast<size_t>(field->FieldNo()) < plainFields_.size() &&
               plainFields_[field->FieldNo()]) {
        if (plainFields_[field->FieldNo()] == 2) {
            const TFieldDesc* desc = FIRecordSet->FieldDescOf(field->FieldNo());
            if (PlainFieldNull(field->FieldNo(), record)) return false;
            // With no destination the call only tests for null.
            if (!buffer) return true;
            const uint8_t* value = static_cast<const uint8_t*>(record) + desc->RecordOffset;
            // Sizes known here are copied in line rather than through the runtime's memcpy.
            switch (desc->StorageSize) {
            case 8:
                std::memcpy(buffer, value, 8);
                break;
            case 4:
                std::memcpy(buffer, value, 4);
                break;
            case 2:
                std::memcpy(buffer, value, 2);
                break;
            default:
                std::memcpy(buffer, value, static_cast<size_t>(desc->StorageSize));
                break;
            }
            return true;
        }
        bool isNull = false;
        FIRecordSet->GetField(field->FieldNo(), record, isNull, buffer);
        return !isNull;
    }
    // Calculated fields and fields of kind 0 are read through their descriptor, clipped to the
    // field's Size.
    return ReadFieldValue(ValueDesc(field), record, buffer, field->Size());
}

bool TMemDataSet::GetFieldData(int fieldNo, void* buffer) {
    void* record = nullptr;
    if (!CurrentRecordBuffer(record)) return false;
    TFieldDesc* desc = FIRecordSet->FieldDescOf(fieldNo);
    // A declared length of 0 still allows one unit.
    return ReadFieldValue(desc, record, buffer, desc->DeclaredLength == 0 ? 1 : desc->DeclaredLength);
}

bool TMemDataSet::ReadWholeDay(TField* field, void* buffer, bool& notNull) {
    const int fieldNo = field->FieldNo();
    // Only plain date fields and plain date-time fields read as their own type qualify. Other
    // fields return false, leaving the read to the caller's general path.
    if (fieldNo <= 0 || static_cast<size_t>(fieldNo) >= plainFields_.size() || !plainFields_[fieldNo]) return false;
    const TFieldDesc* desc = FIRecordSet->FieldDescOf(fieldNo);
    if (!(desc->TypeCode == tcDate && field->DataType() == ftDate) &&
        !(desc->TypeCode == tcDateTime && field->DataType() == ftDateTime))
        return false;
    void* record = nullptr;
    // With no current record this reports null, so the general path is not taken.
    if (!CurrentRecordBuffer(record)) {
        notNull = false;
        return true;
    }
    if (PlainFieldNull(fieldNo, record)) {
        notNull = false;
        return true;
    }
    // A whole day comes back unchanged from the record's form through the field's buffer form
    // (days, or milliseconds) and back; a time of day takes that road for its rounding.
    const double value = LoadAt<double>(static_cast<const uint8_t*>(record) + desc->RecordOffset);
    // A value with a fraction, a value outside ±1e7 or a NaN (every comparison with it fails) goes
    // back to the general path.
    if (!(value > -1e7 && value < 1e7) || value != std::trunc(value)) return false;
    StoreAt<double>(buffer, value);
    notNull = true;
    return true;
}

bool TMemDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
    if (field->DataType() != ftWideString || !buffer) {
        // Every field read comes this way: the native form needs no conversion step.
        if (nativeFormat) return GetFieldData(field, buffer);
        bool notNull = false;
        // A whole-day date is taken here. Any other value falls to the base class conversion.
        if (buffer && ReadWholeDay(field, buffer, notNull)) return notNull;
        return TDataSet::GetFieldData(field, buffer, nativeFormat);
    }
    // The scratch holds 2 × Size bytes plus headroom and starts zeroed; for example, Size 10 gives
    // 38 bytes.
    std::vector<uint8_t> scratch(static_cast<size_t>(2 * field->Size() + 18), 0);
    bool notNull = GetFieldData(field, scratch.data());
    auto* out = static_cast<WideString*>(buffer);
    if (notNull)
        *out = WideString(reinterpret_cast<const wchar_t*>(scratch.data()));
    else
        out->clear();
    return notNull;
}

void TMemDataSet::SetFieldData(TField* field, const void* buffer) {
    TDataSetState state = State();
    switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        break;
    default:
        DatabaseError("Dataset not in edit or insert mode", this);
    }
    void* record = nullptr;
    CurrentRecordBuffer(record);
    TFieldDesc* desc;
    if (field->FieldNo() > 0) {
        // A data field cannot be written while calculated fields are being worked out.
        if (state == dsCalcFields) DatabaseError("Dataset not in edit or insert mode", this);
        // Read-only fields may still be written for keys, filters and while defaults are being
        // written.
        if (field->ReadOnly() && state != dsSetKey && state != dsFilter && !WritingDefaults)
            DatabaseErrorFmt("Field '%s' cannot be modified", field->DisplayName());
        desc = FIRecordSet->FieldDescOf(field->FieldNo());
        int8_t narrow = 0;
        if (desc->TypeCode == tcInt8 && buffer) {
            // One byte holds -128..127; anything else would be stored wrapped.
            int16_t value = LoadAt<int16_t>(buffer);
            // For example, 200 raises a range error, while -5 is stored as the single byte -5.
            if (value < INT8_MIN || value > INT8_MAX) field->RangeError(value, INT8_MIN, INT8_MAX);
            narrow = static_cast<int8_t>(value);
        }
        field->Validate(buffer);
        // Internal calculated fields are validated but not stored through PutField.
        if (field->FieldKind() != TFieldKind::fkInternalCalc && record) {
            const void* source = desc->TypeCode == tcInt8 && buffer ? &narrow : buffer;
            FIRecordSet->PutField(desc->Position, record, false, source);
        }
    } else {
        desc = ValueDesc(field);
        // Calculated fields are written at the position of their descriptor, found through
        // ValueDesc.
        if (record) FIRecordSet->PutField(desc->Position, record, false, buffer);
    }
    // No field-change event is sent in calc, filter or new-value states.
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

void TMemDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
    // Wide strings skip the base conversion and go straight to the record.
    if (field->DataType() == ftWideString)
        SetFieldData(field, buffer);
    else
        TDataSet::SetFieldData(field, buffer, nativeFormat);
}

void TMemDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
    // The record keeps BCD as a 64-bit integer scaled by 10000, the form of a Currency.
    if (field->DataType() == ftBCD)
        std::memcpy(dest, source, 8);
    else
        TDataSet::DataConvert(field, source, dest, toNative);
}

Variant TMemDataSet::GetStateFieldValue(TDataSetState state, TField* field) {
    // A record being inserted has no old version, so its old value is null.
    if (state == dsOldValue && (inserting_ || State() == dsInsert)) return Variant::Null();
    return TDataSet::GetStateFieldValue(state, field);
}

TClass TMemDataSet::GetFieldClass(TFieldType fieldType) {
    EnsureService();
    return service_->FieldClassOfType(fieldType);
}

TStream* TMemDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
    auto* blobField = dynamic_cast<TBlobField*>(field);
    // Fields that are not blob fields are rejected with a cast error.
    if (!blobField) throw EInvalidCast("Invalid class typecast");
    return new TBlobStream(blobField, mode);
}

// ---- blobs ----

TBlob* TMemDataSet::GetBlobOfDesc(TFieldDesc* desc) {
    if (!FIRecordSet->IsBlobDataType(desc->TypeCode)) DatabaseError("Field is not BLOB");
    void* record = nullptr;
    // With no current record there is no blob, and the result is nil.
    if (!CurrentRecordBuffer(record)) return nullptr;
    return FIRecordSet->GetFieldBlob(desc->Position, record);
}

TBlob* TMemDataSet::GetBlobOfField(TField* field) {
    if (!Active()) return nullptr;
    return GetBlobOfDesc(ValueDesc(field));
}

TBlob* TMemDataSet::GetBlobByName(const AnsiString& name) {
    return GetBlobOfDesc(FIRecordSet->FieldDescByName(name));
}

// ---- assignment ----

void TMemDataSet::AssignTo(TPersistent* dest) {
    // Only settings are copied to another memory dataset, not rows. Any other destination goes to
    // the base class.
    auto* target = dynamic_cast<TMemDataSet*>(dest);
    if (!target) {
        TDataSet::AssignTo(dest);
        return;
    }
    target->SetCachedUpdates(cachedUpdates_);
    target->RequiredFields = RequiredFields;
    target->SetLocalUpdate(localUpdate_);
    target->SetMasterFields(masterFields_);
    target->SetDetailFields(detailFields_);
    target->SetDetailDelay(detailDelay_);
}
