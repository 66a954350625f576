// TData: Variant values of fields, the objects records refer to, blob access by field number,
// comparable values and object attributes.
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <vector>

#include "data/memory/Blob.h"
#include "data/memory/CompressedBlob.h"
#include "data/memory/Data.h"
#include "data/memory/SharedObject.h"
#include "platform/core/Bcd.h"

namespace {
// Marked noreturn so the switch cases in PutFieldAsVariant can call it where a value would
// otherwise be left unset, as in the tcFloat branch.
[[noreturn]] void CannotConvert() {
    throw EConvertError("Cannot convert type");
}

// The seven Variant integer kinds, signed and unsigned from 8 to 64 bits; floating, currency and
// string kinds are excluded, so for example a tcInt16 field rejects the double 1.0.
bool IsIntegerVarType(TVarType vt) {
    return vt == varSmallint || vt == varInteger || vt == varShortInt || vt == varByte || vt == varWord ||
           vt == varLongWord || vt == varInt64;
}

// Integer of a Variant that must fit [low, high]; a value outside would be stored wrapped.
int64_t CheckedInteger(const Variant& value, int64_t low, int64_t high, const TFieldDesc* desc) {
    // The check runs on the 64-bit value before the caller narrows it, so 200 sent to a one-byte
    // tcInt8 slot raises an error instead of becoming -56.
    int64_t v = value.AsInt64();
    if (v < low || v > high)
        throw EConvertError("Value " + IntToStr(v) + " is out of range for field " + desc->FieldName);
    return v;
}

// Byte count of at most maxBytes bytes of text that does not split a double-byte character.
size_t AnsiCutLength(const AnsiString& text, size_t maxBytes) {
    // Short text is returned whole; only longer text is walked character by character.
    if (text.size() <= maxBytes) return text.size();
    size_t i = 0;
    while (i < maxBytes) {
        // A lead byte counts as a two-byte step unless it is the last byte of the text. Example:
        // maxBytes 3 and text "a" followed by a lead byte: step 1 gives i=1, step 2 gives i=3, so
        // 3 is returned; with maxBytes 2 the second step would reach 3, so the loop stops at 1.
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

// Trailing characters of code 32 and below are dropped.
template <class S> void TrimControlTail(S& s) {
    size_t n = s.size();
    // The cast lets the same loop work for narrow and wide characters; a NUL, tab or newline at
    // the end is removed as well as a space.
    while (n > 0 && static_cast<unsigned>(s[n - 1]) <= 32)
        --n;
    s.resize(n);
}

// Keeps the blob in old-data mode for one read and switches it back in the destructor, so the mode
// is restored even when the read throws. With useRollback false it touches nothing.
struct ShowOldDataScope {
    TBlob* blob;
    bool on;
    ShowOldDataScope(TBlob* b, bool useRollback) : blob(b), on(useRollback) {
        if (on) blob->SetShowOldData(true);
    }
    ~ShowOldDataScope() {
        if (on) blob->SetShowOldData(false);
    }
};
} // namespace

// ---- Variants ----

void TData::GetFieldAsVariant(int fieldNo, void* record, Variant& value) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    // A null field yields a Null Variant before any storage is read, so complex slots of null
    // fields are never dereferenced here.
    if (GetNull(fieldNo, record)) {
        value = Variant::Null();
        return;
    }
    void* src = nullptr;
    bool mustFree = false;
    // A field with a parent is an attribute of an object held in its top field, fetched through
    // GetAttributeValue; the returned buffer may be a temporary that this method must free.
    if (desc->HasParent()) {
        bool attrNull = false;
        src = GetAttributeValue(desc, record, attrNull, mustFree);
        if (!src || attrNull) {
            if (mustFree) std::free(src);
            value = Variant::Null();
            return;
        }
    } else {
        src = FieldPtr(record, desc);
    }
    // Frees the attribute temporary on every exit, including the EConvertError thrown by the
    // default case.
    struct FreeTemp {
        void* p;
        bool on;
        ~FreeTemp() {
            if (on) std::free(p);
        }
    } freeTemp{src, mustFree};

    // Fixed-length and variable-length text columns each have their own trim setting.
    bool trim = desc->IsFixedLength ? TrimFixedChar : TrimVarChar;
    switch (desc->TypeCode) {
    case tcString:
    case tcGuid: {
        const char* text = static_cast<const char*>(src);
        // Reading stops at StorageSize bytes even when the slot holds no terminator; GUID text is
        // never trimmed.
        AnsiString s(text, strnlen(text, static_cast<size_t>(desc->StorageSize)));
        if (trim && desc->TypeCode == tcString) TrimControlTail(s);
        value = Variant(std::move(s));
        break;
    }
    case tcInt8:
        value = Variant::FromInteger(LoadAt<int8_t>(src), varShortInt);
        break;
    case tcInt16:
        value = Variant::FromInteger(LoadAt<int16_t>(src), varSmallint);
        break;
    case tcInt32:
        value = Variant::FromInteger(LoadAt<int32_t>(src), varInteger);
        break;
    case tcFloat:
    case tcCurrency:
        value = Variant(LoadAt<double>(src));
        break;
    case tcDate:
    case tcTime:
    case tcDateTime:
        value = Variant::FromDateTime(LoadAt<double>(src));
        break;
    case tcUInt16:
        value = Variant::FromInteger(LoadAt<uint16_t>(src), varWord);
        break;
    case tcBoolean:
        // Booleans are held as a 16-bit word, and any non-zero word reads as true.
        value = Variant(LoadAt<int16_t>(src) != 0);
        break;
    case tcInt64:
        value = Variant::FromInteger(LoadAt<int64_t>(src), varInt64);
        break;
    case tcMemo:
        value = Variant(GetFieldBlob(fieldNo, record)->ReadAsAnsi());
        break;
    case tcWideMemo:
        value = Variant(GetFieldBlob(fieldNo, record)->ReadAsWide());
        break;
    case tcVariant: {
        // A missing holder object reads as an empty Variant rather than Null.
        auto* holder = LoadAt<TVariantObject*>(src);
        value = holder ? holder->Value : Variant();
        break;
    }
    case tcExtString: {
        auto* text = LoadAt<const char*>(src);
        // A null heap pointer in an external string slot is read as the empty string.
        value = Variant(AnsiString(text ? text : ""));
        break;
    }
    case tcBytes:
        value = Variant::FromBytes(src, desc->DeclaredLength);
        break;
    case tcVarBytes:
        // The slot starts with a 16-bit byte count followed by the bytes, the layout
        // PutFieldAsVariant writes.
        value = Variant::FromBytes(static_cast<uint8_t*>(src) + 2, LoadAt<uint16_t>(src));
        break;
    case tcExtVarBytes: {
        auto* bytes = LoadAt<const uint8_t*>(src);
        value =
            bytes ? Variant::FromBytes(bytes + 2, LoadAt<uint16_t>(bytes)) : Variant::FromBytes(nullptr, 0);
        break;
    }
    case tcUInt32:
        value = Variant::FromInteger(LoadAt<uint32_t>(src), varLongWord);
        break;
    case tcWideString: {
        const wchar_t* text = static_cast<const wchar_t*>(src);
        // StorageSize is in bytes, so halving it gives the bound in wide characters.
        WideString s(text, wcsnlen(text, static_cast<size_t>(desc->StorageSize / 2)));
        if (trim) TrimControlTail(s);
        value = Variant(std::move(s));
        break;
    }
    case tcExtWideString: {
        auto* text = LoadAt<const wchar_t*>(src);
        value = Variant(WideString(text ? text : L""));
        break;
    }
    case tcBCD:
        // The slot holds the Currency value as a scaled 64-bit integer.
        value = Variant(Currency::FromScaled(LoadAt<int64_t>(src)));
        break;
    case tcFMTBCD: {
        TBcdRecord bcd;
        std::memcpy(&bcd, src, sizeof bcd);
        value = Variant(RecordToBcd(bcd));
        break;
    }
    case tcSQLTimeStamp: {
        TSQLTimeStamp ts;
        static_assert(sizeof(TSQLTimeStamp) == 16);
        std::memcpy(&ts, src, sizeof ts);
        value = Variant(ts);
        break;
    }
    default:
        throw EConvertError("Cannot convert type " + IntToStr(desc->TypeCode));
    }
}

void TData::PutFieldAsVariant(int fieldNo, void* record, bool raw, const Variant& value) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    // Empty and Null both only set the null flag; the stored bytes of the field are left as they
    // were.
    if (value.IsEmptyOrNull()) {
        SetNull(fieldNo, record, true);
        return;
    }
    // Attribute fields are written through PutAttributeValue, not through this method.
    MEMDATA_ASSERT(!desc->HasParent(), "Attribute cannot be set from a Variant");
    uint8_t* dest = FieldPtr(record, desc);
    TVarType vt = value.VarType();
    switch (desc->TypeCode) {
    case tcString:
    case tcGuid: {
        AnsiString text = value.AsAnsiString();
        // One byte is kept for the terminator: with StorageSize 11 at most 10 bytes are copied,
        // fewer if the tenth byte would start a double-byte character.
        size_t n = AnsiCutLength(text, static_cast<size_t>(desc->StorageSize - 1));
        std::memcpy(dest, text.data(), n);
        dest[n] = 0;
        break;
    }
    case tcInt8: {
        // A tcInt8 field may occupy one or two bytes; the same -128..127 limit would not be
        // applied to a two-byte slot, which takes the 16-bit range instead.
        MEMDATA_ASSERT(desc->StorageSize == 1 || desc->StorageSize == 2, "Invalid size of Int8 field");
        if (!IsIntegerVarType(vt)) CannotConvert();
        if (desc->StorageSize == 1)
            StoreAt<int8_t>(dest, static_cast<int8_t>(CheckedInteger(value, -128, 127, desc)));
        else
            StoreAt<int16_t>(dest, static_cast<int16_t>(CheckedInteger(value, -32768, 32767, desc)));
        break;
    }
    case tcInt16:
        if (!IsIntegerVarType(vt)) CannotConvert();
        StoreAt<int16_t>(dest, static_cast<int16_t>(CheckedInteger(value, -32768, 32767, desc)));
        break;
    case tcUInt16:
        if (!IsIntegerVarType(vt)) CannotConvert();
        StoreAt<uint16_t>(dest, static_cast<uint16_t>(CheckedInteger(value, 0, 65535, desc)));
        break;
    case tcInt32:
        if (!IsIntegerVarType(vt) && vt != varSingle && vt != varDouble && vt != varCurrency &&
            !value.IsString())
            CannotConvert();
        // Strings are trimmed and parsed as 64-bit first, so " 42 " stores 42 and "3000000000" is
        // reported as out of range rather than as invalid.
        if (value.IsString()) {
            int64_t v;
            if (!TryStrToInt64(Trim(value.AsAnsiString()), v))
                throw EConvertError("'" + value.AsAnsiString() + "' is not a valid integer value");
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                throw EConvertError("Value " + IntToStr(v) + " is out of range for field " + desc->FieldName);
            StoreAt<int32_t>(dest, static_cast<int32_t>(v));
        } else {
            StoreAt<int32_t>(dest,
                             static_cast<int32_t>(CheckedInteger(value, std::numeric_limits<int32_t>::min(),
                                                                 std::numeric_limits<int32_t>::max(), desc)));
        }
        break;
    case tcFloat:
    case tcCurrency: {
        double v;
        // Integers are stored without rounding; floating, currency and string input is rounded to
        // the declared scale unless raw is set.
        if (IsIntegerVarType(vt)) {
            v = static_cast<double>(value.AsInt64());
        } else if (vt == varSingle || vt == varDouble || vt == varCurrency || value.IsString()) {
            v = value.AsDouble();
            if (!raw) v = RoundToScale(desc->DeclaredScale, v);
        } else {
            CannotConvert();
        }
        StoreAt<double>(dest, v);
        break;
    }
    case tcDate:
    case tcTime:
    case tcDateTime:
        StoreAt<double>(dest, value.AsDateTime());
        break;
    case tcBoolean:
        if (vt != varBoolean) CannotConvert();
        StoreAt<int16_t>(dest, value.AsBoolean() ? 1 : 0);
        break;
    case tcInt64:
        // Only exact Variant kinds are accepted here; an Int64 field given a varInteger value
        // raises the conversion error.
        if (vt != varInt64) CannotConvert();
        StoreAt<int64_t>(dest, value.AsInt64());
        break;
    case tcUInt32:
        if (vt != varLongWord) CannotConvert();
        StoreAt<uint32_t>(dest, static_cast<uint32_t>(value.AsInt64()));
        break;
    case tcBlob:
    case tcMemo:
        GetFieldBlob(fieldNo, record)->WriteAsAnsi(value.AsAnsiString());
        break;
    case tcWideMemo:
        GetFieldBlob(fieldNo, record)->WriteAsWide(value.AsWideString());
        break;
    case tcVariant: {
        auto* holder = LoadAt<TVariantObject*>(dest);
        // The holder is created by CreateComplexField; this case only replaces its value.
        MEMDATA_ASSERT(holder != nullptr, "Variant object is nil");
        holder->Value = value;
        break;
    }
    case tcExtString: {
        AnsiString text = value.AsAnsiString();
        // The new copy is allocated before the old buffer is disposed, and the slot is switched to
        // it only afterwards.
        char* copy = stringHeap_->AllocStr(text.c_str(), false, static_cast<int>(text.size()));
        stringHeap_->DisposeBuf(LoadAt<void*>(dest));
        StoreAt<void*>(dest, copy);
        break;
    }
    case tcExtWideString: {
        WideString text = value.AsWideString();
        wchar_t* copy = stringHeap_->AllocWideStr(text.c_str(), false, static_cast<int>(text.size()));
        stringHeap_->DisposeBuf(LoadAt<void*>(dest));
        StoreAt<void*>(dest, copy);
        break;
    }
    case tcBytes: {
        MEMDATA_ASSERT(value.IsByteArray(), "Invalid VType");
        const TBytes& bytes = value.Bytes();
        // Fixed byte fields must be given exactly DeclaredLength bytes, no fewer.
        MEMDATA_ASSERT(bytes.size() == desc->DeclaredLength, "Invalid data size");
        if (!bytes.empty()) std::memcpy(dest, bytes.data(), bytes.size());
        break;
    }
    case tcVarBytes: {
        MEMDATA_ASSERT(value.IsByteArray(), "Invalid VType");
        const TBytes& bytes = value.Bytes();
        MEMDATA_ASSERT(bytes.size() <= desc->DeclaredLength, "Invalid data size");
        // Stores the 16-bit length prefix ahead of the bytes, matching the read in
        // GetFieldAsVariant.
        StoreAt<uint16_t>(dest, static_cast<uint16_t>(bytes.size()));
        if (!bytes.empty()) std::memcpy(dest + 2, bytes.data(), bytes.size());
        break;
    }
    case tcExtVarBytes: {
        MEMDATA_ASSERT(value.IsByteArray(), "Invalid VType");
        const TBytes& bytes = value.Bytes();
        MEMDATA_ASSERT(bytes.size() <= 0xFFFF, "Invalid data size");
        // The heap buffer carries the same 16-bit length prefix as tcVarBytes, so its size is the
        // byte count plus 2; the old buffer is released only after the new one is filled.
        auto* buffer = static_cast<uint8_t*>(stringHeap_->NewBuf(static_cast<int>(bytes.size()) + 2));
        StoreAt<uint16_t>(buffer, static_cast<uint16_t>(bytes.size()));
        if (!bytes.empty()) std::memcpy(buffer + 2, bytes.data(), bytes.size());
        stringHeap_->DisposeBuf(LoadAt<void*>(dest));
        StoreAt<void*>(dest, buffer);
        break;
    }
    case tcWideString: {
        WideString text = value.AsWideString();
        // Room is kept for a wide terminator: a 22-byte slot takes at most 10 characters, and
        // longer text is cut without error.
        size_t n = std::min(text.size(), static_cast<size_t>(desc->StorageSize / 2 - 1));
        std::memcpy(dest, text.data(), n * 2);
        StoreAt<wchar_t>(dest + n * 2, L'\0');
        break;
    }
    case tcBCD:
        StoreAt<int64_t>(dest, value.AsCurrency().Value);
        break;
    case tcFMTBCD: {
        TBcdRecord bcd =
            BcdToRecord(vt == varFMTBcd ? value.AsBcd() : TBcd::FromString(value.AsAnsiString()));
        std::memcpy(dest, &bcd, sizeof bcd);
        break;
    }
    case tcSQLTimeStamp: {
        TSQLTimeStamp ts = value.AsSQLTimeStamp();
        std::memcpy(dest, &ts, sizeof ts);
        break;
    }
    default:
        CannotConvert();
    }
    // Reached only when a value was stored, so each successful write clears the null flag.
    StoreNullFlag(record, fieldNo, false);
}

// ---- complex fields ----

void TData::CreateComplexField(void* record, int index, bool withBlobs) {
    TFieldDesc* desc = fieldDescs_->GetItem(index);
    // Attribute children and calculated fields own no slot of their own, so nothing is created for
    // them.
    if (!desc || desc->HasParent() || desc->FieldKind == fkCalculated) return;
    uint8_t* slot = FieldPtr(record, desc);
    switch (desc->TypeCode) {
    case tcBlob:
    case tcMemo:
    case tcWideMemo:
        if (withBlobs) {
            // Memo and wide memo blobs get a rollback-enabled compressed blob; the flag selects
            // wide storage for tcWideMemo only.
            auto* blob = new TCompressedBlob(desc->TypeCode == tcWideMemo);
            blob->EnableRollback();
            StoreAt<TBlob*>(slot, blob);
        }
        break;
    case tcVariant:
        StoreAt<TVariantObject*>(slot, new TVariantObject());
        break;
    case tcExtString:
    case tcExtVarBytes:
    case tcExtWideString:
        // Null marks an empty external value; the readers map it to an empty string or empty byte
        // array.
        StoreAt<void*>(slot, nullptr);
        break;
    default:
        break;
    }
}

void TData::CreateComplexFields(void* record, bool withBlobs) {
    for (int i : ComplexFieldIndexes())
        CreateComplexField(record, i, withBlobs);
}

void TData::FreeComplexFields(void* record, bool withBlobs) {
    for (int i : ComplexFieldIndexes()) {
        TFieldDesc* desc = fieldDescs_->GetItem(i);
        if (!desc || desc->HasParent() || desc->FieldKind == fkCalculated) continue;
        uint8_t* slot = FieldPtr(record, desc);
        switch (desc->TypeCode) {
        case tcBlob:
        case tcMemo:
        case tcWideMemo:
        case tcVariant: {
            // Blob slots are released only when withBlobs is set; variant holders are always
            // released.
            if (IsBlobDataType(desc->TypeCode) && !withBlobs) break;
            if (auto* object = LoadAt<TSharedObject*>(slot)) {
                // The count is read before Release, because after the last release the object must
                // not be touched; the slot is cleared only when that was the last reference.
                bool last = object->RefCount() == 1;
                object->Release();
                if (last) StoreAt<void*>(slot, nullptr);
            }
            break;
        }
        case tcExtString:
        case tcExtVarBytes:
        case tcExtWideString: {
            void* text = LoadAt<void*>(slot);
            if (!text) break;
            if (stringHeap_->HeapEmpty()) {
                // The heap was cleared wholesale: the text is gone already.
                StoreAt<void*>(slot, nullptr);
                break;
            }
            // Same rule as for shared objects: the reference word is checked before disposal, and
            // the slot is nulled only when this was the last holder.
            bool last = TStringHeap::RefWord(text) == TStringHeap::RefOne;
            stringHeap_->DisposeBuf(text);
            if (last) StoreAt<void*>(slot, nullptr);
            break;
        }
        default:
            break;
        }
    }
}

void TData::CopyComplexFields(void* source, void* dest, bool withBlobs) {
    // Only variant holders and external buffers are copied; the destination is expected to have
    // been prepared by CreateComplexFields, since its variant holder must exist.
    MEMDATA_ASSERT(!withBlobs, "Blobs cannot be copied");
    for (int i : ComplexFieldIndexes()) {
        TFieldDesc* desc = fieldDescs_->GetItem(i);
        if (!desc || desc->HasParent() || desc->FieldKind == fkCalculated) continue;
        uint8_t* from = FieldPtr(source, desc);
        uint8_t* to = FieldPtr(dest, desc);
        switch (desc->TypeCode) {
        case tcVariant: {
            auto* src = LoadAt<TVariantObject*>(from);
            auto* dst = LoadAt<TVariantObject*>(to);
            MEMDATA_ASSERT(dst != nullptr, "Variant object is nil");
            dst->Value = src ? src->Value : Variant();
            break;
        }
        case tcExtString:
            StoreAt<void*>(to, stringHeap_->AllocStr(LoadAt<const char*>(from), false, -1));
            break;
        case tcExtWideString:
            StoreAt<void*>(to, stringHeap_->AllocWideStr(LoadAt<const wchar_t*>(from), false, -1));
            break;
        case tcExtVarBytes: {
            auto* bytes = LoadAt<const uint8_t*>(from);
            void* copy = nullptr;
            if (bytes) {
                // The copied buffer includes the 2-byte length prefix, so a value of 5 bytes
                // copies 7.
                int size = LoadAt<uint16_t>(bytes) + 2;
                copy = stringHeap_->NewBuf(size);
                std::memcpy(copy, bytes, static_cast<size_t>(size));
            }
            StoreAt<void*>(to, copy);
            break;
        }
        default:
            break;
        }
    }
}

// Adds one reference to every shared value in the record; FreeComplexFields later drops one
// reference per slot, so calls must be balanced.
void TData::AddRefComplexFields(void* record) {
    for (int i : ComplexFieldIndexes()) {
        TFieldDesc* desc = fieldDescs_->GetItem(i);
        if (!desc || desc->HasParent() || desc->FieldKind == fkCalculated) continue;
        uint8_t* slot = FieldPtr(record, desc);
        switch (desc->TypeCode) {
        case tcExtString:
        case tcExtVarBytes:
        case tcExtWideString:
            stringHeap_->AddRefStr(LoadAt<void*>(slot));
            break;
        case tcBlob:
        case tcMemo:
        case tcWideMemo:
        case tcVariant: {
            auto* object = LoadAt<TSharedObject*>(slot);
            if (!object) MEMDATA_ASSERT(false, ("Shared object for " + desc->FieldName + "=nil").c_str());
            object->AddRef();
            break;
        }
        default:
            break;
        }
    }
}

void TData::DiscardRecordChanges(void* record) {
    // Pending blob edits are cancelled first, then the non-blob shared values of the record are
    // released; the blob objects themselves stay in place.
    if (HasBlobFields()) {
        for (int i = 0; i < fieldDescs_->Count(); ++i) {
            TFieldDesc* desc = fieldDescs_->GetItem(i);
            if (!desc || desc->HasParent() || desc->FieldKind == fkCalculated ||
                !IsBlobDataType(desc->TypeCode))
                continue;
            if (auto* blob = LoadAt<TBlob*>(FieldPtr(record, desc))) blob->Cancel();
        }
    }
    FreeComplexFields(record, false);
}

namespace {
// Allocates a record buffer for one method and frees it on every exit, including exceptions.
struct RecBufScope {
    const TData* data;
    void* buffer = nullptr;
    explicit RecBufScope(const TData* d) : data(d) { data->AllocRecBuf(buffer); }
    ~RecBufScope() { data->FreeRecBuf(buffer); }
};
} // namespace

// Loads the stored record, gives it freshly created variant holders and empty external slots,
// fills them with copies of the edit buffer's values and writes it back, so the stored record's
// non-blob complex slots end up pointing at new objects holding the edit buffer's values. Blob
// slots are left as loaded.
void TData::SeparateStoredRecord(void* editBuffer) {
    RecBufScope scratch(this);
    GetRecord(scratch.buffer);
    CreateComplexFields(scratch.buffer, false);
    CopyComplexFields(editBuffer, scratch.buffer, false);
    PutRecord(scratch.buffer);
}

void TData::PostEditedRecord(void* editBuffer) {
    RecBufScope scratch(this);
    // The old stored record is read before UpdateRecord overwrites it, so its shared values can
    // still be released at the end.
    GetRecord(scratch.buffer);
    UpdateRecord(editBuffer);
    if (HasBlobFields()) {
        for (int i = 0; i < fieldDescs_->Count(); ++i) {
            TFieldDesc* desc = fieldDescs_->GetItem(i);
            if (!desc || desc->HasParent() || desc->FieldKind == fkCalculated ||
                !IsBlobDataType(desc->TypeCode))
                continue;
            // Blob edits in the edit buffer are committed only after the record has been stored.
            if (auto* blob = LoadAt<TBlob*>(FieldPtr(editBuffer, desc))) blob->Commit();
        }
    }
    // Drops the references held by the replaced record; blobs are excluded because withBlobs is
    // false.
    FreeComplexFields(scratch.buffer, false);
}

// ---- blobs by field number ----

TBlob* TData::ReadBlobRef(int fieldNo, void* record) {
    TBlob* blob = nullptr;
    bool isNull = false;
    // Reads the slot through GetField and ignores its null flag, so a null field can still return
    // a blob pointer.
    GetField(fieldNo, record, isNull, &blob);
    return blob;
}

TBlob* TData::GetFieldBlob(int fieldNo, void* record) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    if (!IsBlobDataType(desc->TypeCode)) throw Exception("Field is not BLOB");
    // The slot holds the blob pointer itself; a field whose blobs were never created has a null
    // slot here.
    auto* blob = LoadAt<TBlob*>(FieldPtr(record, desc));
    if (!blob)
        MEMDATA_ASSERT(false,
                       ("Object for field " + desc->FieldName + "(" + IntToStr(fieldNo) + ") = nil").c_str());
    return blob;
}

void TData::SetFieldBlob(int fieldNo, void* record, TBlob* blob) {
    CheckFieldNo(fieldNo);
    TFieldDesc* desc = FieldDescOf(fieldNo);
    if (!IsBlobDataType(desc->TypeCode)) throw Exception("Field is not BLOB");
    // Only the pointer is stored: the previous blob is not released and the null flag is
    // unchanged, so the caller owns both.
    StoreAt<TBlob*>(FieldPtr(record, desc), blob);
}

int TData::ReadBlob(int fieldNo, void* record, bool raw, bool useRollback, void* dest, int count,
                    int position) {
    TBlob* blob = GetFieldBlob(fieldNo, record);
    ShowOldDataScope show(blob, useRollback);
    // Raw reads and non-wide blobs copy bytes directly, with position and count in bytes.
    if (raw || !blob->IsUnicode()) return static_cast<int>(blob->Read(position, count, dest));
    int64_t start = blob->TranslatePosition(position);
    // A count of 0 means everything from the start position to the end of the blob.
    int64_t bytes = count == 0 ? blob->GetSize() - start : blob->TranslatePosition(count);
    if (bytes <= 0) return 0;
    // The wide buffer is sized in whole characters: an odd byte count drops its last byte.
    WideString wide(static_cast<size_t>(bytes / 2), L'\0');
    int64_t got = blob->Read(start, static_cast<int64_t>(wide.size()) * 2, wide.data());
    // The blob may return fewer bytes than asked for, so the string is shrunk to what was read
    // before it is converted.
    wide.resize(static_cast<size_t>(got / 2));
    AnsiString text = WideToAnsi(wide);
    size_t n = text.size();
    // A double-byte text can be longer than the characters asked for: never write past count.
    if (count > 0 && n > static_cast<size_t>(count)) n = AnsiCutLength(text, static_cast<size_t>(count));
    std::memcpy(dest, text.data(), n);
    return static_cast<int>(n);
}

void TData::WriteBlob(int fieldNo, void* record, bool raw, const void* source, int count, int position) {
    TBlob* blob = GetFieldBlob(fieldNo, record);
    // Rollback is turned on before the change, as for blobs created in CreateComplexField.
    blob->EnableRollback();
    if (raw || !blob->IsUnicode()) {
        blob->Write(position, count, source);
    } else {
        WideString wide =
            AnsiToWide(std::string_view(static_cast<const char*>(source), static_cast<size_t>(count)));
        blob->Write(blob->TranslatePosition(position), static_cast<int64_t>(wide.size()) * 2, wide.data());
    }
    StoreNullFlag(record, fieldNo, false);
}

void TData::TruncateBlob(int fieldNo, void* record, bool raw, int size) {
    TBlob* blob = GetFieldBlob(fieldNo, record);
    blob->EnableRollback();
    int64_t bytes = size;
    if (blob->IsUnicode() && !raw) bytes = blob->TranslatePosition(size);
    blob->Truncate(bytes);
    // Truncating to zero also marks the field null.
    if (size == 0) SetNull(fieldNo, record, true);
}

int TData::GetBlobSize(int fieldNo, void* record, bool raw, bool useRollback) {
    // A null field reports 0 without touching its blob slot.
    if (GetNull(fieldNo, record)) return 0;
    TBlob* blob = GetFieldBlob(fieldNo, record);
    ShowOldDataScope show(blob, useRollback);
    return static_cast<int>(raw || !blob->IsUnicode() ? blob->GetSize() : blob->GetAnsiLength());
}

// The null flag is cleared first, so even setting the size to 0 leaves the field non-null.
void TData::SetBlobSize(int fieldNo, void* record, bool raw, bool /*useRollback*/, int size) {
    TBlob* blob = GetFieldBlob(fieldNo, record);
    StoreNullFlag(record, fieldNo, false);
    if (raw || !blob->IsUnicode()) {
        blob->SetSize(size);
        return;
    }
    int64_t length = blob->GetAnsiLength();
    // Growth adds two bytes per extra ANSI character: ANSI length 5 and byte size 10 with size 8
    // gives 10 + 3*2 = 16 bytes.
    if (size > length)
        blob->SetSize(blob->GetSize() + (size - length) * 2);
    else
        blob->SetSize(blob->TranslatePosition(size));
}

// ---- comparable values ----

void* TData::GetComparableValue(void* record, TFieldDesc* desc, bool& borrowed, bool& isNull,
                                TDataTypeCode& valueType) {
    // borrowed stays true while the result points into the record or the object; once a temporary
    // is allocated it becomes false, and the caller must release the value with
    // FreeComparableValue.
    borrowed = true;
    valueType = desc->TypeCode;
    isNull = desc->HasParent() ? GetAttributeNull(desc, record) : GetNull(desc->Position, record);
    if (isNull) return nullptr;
    void* src;
    if (desc->HasParent()) {
        bool attrNull = false, mustFree = false;
        src = GetAttributeValue(desc, record, attrNull, mustFree);
        // Attribute values follow the object's own ownership flag.
        if (mustFree) borrowed = false;
        return src;
    }
    src = FieldPtr(record, desc);
    auto temp = [&](size_t size) {
        void* p = std::malloc(size);
        if (!p) throw EOutOfMemory("Out of memory");
        borrowed = false;
        return p;
    };
    switch (desc->TypeCode) {
    case tcDate:
    case tcTime:
    case tcDateTime: {
        void* p = temp(8);
        // Date and time fields are converted to their external form in an 8-byte temporary.
        DateTimeToExternal(src, desc, dkDateTime, p);
        return p;
    }
    case tcExtString:
        // External strings are compared as plain strings by pointing straight at the heap text,
        // which stays borrowed.
        valueType = tcString;
        return LoadAt<void*>(src);
    case tcExtWideString:
        valueType = tcWideString;
        return LoadAt<void*>(src);
    case tcExtVarBytes:
        return LoadAt<void*>(src);
    case tcBytes: {
        // Fixed bytes are copied behind a 16-bit length, the same layout as variable bytes, so
        // both kinds can be compared alike.
        auto* p = static_cast<uint8_t*>(temp(2u + desc->DeclaredLength));
        StoreAt<uint16_t>(p, desc->DeclaredLength);
        std::memcpy(p + 2, src, desc->DeclaredLength);
        return p;
    }
    case tcBCD: {
        void* p = temp(8);
        // The scaled integer is turned into a double: 12345 becomes 1.2345.
        StoreAt<double>(p, static_cast<double>(LoadAt<int64_t>(src)) / 10000.0);
        return p;
    }
    case tcBlob:
    case tcMemo:
    case tcWideMemo: {
        // Blobs are read as ANSI text into a buffer one byte longer than their size and terminated
        // there; an empty or null blob yields "".
        int size = GetBlobSize(desc->Position, record, false, false);
        auto* p = static_cast<char*>(temp(static_cast<size_t>(size) + 1));
        int got = size > 0 ? ReadBlob(desc->Position, record, false, false, p, size, 0) : 0;
        p[got] = 0;
        valueType = tcString;
        return p;
    }
    default:
        return src;
    }
}

void TData::FreeComparableValue(void* value) {
    std::free(value);
}

// ---- object attributes ----

AnsiString TData::GetAttributePath(TFieldDesc* desc, TFieldDesc*& topDesc) const {
    // Walks up from the attribute to the top field, which holds the object and is left out of the
    // path.
    std::vector<TFieldDesc*> chain; // innermost first
    TFieldDesc* d = desc;
    while (d->ParentDesc) {
        chain.push_back(d);
        d = d->ParentDesc;
    }
    topDesc = d;
    AnsiString path;
    for (size_t i = chain.size(); i-- > 0;) {
        TFieldDesc* item = chain[i];
        // A name directly inside an array element is appended without a dot. Example: top O, child
        // ADDR, grandchild CITY gives chain [CITY, ADDR] and path "ADDR.CITY"; if ADDR were
        // tcArray the path would be "ADDRCITY".
        bool afterArray = i + 1 < chain.size() && chain[i + 1]->TypeCode == tcArray;
        if (!path.empty() && !afterArray) path += ".";
        path += item->FieldName;
    }
    return path;
}

void* TData::GetAttributeValue(TFieldDesc* desc, void* record, bool& isNull, bool& mustFree) {
    TFieldDesc* top = nullptr;
    AnsiString path = GetAttributePath(desc, top);
    mustFree = false;
    auto* object = LoadAt<TDBObject*>(FieldPtr(record, top));
    // No object in the top slot means the attribute is null, and nothing needs to be freed.
    if (!object) {
        isNull = true;
        return nullptr;
    }
    return object->GetAttributeValue(path, isNull, mustFree);
}

bool TData::GetAttributeNull(TFieldDesc* desc, void* record) {
    TFieldDesc* top = nullptr;
    AnsiString path = GetAttributePath(desc, top);
    auto* object = LoadAt<TDBObject*>(FieldPtr(record, top));
    // A missing object counts as a null attribute.
    return !object || object->GetAttributeNull(path);
}

void TData::PutAttributeValue(TFieldDesc* desc, void* record, const void* value) {
    TFieldDesc* top = nullptr;
    AnsiString path = GetAttributePath(desc, top);
    // With no object in the top slot the value is not stored anywhere, and no error is raised.
    if (auto* object = LoadAt<TDBObject*>(FieldPtr(record, top))) object->SetAttributeValue(path, value);
}
