// ODBC command: preparation, parameter binding, execution, data at execution, output values and
// the type tables.
//
// psqlODBC prepares statements on the server by default and reads the rows of such a statement more
// slowly than those of one it prepares itself: a statement without parameters is prepared with that
// connection option (PsqlServerSidePrepareAttr) off, set back at once; statements with parameters
// keep the connection's choice, on which their parameter handling depends.
#include "data/access/providers/ODBCClasses.h"
#include "data/memory/Blob.h"
#include "data/memory/FieldDescs.h"

#include <utility>

namespace {
// Raised when a parameter's value object is not a TBlob, or when its value is an array. Neither
// can be bound or streamed.
[[noreturn]] void CannotConvert() {
    throw Exception("Cannot convert type");
}

// ODBC attribute setters take integer values in the pointer argument. BindParams also uses this to
// store a parameter's index as its data-at-execution token, and SendDataAtExec casts that token
// back to the index.
SQLPOINTER IntPointer(intptr_t value) {
    return reinterpret_cast<SQLPOINTER>(value);
}
} // namespace

// A destructor must not throw, so any failure in freeing the handle or removing it from the
// connection's list is dropped.
TODBCCommand::~TODBCCommand() {
    try {
        Unprepare();
    } catch (...) {
    }
}

const TSQLParserClass* TODBCCommand::GetParserClass() const {
    return ParserClassOf<TODBCParser>("TODBCParser");
}

// The static_cast requires value to be a TODBCConnection or null. Resetting the same connection
// returns early, so the cached typed pointer is not touched.
void TODBCCommand::SetConnection(TCRConnection* value) {
    if (value == connection_) return;
    TCRCommand::SetConnection(value);
    odbcConnection_ = static_cast<TODBCConnection*>(value);
}

TODBCCli* TODBCCommand::GetCli() {
    return odbcConnection_->Cli();
}

// On an error code, the connection's ProcessODBCError reads this statement handle's diagnostics
// and throws; it never returns. Other codes fall through.
void TODBCCommand::Check(SQLRETURN code) {
    if (IsODBCError(code)) odbcConnection_->ProcessODBCError(SQL_HANDLE_STMT, stmt_, Component, code);
}

// While a handle exists this returns at once, so a second Prepare keeps the first one. The handle
// is listed with the connection before anything else can fail, so Disconnect can release it. If
// the timeout or the prepare throws, FreeStatement takes it off the list and frees it, and
// cursorState_ keeps its old value.
void TODBCCommand::Prepare() {
    if (stmt_) return;
    if (!odbcConnection_) throw Exception("Connection is not defined");
    // A blank statement fails before anything reaches the driver.
    if (Trim(finalSQL_).empty()) throw Exception("No SQL statement provided");
    TODBCCli* cli = GetCli();
    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLRETURN r = cli->SQLAllocHandle(SQL_HANDLE_STMT, odbcConnection_->ConnectionHandle(), &handle);
    // No statement handle exists yet, so the error is read from the connection handle.
    if (IsODBCError(r)) odbcConnection_->Check(r);
    stmt_ = handle;
    // The list is shared with the connection and with any connection that borrowed its handle
    // through AssignConnect. That is how ReleaseStatements reaches this command.
    statements_ = odbcConnection_->Statements();
    statements_->push_back(this);
    // The recorded bindings describe the previous handle, and a new handle has none. Clearing them
    // forces BindParams to call SQLBindParameter for every parameter.
    bound_.clear();
    try {
        // A timeout of 0 leaves the driver's default in place.
        if (CommandTimeout != 0)
            Check(cli->SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, IntPointer(CommandTimeout), 0));
        InternalPrepare();
    } catch (...) {
        FreeStatement();
        throw;
    }
    cursorState_ = csPrepared;
}

void TODBCCommand::InternalPrepare() {
    if (Trim(finalSQL_).empty()) throw Exception("No SQL statement provided");
    // For a driver that does not take comments, RemoveComments rebuilds the text without them.
    AnsiString text = odbcConnection_->SupportsComments() ? finalSQL_ : RemoveComments(finalSQL_);
    TODBCCli* cli = GetCli();
    // psqlODBC reads the rows of a statement prepared on the server about half as fast as those
    // of one it prepares itself (100,000 rows: 1.9x the time). A statement without parameters
    // gains nothing from the server's preparation: the driver prepares it, with the same
    // results; statements with parameters keep the connection's choice, on which their
    // parameter handling depends. The option is the connection's: it is set back at once.
    const SQLHDBC hdbc = odbcConnection_->ConnectionHandle();
    const SQLINTEGER option = TODBCConnection::PsqlServerSidePrepareAttr;
    SQLULEN onServer = 0;
    // Short-circuit order matters: the option is read only for a statement without parameters on a
    // driver that prepares on the server. It is switched off only if it is on. byDriver is true
    // only when the switch to 0 succeeded, so the restore below happens only when the option was
    // really changed. Example: the read gives 1, it is set to 0, SQLPrepare runs, and 1 is written
    // back.
    const bool byDriver = params_.Count() == 0 && odbcConnection_->PreparesOnServer() &&
                          SQL_SUCCEEDED(cli->SQLGetConnectAttr(hdbc, option, &onServer, 0, nullptr)) &&
                          static_cast<SQLUINTEGER>(onServer) != 0 &&
                          SQL_SUCCEEDED(cli->SQLSetConnectAttr(hdbc, option, IntPointer(0), 0));
    const SQLRETURN r =
        cli->SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    // The option is restored before Check, because Check throws on a failed SQLPrepare and the
    // connection would otherwise be left with the option off.
    if (byDriver) cli->SQLSetConnectAttr(hdbc, option, IntPointer(static_cast<SQLUINTEGER>(onServer)), 0);
    Check(r);
}

void TODBCCommand::Unprepare() {
    FreeStatement();
    bound_.clear();
    cursorState_ = csInactive;
}

// stmt_ is cleared first, so a re-entrant call stops at the guard. The command leaves the shared
// list before the handle is freed, and it drops its share of the list.
void TODBCCommand::FreeStatement() {
    if (!stmt_) return;
    SQLHSTMT handle = std::exchange(stmt_, nullptr);
    if (statements_) std::erase(*statements_, this);
    statements_.reset();
    GetCli()->SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

// Called by the connection's ReleaseStatements after that method has emptied the list, so the
// command does not search the list here. The interface comes as an argument because the connection
// is the one releasing its handles.
void TODBCCommand::ReleaseStatement(TODBCCli* cli) {
    SQLHSTMT handle = std::exchange(stmt_, nullptr);
    statements_.reset();
    bound_.clear();
    cursorState_ = csInactive;
    if (handle) cli->SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

// Leaving csFetching closes the driver cursor, so the handle can be executed again.
void TODBCCommand::SetCursorState(uint8_t value) {
    if (value == cursorState_) return;
    if (cursorState_ == csFetching && stmt_) GetCli()->SQLCloseCursor(stmt_);
    cursorState_ = value;
}

// Any state above csPrepared, meaning a cursor is still open, returns without executing. A command
// that this call prepared is unprepared again afterwards. A command its owner prepared stays
// prepared, and its result cursor is closed unless a record set will read it. OnAfterExecute
// reports success or failure only outside record-set execution.
void TODBCCommand::Execute() {
    if (cursorState_ > csPrepared) return;
    bool needPrepare = !GetPrepared();
    executing_ = true;
    try {
        if (needPrepare) Prepare();
        try {
            InternalExecute();
        } catch (const EFailOver&) {
            // The lost session took the statement with it; one its owner prepared is prepared
            // again on the new session for the rerun.
            if (needPrepare)
                Unprepare();
            else if (!stmt_)
                Prepare();
            throw;
        } catch (...) {
            if (needPrepare) Unprepare();
            throw;
        }
        if (needPrepare) Unprepare();
        if (!ExecutingForRecordSet && !needPrepare) CloseResultSet();
    } catch (...) {
        // executing_ is cleared before the callback runs, so the callback sees the command idle.
        executing_ = false;
        if (!ExecutingForRecordSet && OnAfterExecute) OnAfterExecute(false);
        throw;
    }
    executing_ = false;
    if (!ExecutingForRecordSet && OnAfterExecute) OnAfterExecute(true);
}

// If SQLNumResultCols itself fails, the cursor is closed anyway, because the column count is
// unknown.
void TODBCCommand::CloseResultSet() {
    // A statement without a result set has no cursor to close: some drivers answer the close
    // with an error of their own and drop the prepared statement's plan with it.
    SQLSMALLINT columns = 0;
    TODBCCli* cli = GetCli();
    SQLRETURN r = cli->SQLNumResultCols(stmt_, &columns);
    if (IsODBCError(r) || columns > 0) cli->SQLCloseCursor(stmt_);
}

// SQL_NEED_DATA means at least one parameter was bound with an index token, and SendDataAtExec
// streams those values. SQL_NO_DATA sets zero rows and skips SQLRowCount. After SQL_NEED_DATA, r
// keeps that value, so the row count is still read. Output values are read only after execution
// has finished.
void TODBCCommand::InternalExecute() {
    BindParams();
    TODBCCli* cli = GetCli();
    SQLRETURN r = cli->SQLExecute(stmt_);
    if (r == SQL_NEED_DATA)
        SendDataAtExec();
    else if (r == SQL_NO_DATA)
        rowsAffected_ = 0;
    else
        Check(r);
    if (r != SQL_NO_DATA) {
        SQLLEN rows = 0;
        // ODBC reports -1 here when the count is not available, and that value is stored as it is.
        Check(cli->SQLRowCount(stmt_, &rows));
        rowsAffected_ = static_cast<int>(rows);
    }
    ReadOutParams();
}

// pdResult binds as output. pdUnknown and pdInput both bind as input.
SQLSMALLINT TODBCCommand::GetParamIOType(uint8_t paramType) {
    switch (paramType) {
    case pdInputOutput:
        return SQL_PARAM_INPUT_OUTPUT;
    case pdOutput:
    case pdResult:
        return SQL_PARAM_OUTPUT;
    default:
        return SQL_PARAM_INPUT;
    }
}

// Each parameter's buffer is allocated, and its value is written into it unless it is output only.
// WriteValue reports the precision, scale and data-at-execution flag used below. Column size and
// digits come from the data type, and then AdjustParamSize can change them. Bindings identical to
// the last ones are skipped.
void TODBCCommand::BindParams() {
    TODBCCli* cli = GetCli();
    const bool keepEmpty = odbcConnection_->KeepsEmptyStrings();
    // Parameters that were removed drop their recorded bindings, so the indexes stay aligned.
    if (static_cast<int>(bound_.size()) > params_.Count())
        bound_.resize(static_cast<size_t>(params_.Count()));
    for (int i = 0; i < params_.Count(); ++i) {
        auto* param = static_cast<TODBCParamDesc*>(params_[i]);
        param->AllocBuffer();
        const uint8_t type = param->GetParamType();
        int precision = 0, scale = 0;
        bool dataAtExec = false;
        if (type == pdUnknown || type == pdInput || type == pdInputOutput)
            param->WriteValue(type == pdInput, keepEmpty, precision, scale, dataAtExec);

        uint16_t dataType = param->GetDataType();
        SQLULEN columnSize = static_cast<SQLULEN>(param->GetSize());
        SQLSMALLINT digits = 0;
        switch (dataType) {
        case tcBlob:
        case tcMemo:
        case tcWideMemo:
            // 2147483647 is the largest SQLINTEGER. LongBinaryLength maps this size back to 0.
            columnSize = 2147483647;
            break;
        case tcBCD:
            // Plain BCD is always described as 18 digits with 4 after the point.
            columnSize = 18;
            digits = 4;
            break;
        case tcFMTBCD:
            columnSize = static_cast<SQLULEN>(precision);
            digits = static_cast<SQLSMALLINT>(scale);
            break;
        default:
            break;
        }
        AdjustParamSize(param, columnSize, digits);

        SQLLEN bufferLength = param->BufferSize();
        // With data at execution, the pointer carries the parameter's index instead of an address.
        // For example, the third parameter gets token 2, which the driver hands back from
        // SQLParamData.
        SQLPOINTER value = dataAtExec ? IntPointer(i) : param->Buffer();
        if (dataType == tcBlob || dataType == tcMemo || dataType == tcWideMemo) {
            TObject* object = param->ValueObject();
            auto* blob = dynamic_cast<TBlob*>(object);
            if (object && !blob) CannotConvert();
            // A memo becomes wide only when its blob says it is Unicode. With no value object it
            // becomes tcMemo.
            if (dataType != tcBlob) dataType = blob && blob->IsUnicode() ? tcWideMemo : tcMemo;
            if (!dataAtExec) {
                // An input blob is merged into a single piece and bound in place, with no copy.
                // Without a blob, the pointer is null and the length is 0.
                if (type == pdInput) {
                    if (blob) {
                        blob->MergePieces();
                        PPieceHeader piece = blob->GetFirstPiece();
                        bufferLength = piece ? piece->UsedBytes : 0;
                        value = piece ? PieceData(piece) : nullptr;
                    }
                } else {
                    // An output or in-out long value needs a blob to receive into. Its capacity is
                    // the parameter size, or 8000 when the size is 0, doubled for wide memo. For
                    // example, size 0 with tcWideMemo gives a 16000-byte piece, which is allocated
                    // or grown so the driver can write into it.
                    if (!blob) CannotConvert();
                    int size = param->GetSize() ? param->GetSize() : 8000;
                    if (dataType == tcWideMemo) size *= 2;
                    bufferLength = size;
                    blob->MergePieces();
                    PPieceHeader piece = blob->GetFirstPiece();
                    if (!piece) {
                        blob->AllocPiece(piece, size);
                        blob->AppendPiece(piece);
                    } else if (piece->Capacity < size) {
                        blob->ReallocPiece(piece, size);
                    }
                    value = PieceData(piece);
                }
            }
        }
        // The binding includes the buffer pointer and length, so a reallocated buffer or a grown
        // piece compares unequal and is bound again.
        BoundParam binding{GetParamIOType(type),
                           GetCType(dataType, param->GetSubDataType()),
                           GetSQLType(dataType, param->GetSubDataType()),
                           columnSize,
                           digits,
                           value,
                           bufferLength,
                           param->Indicator()};
        // A parameter bound the same way before keeps its binding: the driver reads the buffer and
        // the indicator again at each execution.
        if (i < static_cast<int>(bound_.size()) && bound_[static_cast<size_t>(i)] == binding) continue;
        Check(cli->SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), binding.io, binding.cType,
                                    binding.sqlType, binding.columnSize, binding.digits, binding.value,
                                    binding.bufferLength, binding.indicator));
        // bound_ never has fewer than i entries here, so a push_back always lands at index i.
        // bound_[i] therefore always describes parameter i + 1.
        if (i < static_cast<int>(bound_.size()))
            bound_[static_cast<size_t>(i)] = binding;
        else
            bound_.push_back(binding);
    }
}

// The driver asks for one parameter after another until it stops returning SQL_NEED_DATA. The
// final Check reports the outcome of the execution itself.
void TODBCCommand::SendDataAtExec() {
    TODBCCli* cli = GetCli();
    SQLPOINTER token = nullptr;
    SQLRETURN r = cli->SQLParamData(stmt_, &token);
    while (r == SQL_NEED_DATA) {
        // This turns the token back into the index that BindParams stored with IntPointer.
        auto index = static_cast<int>(reinterpret_cast<intptr_t>(token));
        PutParamData(static_cast<TODBCParamDesc*>(params_.Items(index)));
        r = cli->SQLParamData(stmt_, &token);
    }
    Check(r);
}

void TODBCCommand::PutParamData(TODBCParamDesc* param) {
    TODBCCli* cli = GetCli();
    // A blob is sent piece by piece.
    if (TObject* object = param->ValueObject()) {
        auto* blob = dynamic_cast<TBlob*>(object);
        if (!blob) CannotConvert();
        // One call per piece: a large value is never joined into one copy.
        for (PPieceHeader piece = blob->GetFirstPiece(); piece; piece = piece->NextPiece)
            Check(cli->SQLPutData(stmt_, PieceData(piece), piece->UsedBytes));
        return;
    }
    // Byte arrays go as raw bytes, other arrays are rejected, and any other value is sent as its
    // ANSI text.
    Variant value = param->GetValue();
    if (value.IsByteArray()) {
        const TBytes& bytes = value.Bytes();
        Check(cli->SQLPutData(stmt_, const_cast<uint8_t*>(bytes.data()), static_cast<SQLLEN>(bytes.size())));
    } else if (VarIsArray(value)) {
        CannotConvert();
    } else {
        AnsiString text = value.AsAnsiString();
        Check(cli->SQLPutData(stmt_, text.data(), static_cast<SQLLEN>(text.size())));
    }
}

// Every parameter that is not pdInput reads its buffer back: in-out, output, result and unknown.
void TODBCCommand::ReadOutParams() {
    for (int i = 0; i < params_.Count(); ++i) {
        auto* param = static_cast<TODBCParamDesc*>(params_[i]);
        if (param->GetParamType() != pdInput) param->ReadValue();
    }
}

// Empty here, so column size and digits pass through unchanged.
void TODBCCommand::AdjustParamSize(TODBCParamDesc*, SQLULEN&, SQLSMALLINT&) {}

// Maps the long-value size used by BindParams to 0. For example, 2147483647 gives 0, and 500 stays
// 500.
SQLULEN TODBCCommand::LongBinaryLength(SQLULEN columnSize) {
    return columnSize == 2147483647 ? 0 : columnSize;
}

// The subtype is ignored. BCD, FMTBCD and GUID values travel as character text, and booleans as
// signed shorts. Any other type throws.
SQLSMALLINT TODBCCommand::GetCType(uint16_t dataType, int16_t) {
    switch (dataType) {
    case tcString:
    case tcExtString:
    case tcMemo:
    case tcBCD:
    case tcFMTBCD:
    case tcGuid:
        return SQL_C_CHAR;
    case tcInt8:
        return SQL_C_UTINYINT;
    case tcInt16:
    case tcBoolean:
        return SQL_C_SSHORT;
    case tcInt32:
        return SQL_C_SLONG;
    case tcFloat:
    case tcCurrency:
        return SQL_C_DOUBLE;
    case tcDate:
        return SQL_C_TYPE_DATE;
    case tcTime:
        return SQL_C_TYPE_TIME;
    case tcDateTime:
    case tcSQLTimeStamp:
        return SQL_C_TYPE_TIMESTAMP;
    case tcUInt16:
        return SQL_C_USHORT;
    case tcInt64:
        return SQL_C_SBIGINT;
    case tcBlob:
    case tcBytes:
    case tcVarBytes:
    case tcExtVarBytes:
        return SQL_C_BINARY;
    case tcWideString:
    case tcExtWideString:
    case tcWideMemo:
        return SQL_C_WCHAR;
    default:
        throw Exception("Data type is not supported");
    }
}

// BCD types map to SQL_NUMERIC, with the column size and digits set in BindParams. Any other type
// throws.
SQLSMALLINT TODBCCommand::GetSQLType(uint16_t dataType, int16_t) {
    switch (dataType) {
    case tcString:
    case tcExtString:
        return SQL_VARCHAR;
    case tcInt8:
    case tcUInt16:
        return SQL_TINYINT;
    case tcInt16:
        return SQL_SMALLINT;
    case tcInt32:
        return SQL_INTEGER;
    case tcFloat:
    case tcCurrency:
        return SQL_DOUBLE;
    case tcDate:
        return SQL_TYPE_DATE;
    case tcTime:
        return SQL_TYPE_TIME;
    case tcDateTime:
    case tcSQLTimeStamp:
        return SQL_TYPE_TIMESTAMP;
    case tcBoolean:
        return SQL_BIT;
    case tcInt64:
        return SQL_BIGINT;
    case tcBlob:
        return SQL_LONGVARBINARY;
    case tcMemo:
        return SQL_LONGVARCHAR;
    case tcBytes:
    case tcVarBytes:
    case tcExtVarBytes:
        return SQL_VARBINARY;
    case tcWideString:
    case tcExtWideString:
        return SQL_WVARCHAR;
    case tcWideMemo:
        return SQL_WLONGVARCHAR;
    case tcBCD:
    case tcFMTBCD:
        return SQL_NUMERIC;
    case tcGuid:
        return SQL_GUID;
    default:
        throw Exception("Data type is not supported");
    }
}

// Blanks and quotes are kept and keywords keep their case. Only comment lexemes are skipped, and
// the rest are joined back in order.
AnsiString TODBCCommand::RemoveComments(const AnsiString& text) {
    std::unique_ptr<TSQLParser> parser = GetParserClass()->Create(text);
    parser->SkipBlankLexemes = false;
    parser->SkipCommentLexemes = true;
    parser->UpperCaseKeywords = false;
    parser->KeepQuotes = true;
    parser->ResetPos();
    AnsiString result;
    AnsiString lexeme;
    while (parser->GetNext(lexeme) != lcEnd)
        result += lexeme;
    return result;
}

// Two texts are built: the user text with :name markers, and the driver text with ? markers.
// Example: procedure P with parameters R (result), A and B gives "{:R = call P(:A, :B)}" and "{? =
// call P(?, ?)}". With no parameters the result is "{call P()}". The user text is returned.
AnsiString TODBCCommand::CreateProcCall(const AnsiString& name, bool needDescribe) {
    if (needDescribe) DescribeProcParams(name);
    AnsiString user, final;
    int first = 0;
    if (params_.Count() > 0 && params_[0]->GetParamType() == pdResult) {
        // ODBC's call escape puts the result marker before "call".
        user = "{:" + params_[0]->GetName() + " = call " + name + "(";
        final = "{? = call " + name + "(";
        first = 1;
    } else {
        user = "{call " + name + "(";
        final = user;
    }
    for (int i = first; i < params_.Count(); ++i) {
        if (i > first) {
            user += ", ";
            final += ", ";
        }
        user += ":" + params_[i]->GetName();
        final += "?";
    }
    user += ")}";
    final += ")}";
    finalSQL_ = final;
    userSQL_ = user;
    return user;
}

// All outputs are reset first, so each case sets only what differs. With fieldsAsString, every
// non-text type is read as VARCHAR of size 255.
void TODBCCommand::GetFieldDataType(SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                                    bool fieldsAsString, bool flatBuffers, bool longStrings,
                                    uint16_t& dataType, int16_t& subType, int& length, int& scale,
                                    bool& fixed) {
    fixed = false;
    length = 0;
    scale = 0;
    subType = 0;
    SQLSMALLINT t = sqlType;
    SQLULEN n = columnSize;
    if (fieldsAsString) {
        switch (t) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case -95:
        case -96:
        case -97:
        case -99:
        case -350:
            break;
        default:
            t = SQL_VARCHAR;
            n = 255;
        }
    }
    // Example without flatBuffers or longStrings: size 20 gives the in-record type, 100 gives the
    // heap type, and 1000 gives the memo type. With longStrings, 1000 gives the heap type. The
    // length is the column size in every case, memo included.
    auto textRule = [&](uint16_t inRecord, uint16_t heap, uint16_t memo) {
        if (n < 255 || (longStrings && n <= 4095))
            dataType = (n < 32 || flatBuffers) ? inRecord : heap;
        else
            dataType = memo;
        length = static_cast<int>(n);
    };
    // Example: size 16 gives tcVarBytes, 100 gives tcExtVarBytes unless flatBuffers is set, and
    // 5000 gives tcBlob.
    auto binaryRule = [&] {
        // Size 0: the driver does not know it (psqlODBC's bytea); any length may come.
        if (n > 4095 || n == 0)
            dataType = tcBlob;
        else
            dataType = (n < 32 || flatBuffers) ? tcVarBytes : tcExtVarBytes;
        length = static_cast<int>(t == SQL_LONGVARBINARY ? LongBinaryLength(n) : n);
    };
    // The command's flags and the connection's are combined with OR. FMTBCD is checked first, so
    // it wins when both are set.
    bool fmtBCD = enableFMTBCD_ || (odbcConnection_ && odbcConnection_->EnableFMTBCD());
    bool bcd = enableBCD_ || (odbcConnection_ && odbcConnection_->EnableBCD());
    switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        textRule(tcString, tcExtString, tcMemo);
        fixed = t == SQL_CHAR;
        break;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case -95:
    case -96:
        textRule(tcWideString, tcExtWideString, tcWideMemo);
        fixed = t == SQL_WCHAR || t == -95;
        break;
    case SQL_LONGVARCHAR:
        dataType = tcMemo;
        break;
    case SQL_WLONGVARCHAR:
    case -97:
        dataType = tcWideMemo;
        break;
    case -99:
        dataType = tcMemo;
        subType = 101;
        break;
    case -98:
        dataType = tcBlob;
        subType = 100;
        break;
    case -350:
        dataType = tcWideMemo;
        subType = 102;
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        if (fmtBCD) {
            dataType = tcFMTBCD;
            // Example: NUMERIC(10,2) gives length 10 and scale 2. NUMERIC(40,5), or a size of 0,
            // gives length 32. The scale never exceeds the length.
            length = (n > 0 && n <= 32) ? static_cast<int>(n) : 32;
            scale = std::min<int>(decimalDigits, length);
        } else if (bcd) {
            dataType = tcBCD;
            scale = std::min<int>(decimalDigits, 4);
            // Example: NUMERIC(20,6) gives scale 4 and length min(14,14)+4 = 18. NUMERIC(10,2)
            // gives scale 2 and length min(8,14)+2 = 10.
            length = std::min<int>(static_cast<int>(n) - decimalDigits, 14) + scale;
        } else
            dataType = tcFloat;
        break;
    case SQL_INTEGER:
        dataType = tcInt32;
        break;
    case SQL_SMALLINT:
        dataType = tcInt16;
        break;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        dataType = tcFloat;
        break;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        dataType = tcDate;
        break;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        dataType = tcTime;
        break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        dataType = tcDateTime;
        break;
    case SQL_BIT:
        dataType = tcBoolean;
        break;
    case SQL_TINYINT:
        dataType = tcUInt16;
        break;
    case SQL_BIGINT:
        dataType = tcInt64;
        break;
    case SQL_BINARY:
        dataType = tcBytes;
        length = static_cast<int>(n);
        break;
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        binaryRule();
        break;
    case SQL_GUID:
        dataType = tcGuid;
        length = 38;
        break;
    default:
        throw Exception("Data type is not supported");
    }
    // UseUnicode widens only the three ANSI text types. Other types, and the subtype, are left as
    // they are.
    if (odbcConnection_ && odbcConnection_->UseUnicode) {
        if (dataType == tcString)
            dataType = tcWideString;
        else if (dataType == tcMemo)
            dataType = tcWideMemo;
        else if (dataType == tcExtString)
            dataType = tcExtWideString;
    }
}

bool TODBCCommand::SetProp(int prop, const Variant& value) {
    if (prop == prCommandTimeout) {
        CommandTimeout = value.AsInteger();
        return true;
    }
    return TCRCommand::SetProp(prop, value);
}

bool TODBCCommand::GetProp(int prop, Variant& value) {
    switch (prop) {
    case prRowsProcessed:
        // This is the count stored by the last InternalExecute.
        value = rowsAffected_;
        return true;
    case prCommandTimeout:
        value = CommandTimeout;
        return true;
    default:
        return TCRCommand::GetProp(prop, value);
    }
}
