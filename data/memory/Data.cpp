/*
 * Implements the abstract record set: the process-wide busy and host-name hooks, float rounding,
 * line-end conversion, then TData's open and close sequence, its record layout and its conversion
 * of field values between record form and external form. Open runs InitData, DoOpen and
 * ParseFilterText before setting Active, and Close runs DoClose and then frees data, fields and
 * filter nodes. InitFields must run before any record is touched, since it sets the offsets,
 * DataSize and RecordSize that FieldPtr, NullFlag and StoreNullFlag read. GetField and PutField
 * check the field number, settle nullness through GetNull or SetNull, and then call GetFieldData
 * or PutFieldData. Row storage methods here only throw.
 */
#include "data/memory/Data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "data/memory/Blob.h"
#include "data/memory/BoolParser.h"
#include "data/memory/MemUtils.h"
#include "data/memory/SharedObject.h"
#include "platform/core/FloatText.h"

std::function<void()> BusyStartHook;
std::function<void()> BusyEndHook;
std::function<AnsiString()> HostAppNameHook;

// Each wrapper tests the std::function first, because calling an empty std::function throws
// std::bad_function_call.
void NotifyBusyStart() {
    if (BusyStartHook) BusyStartHook();
}
void NotifyBusyEnd() {
    if (BusyEndHook) BusyEndHook();
}
// With no hook installed the host name is an empty string.
AnsiString GetHostAppName() {
    return HostAppNameHook ? HostAppNameHook() : AnsiString();
}

void RaiseLibError(const AnsiString& message) {
    throw Exception(message);
}

// Returns the value unchanged when scale is 0 or less, for NaN and infinities, and when the fixed
// text does not parse back; e.g. scale 2 turns 3.14159 into the text "3.14", which parses back to
// 3.14.
double RoundToScale(int scale, double value) {
    if (scale <= 0 || !std::isfinite(value)) return value;
    double result;
    if (TryStrToFloat(FloatToStrFixed(value, 18, scale, FormatSettings()), result, FormatSettings()))
        return result;
    return value;
}

namespace {
// Copies until a zero, or until either index reaches size. An LF not preceded by CR becomes CR LF,
// and an existing CR LF passes through unchanged. Since dest[di] is written after the loop with di
// up to size, dest needs size + 1 characters; e.g. "a\nb" gives "a\r\nb" and returns 4.
template <class C> int LFToCRLF(const C* source, C* dest, int size) {
    int si = 0, di = 0;
    while (si < size && di < size && source[si] != 0) {
        C c = source[si];
        if (c == C('\n') && (si == 0 || source[si - 1] != C('\r'))) {
            dest[di++] = C('\r');
            // When the CR takes the last slot, the LF is not written.
            if (di < size) dest[di++] = C('\n');
        } else {
            dest[di++] = c;
        }
        ++si;
    }
    dest[di] = 0;
    return di;
}

// A lone CR is copied as it is, and only a CR directly followed by LF inside sourceLength
// collapses to LF; e.g. "a\r\nb" with sourceLength 4 gives "a\nb" and returns 3. With destSize 0
// nothing is written at all.
template <class C> int CRLFToLF(const C* source, C* dest, int destSize, int sourceLength) {
    int si = 0, di = 0;
    // The terminating zero stays within destSize.
    while (si < sourceLength && di < destSize - 1 && source[si] != 0) {
        if (source[si] == C('\r') && si + 1 < sourceLength && source[si + 1] == C('\n')) {
            dest[di++] = C('\n');
            si += 2;
        } else {
            dest[di++] = source[si++];
        }
    }
    if (destSize > 0) dest[di] = 0;
    return di;
}
} // namespace

int LFToCRLFAnsi(const char* source, char* dest, int size) {
    return LFToCRLF(source, dest, size);
}
int LFToCRLFWide(const wchar_t* source, wchar_t* dest, int size) {
    return LFToCRLF(source, dest, size);
}
int CRLFToLFAnsi(const char* source, char* dest, int destSize, int sourceLength) {
    return CRLFToLF(source, dest, destSize, sourceLength);
}
int CRLFToLFWide(const wchar_t* source, wchar_t* dest, int destSize, int sourceLength) {
    return CRLFToLF(source, dest, destSize, sourceLength);
}

// ---- lifecycle ----

TData::TData() : fieldDescs_(std::make_unique<TFieldDescs>()), stringHeap_(std::make_unique<TStringHeap>()) {
    // The constructor vouches for TData's own GetNull; a descendant that keeps the flag rule calls
    // it again from its own constructor, and that later call overwrites this one.
    VouchForNullFlags();
}

namespace {
// The code GetNull runs for this object: the compiler's bound member function, taken from the
// object's own table of virtual functions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
void* GetNullInForce(TData* data) {
    using Function = bool (*)(TData*, int, void*);
    // Uses the GCC extension that binds a pointer to a virtual member to this object, which yields
    // the address the virtual call would reach; comparing two such addresses tells whether GetNull
    // was overridden since the vouching.
    return reinterpret_cast<void*>((Function)(data->*(&TData::GetNull)));
}
#pragma GCC diagnostic pop
} // namespace

void TData::VouchForNullFlags() {
    // During a constructor the object's virtual functions are its constructing class's.
    vouchedGetNull_ = GetNullInForce(this);
}

// False when nothing was vouched, or when a class overrode GetNull after the last vouching
// constructor ran.
bool TData::NullFlagsDecideNulls() {
    return vouchedGetNull_ && GetNullInForce(this) == vouchedGetNull_;
}

// Close's exceptions are swallowed here because an exception leaving a destructor ends the
// process; the descriptors and filter nodes are released either way.
TData::~TData() {
    try {
        Close();
    } catch (...) {
    }
    fieldDescs_->Clear();
    FreeExprNodes();
}

// The empty state: BOF and EOF both true and no records. FreeData defaults to this.
void TData::InitData() {
    IsBOFFlag = true;
    IsEOFFlag = true;
    RecordCount = 0;
    RecNoBase = 0;
}

// e.g. index 3 gives "[3]".
AnsiString TData::GetArrayItemName(int index) const {
    return "[" + IntToStr(index) + "]";
}

void TData::NotifyInsert(void* record) {
    if (InsertRecordHook) InsertRecordHook(record);
}
void TData::NotifyDelete() {
    if (DeleteRecordHook) DeleteRecordHook();
}
void TData::NotifyUpdate(void* record) {
    if (UpdateRecordHook) UpdateRecordHook(record);
}
void TData::NotifyRecordReverted() {
    if (RecordRevertedHook) RecordRevertedHook();
}
void TData::NotifyUpdatesApplied() {
    if (UpdatesAppliedHook) UpdatesAppliedHook();
}
void TData::NotifyCancellingUpdates() {
    if (CancellingUpdatesHook) CancellingUpdatesHook();
}
void TData::NotifyApplyRecord(int updateKind, int& action, bool isLast) {
    if (ApplyRecordHook) ApplyRecordHook(updateKind, action, isLast);
}

// While active the text is parsed before it is stored, so a parse error keeps the old FilterText.
// While inactive it is only stored, and Open parses it.
void TData::SetFilterText(const AnsiString& text) {
    if (text == FilterText) return;
    if (Active) ParseFilterText(text);
    FilterText = text;
}

// Open does nothing when already active. If the filter fails to parse, DoClose undoes DoOpen, and
// on any failure the data and filter nodes are freed while Active stays false.
void TData::Open() {
    if (Active) return;
    InitData();
    try {
        DoOpen(false);
        try {
            ParseFilterText(FilterText);
        } catch (...) {
            DoClose();
            throw;
        }
        Active = true;
    } catch (...) {
        FreeData();
        FreeExprNodes();
        throw;
    }
}

// finish clears Active before freeing anything. Fields are cleared only when AutoFields is set and
// the set is not prepared, so a prepared set keeps its descriptors across reopens. FreeExprNodes
// runs on both its paths.
void TData::Close() {
    // The rest of the close runs also when DoClose fails. It must not run in a destructor:
    // a failure there (a hook, a storage check) would end the process instead of propagating.
    auto finish = [this] {
        Active = false;
        try {
            FreeData();
            if (AutoFields && !Prepared) ClearFields();
        } catch (...) {
            FreeExprNodes();
            throw;
        }
        FreeExprNodes();
    };
    try {
        if (Active) DoClose();
    } catch (...) {
        try {
            finish();
        } catch (...) {
            // DoClose's error is the one the caller hears about.
        }
        throw;
    }
    finish();
}

// Prepared is set only if DoPrepare returns normally.
void TData::Prepare() {
    DoPrepare();
    Prepared = true;
}

// Prepared is cleared before DoUnprepare runs, so a DoUnprepare that throws still leaves the set
// unprepared.
void TData::Unprepare() {
    if (!Prepared) return;
    Prepared = false;
    if (AutoFields) ClearFields();
    DoUnprepare();
}

void TData::Reopen() {
    Close();
    Open();
}

void TData::ClearFields() {
    fieldDescs_->Clear();
    if (FieldsChangedHook) FieldsChangedHook();
}

// ---- field initialisation ----

void TData::InitFields() {
    if (AutoFields) {
        // The hook is detached so that ClearFields does not fire it midway, and it is restored
        // even when ClearFields throws. It then fires once, at the end of InitFields.
        auto held = std::move(FieldsChangedHook);
        FieldsChangedHook = nullptr;
        try {
            ClearFields();
        } catch (...) {
            FieldsChangedHook = std::move(held);
            throw;
        }
        FieldsChangedHook = std::move(held);
        DoInitFields();
        if (FieldsInitializedHook) FieldsInitializedHook();
    }
    TFieldDescs& descs = *fieldDescs_;
    // Positions are 1-based in descriptor order; MakeUniqueFieldNames uses them to break ties
    // between equal names.
    for (int i = 0; i < descs.Count(); ++i)
        if (TFieldDesc* d = descs[i]) d->Position = static_cast<uint16_t>(i + 1);
    if (AutoFields) MakeUniqueFieldNames();

    // Data fields (own, not calculated) are packed in descriptor order, and a wide string is moved
    // to an even offset; e.g. a 3-byte string at 0 leaves DataSize 3, so a 10-byte wide string
    // goes to offset 4 and DataSize becomes 14.
    DataSize = 0;
    CalcDataSize = 0;
    for (int i = 0; i < descs.Count(); ++i) {
        TFieldDesc* d = descs[i];
        if (!d || d->HasParent() || d->FieldKind == fkCalculated) continue;
        if (d->TypeCode == tcWideString && (DataSize & 1)) ++DataSize;
        d->RecordOffset = DataSize;
        DataSize += d->StorageSize;
    }
    // DataSize plus GetFieldCount(), made odd when even: DataSize 14 with 3 fields gives 17, and
    // with 4 fields gives 18, raised to 19.
    RecordSize = GetFieldCount() + DataSize;
    if ((RecordSize & 1) == 0) ++RecordSize;
    // Calculated fields follow RecordSize. A wide string is aligned on the absolute offset, so
    // with RecordSize 17 the first calculated wide string makes CalcDataSize 1 and lands at 18.
    for (int i = 0; i < descs.Count(); ++i) {
        TFieldDesc* d = descs[i];
        if (!d || d->HasParent() || d->FieldKind != fkCalculated) continue;
        if (d->TypeCode == tcWideString && ((RecordSize + CalcDataSize) & 1)) ++CalcDataSize;
        d->RecordOffset = RecordSize + CalcDataSize;
        CalcDataSize += d->StorageSize;
    }
    CalcRecordSize = CalcDataSize;
    // A zero calculated area stays zero; only a nonzero even size is raised by one.
    if (CalcRecordSize > 0 && (CalcRecordSize & 1) == 0) ++CalcRecordSize;
    // This also marks the complex-field index list for rebuilding.
    UpdateHasComplexFields();
    if (FieldsChangedHook) FieldsChangedHook();
}

void TData::MakeUniqueFieldNames() {
    std::vector<TFieldDesc*> list;
    for (int i = 0; i < fieldDescs_->Count(); ++i) {
        TFieldDesc* d = fieldDescs_->GetItem(i);
        if (d && !d->HasParent()) {
            d->NameClash = false;
            list.push_back(d);
        }
    }
    // The sort is case-insensitive, with equal names kept in Position order, so the first declared
    // field keeps the bare name.
    std::stable_sort(list.begin(), list.end(), [](TFieldDesc* a, TFieldDesc* b) {
        int c = AnsiCompareText(a->FieldName, b->FieldName);
        return c != 0 ? c < 0 : a->Position < b->Position;
    });
    // Only neighbours in the sorted list are compared, which is enough because equal names sort
    // next to each other.
    for (size_t i = 1; i < list.size(); ++i)
        if (AnsiSameText(list[i - 1]->FieldName, list[i]->FieldName))
            list[i - 1]->NameClash = list[i]->NameClash = true;

    // Later names equal to a new one are renamed after it in turn, with counters of their own.
    std::function<void(size_t, const AnsiString&)> renameFollowing = [&](size_t from,
                                                                         const AnsiString& name) {
        int counter = 1;
        for (size_t j = from + 1; j < list.size(); ++j) {
            int c = AnsiCompareText(list[j]->FieldName, name);
            if (c > 0) break;
            if (c == 0) {
                list[j]->FieldName = name + "_" + IntToStr(counter++);
                renameFollowing(j, list[j]->FieldName);
            }
        }
    };

    // n counts the members of the current clash group seen so far; e.g. A, A, A_1 become A, A_1,
    // A_1_1, where renameFollowing moves the original A_1 out of the way of the new A_1.
    int n = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        TFieldDesc* d = list[i];
        if (!d->NameClash && !d->FieldName.empty()) {
            n = 0;
            continue;
        }
        // The step checks whether this entry still belongs to the previous group by cutting "_"
        // and the previous counter off the previous name; e.g. "A_1" with n 2 cuts 2 characters
        // and leaves "A".
        if (n > 1) {
            const AnsiString& prev = list[i - 1]->FieldName;
            size_t cut = 1 + IntToStr(n - 1).size();
            AnsiString base = prev.size() >= cut ? prev.substr(0, prev.size() - cut) : AnsiString();
            if (!AnsiSameText(base, d->FieldName)) n = 0;
        }
        // An empty name is renamed even without a clash; a lone empty name becomes "_0".
        if (n > 0 || d->FieldName.empty()) {
            d->FieldName = d->FieldName + "_" + IntToStr(n);
            renameFollowing(i, d->FieldName);
        }
        ++n;
    }
}

// ---- field values ----

void TData::CheckFieldNo(int fieldNo) const {
    // Field numbers are 1-based, from 1 to the descriptor count.
    MEMDATA_ASSERT(fieldNo >= 1 && fieldNo <= fieldDescs_->Count(), "Invalid field number");
}

void TData::GetField(int fieldNo, void* record, bool& isNull, void* dest) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    // isNull is always set; a null dest asks only for the null test.
    isNull = GetNull(fieldNo, record);
    if (!dest) return;
    // For a null value dest is left untouched, except for blobs and Variants, whose slots hold an
    // object that is still copied out.
    if (isNull && !IsBlobDataType(desc->TypeCode) && desc->TypeCode != tcVariant) return;
    // Child fields are read from their object, and a value returned with mustFree is freed also
    // when the conversion throws.
    if (desc->HasParent()) {
        bool attrNull = false, mustFree = false;
        void* value = GetAttributeValue(desc, record, attrNull, mustFree);
        if (!value) return;
        try {
            GetFieldData(desc, value, dest);
        } catch (...) {
            if (mustFree) std::free(value);
            throw;
        }
        if (mustFree) std::free(value);
    } else {
        GetFieldData(desc, FieldPtr(record, desc), dest);
    }
    if (isNull) return;
    // Trimming applies only to non-null strings; a fixed-length string is trimmed within
    // DeclaredLength, any other up to its terminator.
    bool trim = desc->IsFixedLength ? TrimFixedChar : TrimVarChar;
    if (!trim) return;
    if (desc->TypeCode == tcString)
        TrimTrailingBlanks(static_cast<char*>(dest), desc->IsFixedLength ? desc->DeclaredLength : -1);
    else if (desc->TypeCode == tcWideString)
        TrimTrailingBlanksW(static_cast<wchar_t*>(dest), -1);
}

namespace {
// The terminator is always written at dest[n], so dest needs limit + 1 characters.
template <class C> int CopyLimited(const C* source, C* dest, int limit) {
    int n = 0;
    while (n < limit && source[n] != 0) {
        dest[n] = source[n];
        ++n;
    }
    dest[n] = 0;
    return n;
}
} // namespace

// Converts record form to external form. Heap kinds hold a pointer in the slot, var bytes start
// with a 2-byte length, and UInt32 widens to a 64-bit integer.
void TData::GetFieldData(TFieldDesc* desc, void* source, void* dest) {
    switch (desc->TypeCode) {
    case tcString:
        if (GetConvertEOL())
            LFToCRLFAnsi(static_cast<const char*>(source), static_cast<char*>(dest), desc->DeclaredLength);
        else
            CopyLimited(static_cast<const char*>(source), static_cast<char*>(dest), desc->DeclaredLength);
        break;
    case tcDate:
        DateTimeToExternal(source, desc, dkDate, dest);
        break;
    case tcTime:
        DateTimeToExternal(source, desc, dkTime, dest);
        break;
    case tcDateTime:
        DateTimeToExternal(source, desc, dkTimeStampMSecs, dest);
        break;
    case tcVariant: {
        // An empty holder slot yields an empty Variant.
        auto* holder = LoadAt<TVariantObject*>(source);
        *static_cast<Variant*>(dest) = holder ? holder->Value : Variant();
        break;
    }
    case tcExtString: {
        auto* text = LoadAt<const char*>(source);
        MEMDATA_ASSERT(text != nullptr, "Heap string is nil");
        if (GetConvertEOL())
            LFToCRLFAnsi(text, static_cast<char*>(dest), desc->DeclaredLength);
        else
            std::strcpy(static_cast<char*>(dest), text);
        break;
    }
    case tcExtVarBytes: {
        auto* bytes = LoadAt<const uint8_t*>(source);
        if (bytes)
            std::memcpy(dest, bytes, LoadAt<uint16_t>(bytes) + 2u);
        else
            StoreAt<uint16_t>(dest, 0);
        break;
    }
    case tcUInt32:
        StoreAt<int64_t>(dest, LoadAt<uint32_t>(source));
        break;
    case tcWideString:
        if (GetConvertEOL())
            LFToCRLFWide(static_cast<const wchar_t*>(source), static_cast<wchar_t*>(dest),
                         desc->DeclaredLength);
        else
            CopyLimited(static_cast<const wchar_t*>(source), static_cast<wchar_t*>(dest),
                        desc->DeclaredLength);
        break;
    case tcExtWideString: {
        auto* text = LoadAt<const wchar_t*>(source);
        MEMDATA_ASSERT(text != nullptr, "Heap string is nil");
        if (GetConvertEOL())
            LFToCRLFWide(text, static_cast<wchar_t*>(dest), desc->DeclaredLength);
        else
            std::wcscpy(static_cast<wchar_t*>(dest), text);
        break;
    }
    case tcFMTBCD:
        std::memcpy(dest, source, 34);
        break;
    default:
        std::memcpy(dest, source, static_cast<size_t>(desc->StorageSize));
        break;
    }
}

void TData::PutFieldData(TFieldDesc* desc, void* dest, bool raw, const void* source) {
    switch (desc->TypeCode) {
    case tcString:
        // At most StorageSize - 1 characters are copied, leaving room for the terminator.
        CopyLimited(static_cast<const char*>(source), static_cast<char*>(dest), desc->StorageSize - 1);
        break;
    case tcFloat: {
        double v = LoadAt<double>(source);
        // Unless raw, the float is rounded to the field's declared scale through RoundToScale.
        StoreAt<double>(dest, raw ? v : RoundToScale(desc->DeclaredScale, v));
        break;
    }
    case tcDate:
        ExternalToDateTime(dest, desc, dkDate, source);
        break;
    case tcTime:
        ExternalToDateTime(dest, desc, dkTime, source);
        break;
    case tcDateTime:
        ExternalToDateTime(dest, desc, dkTimeStampMSecs, source);
        break;
    case tcVariant: {
        // The Variant holder must already exist in the slot; a null holder fails the assertion.
        auto* holder = LoadAt<TVariantObject*>(dest);
        MEMDATA_ASSERT(holder != nullptr, "Variant object is nil");
        holder->Value = *static_cast<const Variant*>(source);
        break;
    }
    case tcExtString: {
        // The old buffer is disposed, and the slot is nulled before the new allocation, so an
        // allocation that throws leaves no freed pointer behind.
        stringHeap_->DisposeBuf(LoadAt<void*>(dest));
        StoreAt<void*>(dest, nullptr);
        StoreAt<void*>(dest, stringHeap_->AllocStr(static_cast<const char*>(source), false, -1));
        break;
    }
    case tcExtVarBytes: {
        stringHeap_->DisposeBuf(LoadAt<void*>(dest));
        StoreAt<void*>(dest, nullptr);
        if (source) {
            int length = LoadAt<uint16_t>(source);
            void* buffer = stringHeap_->NewBuf(length + 2);
            std::memcpy(buffer, source, static_cast<size_t>(length) + 2);
            StoreAt<void*>(dest, buffer);
        }
        break;
    }
    case tcWideString: {
        // For wide kinds source points to a wchar_t pointer, not to the characters, and a null
        // pointer stores an empty string.
        const wchar_t* text = source ? LoadAt<const wchar_t*>(source) : nullptr;
        CopyLimited(text ? text : L"", static_cast<wchar_t*>(dest), desc->DeclaredLength);
        break;
    }
    case tcExtWideString: {
        const wchar_t* text = source ? LoadAt<const wchar_t*>(source) : nullptr;
        stringHeap_->DisposeBuf(LoadAt<void*>(dest));
        StoreAt<void*>(dest, nullptr);
        StoreAt<void*>(dest, stringHeap_->AllocWideStr(text ? text : L"", false, -1));
        break;
    }
    default:
        std::memcpy(dest, source, static_cast<size_t>(desc->StorageSize));
        break;
    }
}

void TData::PutField(int fieldNo, void* record, bool raw, const void* source) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    static const wchar_t* const emptyWide = L"";
    bool wide = desc->TypeCode == tcWideString || desc->TypeCode == tcExtWideString;
    // A null inner wide pointer is replaced by the address of a static empty string, so the steps
    // below can always dereference it.
    if (wide && source && !LoadAt<const wchar_t*>(source)) source = &emptyWide;
    bool empty = false;
    if (source && SetEmptyStrToNull) {
        if (desc->TypeCode == tcString || desc->TypeCode == tcExtString)
            empty = *static_cast<const char*>(source) == 0;
        else if (wide)
            empty = *LoadAt<const wchar_t*>(source) == 0;
    }
    // A null source, or an empty string while SetEmptyStrToNull is set, stores null instead of
    // data.
    if (!source || empty) {
        SetNull(fieldNo, record, true);
        return;
    }
    // Child fields are written into their object, and no null flag is stored in this record.
    if (desc->HasParent()) {
        PutAttributeValue(desc, record, source);
        return;
    }
    PutFieldData(desc, FieldPtr(record, desc), raw, source);
    // The flag is cleared only after the data is in place, so a conversion that throws leaves the
    // old flag.
    StoreNullFlag(record, fieldNo, false);
}

// ---- null flags ----

bool TData::GetNull(int fieldNo, void* record) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    // Child fields ask their object. A blob whose flag says null is looked at, because its object
    // may have gained content.
    if (desc->HasParent()) return GetAttributeNull(desc, record);
    bool isNull = NullFlag(record, fieldNo);
    if (isNull && IsBlobDataType(desc->TypeCode)) return IsBlobFieldEmpty(fieldNo, record);
    return isNull;
}

// Besides answering, this clears the stale null flag when the blob has content; a missing blob
// object counts as empty.
bool TData::IsBlobFieldEmpty(int fieldNo, void* record) {
    TFieldDesc* desc = FieldDescOf(fieldNo);
    auto* blob = LoadAt<TBlob*>(FieldPtr(record, desc));
    if (blob && !blob->IsEmpty()) {
        StoreNullFlag(record, fieldNo, false);
        return false;
    }
    return true;
}

void TData::SetNull(int fieldNo, void* record, bool value) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    if (desc->HasParent()) {
        // For child fields only setting null is passed on, as a nullptr value; clearing the flag
        // has no effect.
        if (value) PutAttributeValue(desc, record, nullptr);
        return;
    }
    StoreNullFlag(record, fieldNo, value);
    // Setting a blob null empties its object but keeps it in the slot.
    if (value && IsBlobDataType(desc->TypeCode))
        if (auto* blob = LoadAt<TBlob*>(FieldPtr(record, desc))) blob->Clear();
}

// ---- dates ----

void TData::DateTimeToExternal(const void* source, TFieldDesc*, int kind, void* dest) {
    // The record form is a date-time double. dkTimeStampMSecs gives Date * MSecsPerDay + Time,
    // e.g. day 2 at 500 ms gives 172800500. Unknown kinds leave dest unchanged.
    double value = LoadAt<double>(source);
    switch (kind) {
    case dkTimeStampMSecs: {
        TTimeStamp ts = DateTimeToTimeStamp(value);
        StoreAt<double>(dest, static_cast<double>(ts.Date) * MSecsPerDay + ts.Time);
        break;
    }
    case dkDateTime:
        StoreAt<double>(dest, value);
        break;
    case dkTime:
        StoreAt<int32_t>(dest, DateTimeToTimeStamp(value).Time);
        break;
    case dkDate:
        StoreAt<int32_t>(dest, DateTimeToTimeStamp(value).Date);
        break;
    default:
        break;
    }
}

void TData::ExternalToDateTime(void* dest, TFieldDesc*, int kind, const void* source) {
    double result = 0;
    switch (kind) {
    case dkTimeStampMSecs: {
        // Milliseconds are rounded to the nearest whole number, then split into days and
        // milliseconds of the day. Unknown kinds store 0.
        int64_t ms = static_cast<int64_t>(std::llround(LoadAt<double>(source)));
        TTimeStamp ts;
        ts.Date = static_cast<int>(ms / MSecsPerDay);
        ts.Time = static_cast<int>(ms % MSecsPerDay);
        result = TimeStampToDateTime(ts);
        break;
    }
    case dkDateTime:
        result = LoadAt<double>(source);
        break;
    case dkTime: {
        TTimeStamp ts;
        // A time alone is placed on day DateDelta, which is the date-time zero, so the result is a
        // pure time fraction.
        ts.Date = DateDelta;
        ts.Time = LoadAt<int32_t>(source);
        result = TimeStampToDateTime(ts);
        break;
    }
    case dkDate: {
        TTimeStamp ts;
        ts.Date = LoadAt<int32_t>(source);
        ts.Time = 0;
        result = TimeStampToDateTime(ts);
        break;
    }
    default:
        break;
    }
    StoreAt<double>(dest, result);
}

// ---- row storage: none here ----

namespace {
// The row storage methods below throw this, so a record set with rows must override them.
[[noreturn]] void AbstractError() {
    throw Exception("Abstract Error");
}
} // namespace

void TData::GetRecord(void*) {
    AbstractError();
}
void TData::GetNextRecord(void*) {
    AbstractError();
}
void TData::GetPriorRecord(void*) {
    AbstractError();
}
void TData::PutRecord(void*) {
    AbstractError();
}
void TData::AppendRecord(void*) {
    AbstractError();
}
void TData::InsertRecord(void*) {
    AbstractError();
}
void TData::UpdateRecord(void*) {
    AbstractError();
}
void TData::DeleteRecord() {
    AbstractError();
}

void TData::SetToBegin() {
    IsBOFFlag = true;
    IsEOFFlag = false;
}

void TData::SetToEnd() {
    IsEOFFlag = true;
    IsBOFFlag = false;
}

void TData::FillBookmark(TRowBookmark* bookmark) {
    // Only RecNo is used here, and -1 means no record, which GotoBookmark ignores.
    bookmark->RecNo = GetRecNo();
}

void TData::GotoBookmark(const TRowBookmark* bookmark) {
    if (bookmark->RecNo != -1) SetRecNo(bookmark->RecNo);
}

bool TData::IsBookmarkValid(const TRowBookmark* bookmark) {
    return bookmark && bookmark->RecNo != -1;
}

int TData::CompareBookmarkRecs(const TRowBookmark* a, const TRowBookmark* b) {
    // A missing bookmark sorts after any present one: a present with b null gives -1.
    if (a && b) return a->RecNo < b->RecNo ? -1 : a->RecNo > b->RecNo ? 1 : 0;
    if (a) return -1;
    if (b) return 1;
    return 0;
}

// ---- buffers and flags ----

bool TData::HasBlobFields() const {
    for (int i = 0; i < fieldDescs_->Count(); ++i)
        if (TFieldDesc* d = fieldDescs_->GetItem(i); d && IsBlobDataType(d->TypeCode)) return true;
    return false;
}

// The list uses the static IsComplexCode and not the virtual IsComplexDataType, because it lists
// the slots the walks must fill and free. It is cached against the descriptor count.
const std::vector<int>& TData::MakeComplexFieldIndexes() {
    const int count = fieldDescs_->Count();
    complexIndexes_.clear();
    for (int i = 0; i < count; ++i) {
        // The codes whose slots the walks fill and free, whatever a record set counts as complex.
        if (TFieldDesc* d = fieldDescs_->GetItem(i); d && IsComplexCode(d->TypeCode)) complexIndexes_.push_back(i);
    }
    complexIndexesFor_ = count;
    return complexIndexes_;
}

bool TData::UpdateHasComplexFields() {
    // Resetting to -1 makes the next ComplexFieldIndexes call rebuild the list, even when the
    // field count is unchanged.
    complexIndexesFor_ = -1;
    HasComplexFields = false;
    for (int i = 0; i < fieldDescs_->Count(); ++i)
        if (TFieldDesc* d = fieldDescs_->GetItem(i); d && IsComplexDataType(d->TypeCode))
            HasComplexFields = true;
    return HasComplexFields;
}

void TData::AllocRecBuf(void*& buffer) const {
    // At least one byte is requested, so a zero RecordSize still yields a buffer; a failed
    // allocation throws.
    buffer = std::malloc(static_cast<size_t>(std::max(RecordSize, 1)));
    if (!buffer) throw EOutOfMemory("Out of memory");
}

void TData::FreeRecBuf(void* buffer) const {
    std::free(buffer);
}

void TData::InitRecordBuf(void* buffer) {
    // The buffer is zeroed only when complex fields exist, so object and heap slots start as
    // nullptr. Every field then starts null.
    if (HasComplexFields) std::memset(buffer, 0, static_cast<size_t>(RecordSize));
    int count = fieldDescs_->Count();
    for (int i = 0; i < count; ++i)
        StoreNullFlag(buffer, i + 1, true);
}

bool TData::HasFilter() const {
    // Any one of the record hook, the extra hook or a parsed expression counts as a filter.
    return FilterRecordHook || ExtraFilterHook || FilterRoot;
}

void TData::SetCachedUpdates(bool value) {
    if (value == CachedUpdates) return;
    // Turning cached updates off cancels the pending ones first. Turning them on resets
    // VisibleStatuses to every status but deleted.
    if (!value) CancelCachedUpdates();
    CachedUpdates = value;
    if (value) SetVisibleStatuses(usUnmodified | usModified | usInserted);
}
