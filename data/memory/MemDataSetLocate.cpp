// TMemDataSet: filters, find, locate and lookup over the record set. The record set evaluates
// the filter and compares stored values; the dataset installs the filter, converts key values
// into the record set's value form and searches, by halving when the key follows the sort order.
#include <cstring>
#include <vector>

#include "data/memory/MemDataSet.h"
#include "platform/core/Bcd.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Strings.h"
#include "platform/db/Fields.h"

namespace {
template <class T> void PutValue(std::vector<uint8_t>& buffer, T value, size_t size = sizeof(T)) {
    buffer.assign(size < sizeof(T) ? sizeof(T) : size, 0);
    std::memcpy(buffer.data(), &value, sizeof(T));
}

// Copies the characters plus the terminating zero, so "ab" gives three bytes; the buffer is
// therefore never empty, which keeps a text key apart from a null key.
void PutAnsiText(std::vector<uint8_t>& buffer, const AnsiString& text) {
    buffer.assign(text.c_str(), text.c_str() + text.size() + 1);
}

// The size is the character count plus one terminator, in wchar_t units. The buffer is zeroed
// first and only the characters are copied, so the last wchar_t stays zero.
void PutWideText(std::vector<uint8_t>& buffer, const WideString& text) {
    const size_t n = (text.size() + 1) * sizeof(wchar_t);
    buffer.assign(n, 0);
    std::memcpy(buffer.data(), text.c_str(), n - sizeof(wchar_t));
}

// The layout is a two-byte length prefix followed by the bytes. Counts above 0xFFFF are cut to
// 0xFFFF so the length fits the prefix; for example, three bytes give a five-byte buffer that
// begins with the length 3.
void PutBytes(std::vector<uint8_t>& buffer, const uint8_t* data, size_t count) {
    if (count > 0xFFFF) count = 0xFFFF;
    buffer.assign(count + 2, 0);
    const auto length = static_cast<uint16_t>(count);
    std::memcpy(buffer.data(), &length, 2);
    if (count) std::memcpy(buffer.data() + 2, data, count);
}

// Raised for any field type that has no key form. LocateRecordCore catches it and reports that no
// record matches.
[[noreturn]] void CannotConvertKey() {
    throw Exception("Cannot convert type");
}

bool IsIntegerCode(TDataTypeCode code) {
    return code == tcInt8 || code == tcInt16 || code == tcInt32 || code == tcUInt16 || code == tcUInt32;
}

// One search key holds the field, the caller's value, and the bytes and type produced by
// VariantToFieldBuffer. Keys that follow a sort column also carry that column's compare flags and
// direction.
struct LocateKey {
    TFieldDesc* desc = nullptr;
    Variant value;
    std::vector<uint8_t> buffer; // empty: the key is null
    TDataTypeCode type = tcUnknown;
    // Set to cfBinary when the matching sort column is binary, otherwise 0. These flags are added
    // only in the halving compare, never in the linear match.
    int sortFlags = 0;
    bool descending = false;
};
} // namespace

// ---- value buffers ----

void TMemDataSet::VariantToFieldBuffer(const Variant& value, std::vector<uint8_t>& buffer, bool convertText,
                                       TFieldDesc* desc, TDataTypeCode& valueType) {
    // An empty or null variant leaves the buffer empty, which callers read as a null key.
    // valueType is set before this return, so it still reports the field's type code.
    buffer.clear();
    const TDataTypeCode code = desc->TypeCode;
    // valueType defaults to the field's own code. Only the text branches overwrite it, with
    // tcString or tcWideString.
    valueType = code;
    if (value.IsEmptyOrNull()) return;
    if (value.IsString()) {
        // With convertText set, text is parsed into the field's native type and the function
        // recurses with convertText off. The result is then stored in the same binary form a typed
        // value would have. LocateRecordCore asks for this only for keys that follow a sort
        // column.
        if (convertText) {
            const AnsiString text = value.AsAnsiString();
            if (IsIntegerCode(code)) {
                VariantToFieldBuffer(Variant(StrToInt(text.c_str())), buffer, false, desc, valueType);
            } else if (code == tcInt64 || code == tcUInt32) {
                VariantToFieldBuffer(Variant(StrToInt64(text.c_str())), buffer, false, desc, valueType);
            } else if (code == tcFloat || code == tcCurrency || code == tcBCD || code == tcFMTBCD) {
                double d = 0;
                // Parsing uses FormatSettings(). A text that is not a number raises EConvertError
                // instead of producing a value.
                if (!TryStrToFloat(text, d, FormatSettings()))
                    throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
                VariantToFieldBuffer(Variant(d), buffer, false, desc, valueType);
            } else if (code == tcDate) {
                VariantToFieldBuffer(Variant::FromDateTime(StrToDate(text)), buffer, false, desc, valueType);
            } else if (code == tcTime) {
                VariantToFieldBuffer(Variant::FromDateTime(StrToTime(text)), buffer, false, desc, valueType);
            } else if (code == tcDateTime) {
                VariantToFieldBuffer(Variant::FromDateTime(StrToDateTime(text)), buffer, false, desc,
                                     valueType);
            } else if (code == tcBoolean) {
                VariantToFieldBuffer(Variant(value.AsBoolean()), buffer, false, desc, valueType);
            } else if (code == tcBytes || code == tcVarBytes || code == tcExtVarBytes) {
                // Byte fields take the text's raw bytes behind the two-byte length prefix, with no
                // parsing.
                PutBytes(buffer, reinterpret_cast<const uint8_t*>(text.c_str()),
                         static_cast<size_t>(text.size()));
            } else if (code == tcWideString || code == tcExtWideString || code == tcWideMemo) {
                PutWideText(buffer, value.AsWideString());
                valueType = tcWideString;
            } else if (code > tcWideMemo || code == tcUnknown || (code >= tcObject && code <= tcTable)) {
                CannotConvertKey();
            } else {
                // Any remaining type falls back to a terminated narrow string, which is then
                // compared as tcString.
                PutAnsiText(buffer, text);
                valueType = tcString;
            }
            return;
        }
        // Without conversion, a text key stays text for every field type except boolean, byte and
        // wide-string fields. The record set then compares these keys as strings.
        if (code == tcBoolean) {
            PutValue<uint16_t>(buffer, value.AsBoolean() ? 1 : 0);
        } else if (code == tcBytes || code == tcVarBytes || code == tcExtVarBytes) {
            const AnsiString text = value.AsAnsiString();
            PutBytes(buffer, reinterpret_cast<const uint8_t*>(text.c_str()),
                     static_cast<size_t>(text.size()));
        } else if (code == tcWideString || code == tcExtWideString) {
            PutWideText(buffer, value.AsWideString());
            valueType = tcWideString;
        } else {
            PutAnsiText(buffer, value.AsAnsiString());
            valueType = tcString;
        }
        return;
    }
    // Non-text values are stored at the field's native width. Small integers widen to int32, while
    // float, currency and BCD values become double. Dates and times are stored as double date-time
    // values.
    switch (code) {
    case tcString:
    case tcExtString:
        PutAnsiText(buffer, value.AsAnsiString());
        valueType = tcString;
        break;
    case tcInt8:
    case tcInt16:
    case tcInt32:
    case tcUInt16:
        PutValue<int32_t>(buffer, value.AsInteger());
        break;
    case tcUInt32:
        // Beyond the signed range: the stored form is unsigned.
        PutValue<uint32_t>(buffer, static_cast<uint32_t>(value.AsInt64()));
        break;
    case tcFloat:
    case tcCurrency:
    case tcBCD:
        PutValue<double>(buffer, value.AsDouble());
        break;
    case tcDate:
    case tcTime:
    case tcDateTime:
        PutValue<double>(buffer, value.AsDateTime());
        break;
    case tcBoolean:
        PutValue<uint16_t>(buffer, value.AsBoolean() ? 1 : 0);
        break;
    case tcInt64:
        PutValue<int64_t>(buffer, value.AsInt64());
        break;
    case tcBytes:
    case tcVarBytes:
    case tcExtVarBytes: {
        // Byte fields accept only byte arrays here; any other variant raises the conversion error.
        if (!value.IsByteArray()) CannotConvertKey();
        const TBytes& bytes = value.Bytes();
        PutBytes(buffer, bytes.data(), bytes.size());
        break;
    }
    case tcWideString:
    case tcExtWideString:
        PutWideText(buffer, value.AsWideString());
        valueType = tcWideString;
        break;
    case tcFMTBCD: {
        // FMTBCD keys keep the full BCD record bytes rather than being reduced to a double.
        const TBcdRecord record = BcdToRecord(value.AsBcd());
        buffer.assign(sizeof record, 0);
        std::memcpy(buffer.data(), &record, sizeof record);
        break;
    }
    default:
        CannotConvertKey();
    }
}

// ---- filters ----

void TMemDataSet::InstallFilter() {
    // Starting with RemoveFilter clears any earlier hook and text, so a second install leaves no
    // stale hook. With no record set, nothing is installed.
    RemoveFilter();
    if (!FIRecordSet) return;
    // The hook is attached only while an OnFilterRecord handler exists. The record set calls it
    // with each record it tests.
    if (OnFilterRecord())
        FIRecordSet->FilterRecordHook = [this](void* record) { return FilterRecordHook(record); };
    // A filter text made only of whitespace is not passed on, so no text filter is active.
    if (!Trim(Filter().c_str()).empty()) FIRecordSet->SetFilterText(Filter());
    // The option flags are copied on every install, because SetFilterData may have changed them
    // while filtering was off.
    FIRecordSet->FilterCaseInsensitive = (FilterOptions() & foCaseInsensitive) != 0;
    FIRecordSet->FilterNoPartialCompare = (FilterOptions() & foNoPartialCompare) != 0;
}

void TMemDataSet::RemoveFilter() {
    if (!FIRecordSet) return;
    // Detaches both the event hook and the text filter. The case and partial-compare flags are
    // left as they are.
    FIRecordSet->FilterRecordHook = nullptr;
    FIRecordSet->SetFilterText("");
}

bool TMemDataSet::FilterRecordHook(void* record) {
    // During the event the dataset is in dsFilter state, and filterBuffer_ points at the record
    // under test so field reads in the handler see that record. Both are restored afterwards,
    // including when the handler throws.
    TDataSetState saved = SetTempState(dsFilter);
    void* savedBuffer = filterBuffer_;
    filterBuffer_ = static_cast<TRecordBuffer>(record);
    // accept starts true, so a record passes if the handler leaves the flag untouched.
    bool accept = true;
    try {
        if (OnFilterRecord()) OnFilterRecord()(this, accept);
    } catch (...) {
        // The application hears of it; the scan goes on with what the event decided.
        InternalHandleException();
    }
    filterBuffer_ = static_cast<TRecordBuffer>(savedBuffer);
    RestoreState(saved);
    return accept;
}

void TMemDataSet::RefilterAndShow() {
    // The order matters: the record set is refiltered before Resync rebuilds the buffers. The
    // cursor then moves to the first visible record.
    FIRecordSet->Refilter();
    Resync(0);
    First();
}

void TMemDataSet::SetFiltered(bool value) {
    // Pending edits are checked and the cursor position synced before the filter changes under
    // them.
    if (Active()) {
        CheckBrowseMode();
        UpdateCursorPos();
    }
    // Setting the current value again does nothing, not even a refilter.
    if (value == Filtered()) return;
    if (value)
        InstallFilter();
    else
        RemoveFilter();
    // The base flag is updated after the record set's filter has changed, and the visible rows are
    // rebuilt only while the dataset is active.
    TDataSet::SetFiltered(value);
    if (Active()) RefilterAndShow();
}

void TMemDataSet::SetFilterData(const AnsiString& text, TFilterOptions options) {
    if (Active()) {
        CheckBrowseMode();
        UpdateCursorPos();
    }
    // Returns early when neither the text nor the options change.
    if (text == Filter() && options == FilterOptions()) return;
    if (FIRecordSet) {
        FIRecordSet->FilterCaseInsensitive = (options & foCaseInsensitive) != 0;
        FIRecordSet->FilterNoPartialCompare = (options & foNoPartialCompare) != 0;
        // The text reaches the record set only while Filtered is on. Otherwise it is stored on the
        // base class alone, and InstallFilter applies it later when filtering is switched on.
        if (Filtered() && !Trim(text.c_str()).empty())
            FIRecordSet->SetFilterText(text);
        else
            FIRecordSet->SetFilterText("");
    }
    // Both values are stored through the base class, not through this class's setters, which would
    // call back into SetFilterData.
    TDataSet::SetFilterText(text);
    TDataSet::SetFilterOptions(options);
    if (Active() && Filtered()) RefilterAndShow();
}

// Routes through SetFilterData with the current options, so a text change keeps them.
void TMemDataSet::SetFilterText(const AnsiString& value) {
    SetFilterData(value, FilterOptions());
}

// Routes through SetFilterData with the current text, so an option change keeps it.
void TMemDataSet::SetFilterOptions(TFilterOptions value) {
    SetFilterData(Filter(), value);
}

void TMemDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) {
    if (Active()) {
        CheckBrowseMode();
        UpdateCursorPos();
    }
    // The event is stored first. The hook is attached only when filtering is on and the handler is
    // non-empty, and clearing the handler removes the hook.
    TDataSet::SetOnFilterRecord(value);
    if (FIRecordSet) {
        if (Filtered() && value)
            FIRecordSet->FilterRecordHook = [this](void* record) { return FilterRecordHook(record); };
        else
            FIRecordSet->FilterRecordHook = nullptr;
    }
    // The rows are refiltered whenever the dataset is active, even while filtering is off.
    if (Active()) RefilterAndShow();
}

bool TMemDataSet::FindRecord(bool restart, bool goForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    UpdateCursorPos();
    CursorPosChanged();
    auto* memData = dynamic_cast<TMemData*>(FIRecordSet);
    // When filtering is off, the filter is installed just for this search and removed afterwards,
    // also when the search throws. The TMemData filter cache is cleared on both sides, so results
    // from the temporary filter do not stay behind.
    const bool temporary = !Filtered();
    auto removeTemporary = [&] {
        if (!temporary) return;
        RemoveFilter();
        if (memData) memData->ClearFilterCache();
    };
    if (temporary) {
        InstallFilter();
        if (memData) memData->ClearFilterCache();
    }
    // The search reads into the temporary buffer after freeing its objects, so the visible buffers
    // stay unchanged until Resync.
    TRecordBuffer record = TempBuffer();
    FreeBufferObjects(record, true);
    try {
        if (goForward) {
            if (restart) FIRecordSet->SetToBegin();
            FIRecordSet->GetNextRecord(record);
        } else {
            if (restart) FIRecordSet->SetToEnd();
            FIRecordSet->GetPriorRecord(record);
        }
    } catch (...) {
        removeTemporary();
        throw;
    }
    removeTemporary();
    // Ending on BOF or EOF means no record passed the filter. Only a real record is centred by
    // Resync and marked found.
    if (!FIRecordSet->IsBOF() && !FIRecordSet->IsEOF()) {
        Resync(rmExact | rmCenter);
        SetFound(true);
    }
    // AfterScroll fires only on success, although BeforeScroll has always fired.
    if (Found()) DoAfterScroll();
    return Found();
}

// ---- locating ----

bool TMemDataSet::LocateRecordCore(const std::vector<TFieldDesc*>& keyDescs, const TVariantArray& keyValues,
                                   bool savePosition, unsigned options) {
    auto* memData = dynamic_cast<TMemData*>(FIRecordSet);
    // Only TMemData record sets can be searched. An empty key list or another kind of record set
    // returns false before the cursor is touched.
    if (keyDescs.empty() || !memData) return false;
    CheckBrowseMode();
    CursorPosChanged();
    UpdateCursorPos();
    TRecordBuffer record = TempBuffer();
    FreeBufferObjects(record, true);

    int flags = 0;
    if (options & locCaseInsensitive) flags |= cfCaseInsensitive;
    if (options & locPartialKey) flags |= cfPartialKey;
    if (options & locPartialCompare) flags |= cfSubstring;

    // Missing values beyond the end of keyValues become null keys, which match only null fields.
    std::vector<LocateKey> keys(keyDescs.size());
    bool calc = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].desc = keyDescs[i];
        keys[i].value = i < keyValues.size() ? keyValues[i] : Variant::Null();
        // If any key field is calculated, calculated fields are computed for each record read.
        calc = calc || keyDescs[i]->FieldKind == fkCalculated;
    }

    // Key fields that follow the leading sort columns go first: those are searched by halving.
    size_t sorted = 0;
    // Halving is used only for an exact whole-key search. Partial-key, nearest and substring
    // searches always scan linearly.
    if (!(options & (locPartialKey | locNearest | locPartialCompare))) {
        const bool caseInsensitive = (options & locCaseInsensitive) != 0;
        // Walks the sort columns in order and stops at the first column whose case sensitivity
        // differs from the search, or that no key names. Each matching key is swapped into the
        // next front slot. For example, sort columns A, B, C with keys C, A put A first and then
        // stop at B, so sorted is 1 and C is checked only in the linear pass.
        for (int c = 0; c < memData->SortColumns().Count() && sorted < keys.size(); ++c) {
            TSortColumn* column = memData->SortColumns().GetItem(c);
            if ((column->ColumnSortType == stCaseInsensitive) != caseInsensitive) break;
            size_t j = sorted;
            while (j < keys.size() && keys[j].desc != column->ColumnDesc)
                ++j;
            if (j == keys.size()) break;
            std::swap(keys[sorted], keys[j]);
            keys[sorted].sortFlags = column->ColumnSortType == stBinary ? cfBinary : 0;
            keys[sorted].descending = column->IsDescending != 0;
            ++sorted;
        }
    }
    // A key value of no meaning for its field matches no record.
    for (size_t i = 0; i < keys.size(); ++i) {
        try {
            // Only keys in sort order (i < sorted) get their text converted to the field's native
            // type.
            VariantToFieldBuffer(keys[i].value, keys[i].buffer, i < sorted, keys[i].desc, keys[i].type);
        } catch (const Exception&) {
            return false;
        }
    }

    auto readCurrent = [&] {
        FIRecordSet->GetRecord(record);
        if (calc) GetCalcFields(record);
    };
    auto isNull = [&](const LocateKey& key) { return FIRecordSet->GetNull(key.desc->Position, record); };
    // Sign of key − field for one key in sort order.
    auto compareSorted = [&](const LocateKey& key) {
        const bool fieldNull = isNull(key);
        int r;
        // A null key sorts before any value and a null field after any key value. A null key
        // against a value gives -1, a value against a null field gives 1, and two nulls give 0;
        // descending columns then flip the sign.
        if (key.buffer.empty())
            r = fieldNull ? 0 : -1;
        else if (fieldNull)
            r = 1;
        else
            r = memData->CompareFieldValues(key.buffer.data(), key.type, flags | key.sortFlags, record,
                                            key.desc);
        return key.descending ? -r : r;
    };
    // Moves the record set to recNo and compares the sorted keys in order, returning the first
    // non-zero result. The sorted keys therefore act as one composite key.
    auto compareAt = [&](int recNo) {
        FIRecordSet->SetRecNo(recNo);
        readCurrent();
        for (size_t i = 0; i < sorted; ++i)
            if (int r = compareSorted(keys[i])) return r;
        return 0;
    };
    const bool nearest = (options & locNearest) != 0;
    // Checks every key, sorted or not, without the sort flags, and a null matches only a null.
    // With nearest, a key below the field value still passes, so the scan stops at the first
    // record that is not below every key.
    auto matches = [&] {
        for (const LocateKey& key : keys) {
            const bool fieldNull = isNull(key);
            if (key.buffer.empty() || fieldNull) {
                if (key.buffer.empty() != fieldNull) return false;
                continue;
            }
            int r = memData->CompareFieldValues(key.buffer.data(), key.type, flags, record, key.desc);
            if (r > 0 || (r < 0 && !nearest)) return false;
        }
        return true;
    };

    TRowBookmark saved{};
    // The starting position is saved so it can be restored on failure or when savePosition is set.
    FIRecordSet->FillBookmark(&saved);
    const bool backward = (options & locBackward) != 0;
    const bool next = (options & locNext) != 0;
    int low = 1;
    int high = FIRecordSet->GetRecordCount();
    bool found = false;
    bool linear = true;
    // With locNext, halving first steps one record forward and gives up at EOF, going back to the
    // saved position. low becomes the record number reached. With locBackward, high becomes the
    // prior record's number.
    if (next) {
        if (sorted > 0) {
            FIRecordSet->GetNextRecord(record);
            if (FIRecordSet->IsEOF()) {
                if (!FIRecordSet->IsBOF()) FIRecordSet->GotoBookmark(&saved);
                return false;
            }
        }
        low = FIRecordSet->GetRecNo();
    } else if (backward) {
        if (sorted > 0) FIRecordSet->GetPriorRecord(record);
        high = FIRecordSet->GetRecNo();
    }

    // Halving runs only for a non-empty range from low to high. The two ends are tested first: a
    // key below the low record or above the high record gives no hit. Inside the loop the key
    // stays above the record at lo and below the record at hi. For example, with low 1, high 8 and
    // the key between records 5 and 6, the loop probes 4, then 6, then 5 and ends with lo 5 and hi
    // 6, without a hit.
    if (sorted > 0 && low >= 1 && low <= high) {
        // The record-number cache is built before the many SetRecNo jumps the search makes.
        memData->BuildRecNoCache();
        int hit = 0;
        int c = compareAt(low);
        if (c == 0) {
            hit = low;
        } else if (c > 0) {
            c = compareAt(high);
            if (c == 0) {
                hit = high;
            } else if (c < 0) {
                int lo = low, hi = high;
                while (hi - lo > 1) {
                    const int middle = (lo + hi) / 2;
                    c = compareAt(middle);
                    if (c == 0) {
                        hit = middle;
                        break;
                    }
                    if (c > 0)
                        lo = middle;
                    else
                        hi = middle;
                }
            }
        }
        // Once halving has run there is no linear pass, unless a hit leaves unsorted keys to
        // check. A miss ends the search with found false.
        linear = false;
        if (hit) {
            // To the first (last) of the run of equal records.
            if (!backward)
                while (hit > low && compareAt(hit - 1) == 0)
                    --hit;
            else
                while (hit < high && compareAt(hit + 1) == 0)
                    ++hit;
            // When every key was sorted, the hit is the answer and needs no further check.
            if (sorted == keys.size()) {
                // The temporary buffer holds the found record, for Lookup.
                FIRecordSet->SetRecNo(hit);
                readCurrent();
                found = true;
            } else {
                // The linear pass starts at the first record of the run.
                linear = true;
                // The record set is placed one record before the run, or at the beginning, so the
                // linear pass's first GetNextRecord lands on the run's first record. A backward
                // search mirrors this one record after the run.
                if (!backward) {
                    if (hit > 1)
                        FIRecordSet->SetRecNo(hit - 1);
                    else
                        FIRecordSet->SetToBegin();
                } else {
                    if (hit < FIRecordSet->GetRecordCount())
                        FIRecordSet->SetRecNo(hit + 1);
                    else
                        FIRecordSet->SetToEnd();
                }
            }
        }
    } else if (sorted == 0 && !next && !backward) {
        // With no sorted keys and no next or backward option, the scan covers the whole set from
        // the beginning.
        FIRecordSet->SetToBegin();
    } else if (sorted > 0) {
        linear = false; // an empty range
    }

    if (linear) {
        for (;;) {
            if (backward)
                FIRecordSet->GetPriorRecord(record);
            else
                FIRecordSet->GetNextRecord(record);
            // Reaching either end counts as found only with locNearest, which leaves the record
            // set at that end.
            if (FIRecordSet->IsEOF() || FIRecordSet->IsBOF()) {
                found = nearest;
                break;
            }
            if (calc) GetCalcFields(record);
            if (matches()) {
                found = true;
                break;
            }
        }
    }
    // The position is restored when the caller asked for it or the search failed, and the restore
    // is skipped for an empty set. On success without savePosition, the record set stays on the
    // found record for the caller's Resync.
    if ((savePosition || !found) && FIRecordSet->GetRecordCount() > 0) FIRecordSet->GotoBookmark(&saved);
    return found;
}

bool TMemDataSet::LocateRecordByNames(const AnsiString& keyFields, const TVariantArray& keyValues,
                                      bool savePosition, unsigned options) {
    CheckActive();
    std::vector<TFieldDesc*> descs;
    size_t pos = 0;
    for (;;) {
        // Names are taken from keyFields until ExtractFieldName returns an empty name. Each name
        // is resolved through FieldDescByName.
        AnsiString name = ExtractFieldName(keyFields, pos);
        if (name.empty()) break;
        descs.push_back(FIRecordSet->FieldDescByName(name));
    }
    return LocateRecordCore(descs, keyValues, savePosition, options);
}

bool TMemDataSet::FindRecordByFields(TField* const* fields, int highIndex, bool savePosition,
                                     unsigned options, const TVariantArray& keyValues) {
    CheckActive();
    std::vector<TFieldDesc*> descs;
    // Null entries in fields are skipped without shifting keyValues, so the values pair in order
    // with the non-null fields.
    for (int i = 0; i <= highIndex; ++i)
        if (fields[i]) descs.push_back(GetFieldDesc(fields[i]));
    return LocateRecordCore(descs, keyValues, savePosition, options);
}

bool TMemDataSet::Locate(const AnsiString& keyFields, const TVariantArray& keyValues,
                         TLocateOptions options) {
    DoBeforeScroll();
    // Only the case-insensitive and partial-key options are passed on. The cursor moves and
    // AfterScroll fires only when a record is found.
    unsigned own = 0;
    if (options & loCaseInsensitive) own |= locCaseInsensitive;
    if (options & loPartialKey) own |= locPartialKey;
    const bool found = LocateRecordByNames(keyFields, keyValues, false, own);
    if (found) {
        Resync(rmExact | rmCenter);
        DoAfterScroll();
    }
    return found;
}

bool TMemDataSet::LocateByFields(TField* const* fields, int highIndex, unsigned options,
                                 const TVariantArray& keyValues) {
    DoBeforeScroll();
    // The options are masked to case-insensitive and partial-key, so nearest, next, backward and
    // substring searches are not available through this entry.
    const bool found = FindRecordByFields(fields, highIndex, false,
                                          options & (locCaseInsensitive | locPartialKey), keyValues);
    if (found) {
        Resync(rmExact | rmCenter);
        DoAfterScroll();
    }
    return found;
}

bool TMemDataSet::LocateByFieldsScrolled(TField* const* fields, int highIndex, unsigned options,
                                         const TVariantArray& keyValues) {
    DoBeforeScroll();
    // All options pass through, including nearest, so a success can end on BOF or EOF. In that
    // case the buffers are resynced without centring.
    if (!FindRecordByFields(fields, highIndex, false, options, keyValues)) return false;
    if (FIRecordSet->IsBOF() || FIRecordSet->IsEOF())
        Resync(0);
    else
        Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

Variant TMemDataSet::Lookup(const AnsiString& keyFields, const TVariantArray& keyValues,
                            const AnsiString& resultFields) {
    Variant result = Variant::Null();
    // Under a filter, the record set is refiltered first, then the bookmark is restored or the
    // cursor goes to the first record.
    if (Active() && Filtered()) {
        TBookmark bookmark = GetBookmark();
        FIRecordSet->Refilter();
        Resync(0);
        if (!bookmark.empty() && BookmarkValid(bookmark.data()))
            GotoBookmark(bookmark);
        else
            First();
    }
    // The search runs with savePosition set, so the cursor does not move. The matched record is
    // left in the temporary buffer, where the calculated fields are computed in dsCalcFields state
    // before the result is read. The result is null when nothing matches.
    if (LocateRecordByNames(keyFields, keyValues, true, 0)) {
        TDataSetState saved = SetTempState(dsCalcFields);
        try {
            CalculateFields(TempBuffer());
            result = GetFieldValue(resultFields);
        } catch (...) {
            RestoreState(saved);
            throw;
        }
        RestoreState(saved);
    }
    return result;
}
