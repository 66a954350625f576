// ODBC connection, transaction and dialect.
#include "data/access/providers/ODBCClasses.h"
#include "data/access/providers/ODBCRecordSet.h"

#include <cstring>
#include <string_view>

int TODBCSQLInfo::IdentCase() const {
    // Without a connection the dialect reports mixed case.
    return Connection ? Connection->IdentifierCase() : icMixed;
}

// Example: "a;b}c" becomes "{a;b}}c}". A value without ";" that does not start with "{" is
// returned unchanged.
AnsiString ODBCConnectionValue(const AnsiString& value) {
    // Unbraced, a ";" would end the value and its rest would read as further keywords.
    if (value.find(';') == AnsiString::npos && (value.empty() || value[0] != '{')) return value;
    AnsiString result = "{";
    for (char c : value) {
        result += c;
        if (c == '}') result += '}';
    }
    result += '}';
    return result;
}

TODBCConnection::TODBCConnection() = default;

// Errors from Disconnect are dropped. The internal record set is freed only after the statements
// have been released.
TODBCConnection::~TODBCConnection() {
    try {
        Disconnect();
    } catch (...) {
    }
    internalRecordSet_.reset();
}

std::unique_ptr<TSQLInfo> TODBCConnection::CreateSQLInfo() {
    std::unique_ptr<TSQLInfo> info = TCRConnection::CreateSQLInfo();
    // This links the dialect to this connection, so IdentCase reads the case reported by the
    // driver.
    if (auto* odbcInfo = dynamic_cast<TODBCSQLInfo*>(info.get())) odbcInfo->Connection = this;
    return info;
}

AnsiString TODBCConnection::GetConnectionString() {
    const AnsiString& s = server_;
    TDSNType kind = DSNType;
    // "=" is checked first, so a text that contains both "=" and ".dsn" counts as a connection
    // string.
    if (kind == ntAuto) {
        if (s.find('=') != AnsiString::npos)
            kind = ntConnectionString;
        else if (s.find(".dsn") != AnsiString::npos)
            kind = ntFile;
        else
            kind = ntName;
    }
    AnsiString user = ODBCConnectionValue(username_);
    AnsiString password = ODBCConnectionValue(password_);
    switch (kind) {
    case ntName:
        return "DSN=" + ODBCConnectionValue(s) + ";UID=" + user + ";PWD=" + password;
    case ntFile:
        return "FILEDSN=" + ODBCConnectionValue(s) + ";UID=" + user + ";PWD=" + password;
    default: {
        AnsiString result = s;
        // The "UID=" and "PWD=" searches are case-sensitive. A credential is appended only when it
        // is not empty and the string does not already contain its key.
        if (s.find("UID=") == AnsiString::npos && !username_.empty()) result += ";UID=" + user;
        if (result.find("PWD=") == AnsiString::npos && !password_.empty()) result += ";PWD=" + password;
        return result;
    }
    }
}

void TODBCConnection::Check(SQLRETURN code) {
    if (IsODBCError(code)) ProcessODBCError(SQL_HANDLE_DBC, hdbc_, Component, code);
}

// Non-fatal errors on a connection or statement handle are checked against the driver's
// connection-dead flag. ProcessError may clear fail, and in that case a silent EAbort is thrown
// instead. This method always throws.
void TODBCConnection::ProcessODBCError(SQLSMALLINT handleType, SQLHANDLE handle, TObject* component,
                                       SQLRETURN code) {
    std::unique_ptr<EODBCError> error(CreateODBCError(cli_, handleType, handle, code));
    error->Component = component;
    if (!error->IsFatalError() && hdbc_ && handleType != SQL_HANDLE_ENV) {
        // Some drivers know the link is gone without saying so in the SQLSTATE.
        SQLUINTEGER dead = SQL_CD_FALSE;
        SQLRETURN r = cli_->SQLGetConnectAttr(hdbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
        if (!IsODBCError(r) && dead == SQL_CD_TRUE) error->ConnectionDead = true;
    }
    bool fail = true;
    ProcessError(*error, fail);
    if (fail) throw EODBCError(*error);
    throw EAbort("");
}

void TODBCConnection::Connect(const AnsiString& connectString) {
    if (connected_) return;
    // The driver interface and its environment are created on the first connect and reused after
    // that.
    if (!cli_) cli_ = GetCli();
    if (!cli_->IsEnvAllocated()) cli_->AllocEnv();
    SQLHDBC handle = SQL_NULL_HDBC;
    SQLRETURN r = cli_->SQLAllocHandle(SQL_HANDLE_DBC, cli_->EnvHandle(), &handle);
    if (IsODBCError(r)) ProcessODBCError(SQL_HANDLE_ENV, cli_->EnvHandle(), Component, r);
    hdbc_ = handle;
    try {
        if (ConnectionTimeout != 0)
            Check(cli_->SQLSetConnectAttr(
                hdbc_, SQL_ATTR_LOGIN_TIMEOUT,
                reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(ConnectionTimeout)), 0));
        AnsiString text = GetConnectionString();
        SQLSMALLINT outLength = 0;
        // SQL_DRIVER_NOPROMPT makes the driver fail instead of asking the user for missing values.
        Check(cli_->SQLDriverConnect(hdbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &outLength,
                                     SQL_DRIVER_NOPROMPT));
        // The flags are set before the follow-up calls, which need a live link. On failure, the
        // catch clears connected_ and frees the handle.
        connected_ = true;
        nativeConnection_ = true;
        ReadDriverInfo();
        AfterDriverConnect();
        TCRConnection::Connect(connectString);
    } catch (const EFailOver&) {
        // The failover loop reconnected; the operation that failed is unwound by the caller.
    } catch (...) {
        if (hdbc_) {
            cli_->SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
            hdbc_ = nullptr;
        }
        connected_ = false;
        throw;
    }
}

void TODBCConnection::ReadDriverInfo() {
    AnsiString version = GetInfoText(SQL_DRIVER_ODBC_VER);
    size_t dot = version.find('.');
    AnsiString major = dot == AnsiString::npos ? version : version.substr(0, dot);
    AnsiString minor = dot == AnsiString::npos ? AnsiString() : version.substr(dot + 1);
    int ma = StrToIntDef(Trim(major), 0), mi = StrToIntDef(Trim(minor), 0);
    // Example: "03.80" gives 3 and 80, so the stored version is 3*256+80 = 848. A missing part
    // reads as 0.
    odbcVersion_ = static_cast<uint16_t>(ma * 256 + mi);
    // The answer depends on the driver, so PreparesOnServer asks again after each connect.
    preparesOnServer_ = -1;

    SQLUSMALLINT identCase = 0;
    Check(cli_->SQLGetInfo(hdbc_, SQL_IDENTIFIER_CASE, &identCase, sizeof identCase, nullptr));
    switch (identCase) {
    case SQL_IC_UPPER:
        identCase_ = icUpper;
        break;
    case SQL_IC_LOWER:
        identCase_ = icLower;
        break;
    case SQL_IC_SENSITIVE:
        identCase_ = 3;
        break;
    default:
        identCase_ = icMixed;
    }
}

// -1 means unknown. The first 8 characters of the driver name are compared to "psqlodbc" without
// regard to case, so "PSQLODBC35W.DLL" matches. A failed SQLGetInfo is stored as no. Without a
// handle, the value stays unknown and the method answers no.
bool TODBCConnection::PreparesOnServer() {
    if (preparesOnServer_ < 0 && hdbc_) {
        char driver[256] = {};
        SQLSMALLINT length = 0;
        preparesOnServer_ =
            SQL_SUCCEEDED(cli_->SQLGetInfo(hdbc_, SQL_DRIVER_NAME, driver, sizeof driver, &length)) &&
            AnsiSameText(std::string_view(driver, strnlen(driver, sizeof driver)).substr(0, 8), "psqlodbc");
    }
    return preparesOnServer_ > 0;
}

void TODBCConnection::Disconnect() {
    if (!connected_) return;
    connected_ = false;
    // The driver can differ on the next connect, so the cached answer is dropped.
    preparesOnServer_ = -1;
    // A borrowed handle belongs to the connection that lent it: clear it only. Statements made
    // through it stay listed with the lender, which frees them with its handle.
    if (!nativeConnection_) {
        hdbc_ = nullptr;
        nativeConnection_ = true;
        // The borrowed list still belongs to the lender, so this connection starts a fresh one.
        statements_ = std::make_shared<TODBCStatements>();
        cachedCatalog_.clear();
        cachedSchema_.clear();
        return;
    }
    auto release = [this] {
        cli_->SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        hdbc_ = nullptr;
        nativeConnection_ = true;
        cachedCatalog_.clear();
        cachedSchema_.clear();
    };
    // Also reached from the error handling of a call on one of these statements, whose command
    // then finds no handle left to free.
    ReleaseStatements();
    try {
        Check(cli_->SQLDisconnect(hdbc_));
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TODBCConnection::ReleaseStatements() {
    TODBCStatements held;
    // The swap empties the shared list object itself, so any borrower sees it empty too. A
    // FreeStatement reached during the loop finds nothing to erase.
    held.swap(*statements_);
    for (TODBCCommand* command : held)
        command->ReleaseStatement(cli_);
}

// Only settings are copied; no handle or link state is copied.
void TODBCConnection::Assign(TCRConnection* source) {
    TCRConnection::Assign(source);
    if (auto* odbc = dynamic_cast<TODBCConnection*>(source)) {
        UseUnicode = odbc->UseUnicode;
        ConnectionTimeout = odbc->ConnectionTimeout;
        DSNType = odbc->DSNType;
    }
}

// This borrows the source's interface, handle, cached names and statement list. nativeConnection_
// is false, so a later Disconnect only clears them. A null source only disconnects.
void TODBCConnection::AssignConnect(TCRConnection* source) {
    if (source == this) return;
    Disconnect();
    if (!source) return;
    Assign(source);
    auto* odbc = dynamic_cast<TODBCConnection*>(source);
    if (!odbc) throw EInvalidCast("Invalid class typecast");
    cli_ = odbc->cli_;
    hdbc_ = odbc->hdbc_;
    odbcVersion_ = odbc->odbcVersion_;
    identCase_ = odbc->identCase_;
    cachedCatalog_ = odbc->cachedCatalog_;
    cachedSchema_ = odbc->cachedSchema_;
    statements_ = odbc->statements_;
    GetInternalTransaction()->AssignConnect(odbc->GetInternalTransaction());
    connected_ = true;
    nativeConnection_ = false;
}

AnsiString TODBCConnection::GetInfoText(SQLUSMALLINT infoType) {
    char buffer[256] = {};
    SQLSMALLINT length = 0;
    Check(cli_->SQLGetInfo(hdbc_, infoType, buffer, sizeof buffer, &length));
    // A name longer than the buffer is cut to 255 characters.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

AnsiString TODBCConnection::GetServerVersion() {
    return GetInfoText(SQL_DBMS_VER);
}

AnsiString TODBCConnection::GetServerVersionFull() {
    return GetInfoText(SQL_DBMS_NAME) + " " + GetInfoText(SQL_DBMS_VER);
}

AnsiString TODBCConnection::GetClientVersion() {
    return GetInfoText(SQL_DRIVER_VER);
}

bool TODBCConnection::SetProp(int prop, const Variant& value) {
    switch (prop) {
    case prUseUnicode:
        UseUnicode = value.AsBoolean();
        return true;
    case prConnectionTimeout:
        ConnectionTimeout = value.AsInteger();
        return true;
    case prDSNType:
        DSNType = static_cast<TDSNType>(value.AsInteger());
        return true;
    case prDetectFieldsOnPrepare:
        DetectFieldsOnPrepare = value.AsBoolean();
        return true;
    default:
        return TCRConnection::SetProp(prop, value);
    }
}

bool TODBCConnection::GetProp(int prop, Variant& value) {
    switch (prop) {
    case prUseUnicode:
        value = UseUnicode;
        return true;
    case prConnectionTimeout:
        value = ConnectionTimeout;
        return true;
    case prDSNType:
        value = static_cast<int>(DSNType);
        return true;
    case prDetectFieldsOnPrepare:
        value = DetectFieldsOnPrepare;
        return true;
    case prDefaultTextParamSize:
        value = 8000;
        return true;
    default:
        return TCRConnection::GetProp(prop, value);
    }
}

AnsiString TODBCConnection::GetCachedCatalog() {
    // An empty value counts as not yet read, so an empty current catalog is queried on every call.
    if (cachedCatalog_.empty()) cachedCatalog_ = GetCurrentCatalog();
    return cachedCatalog_;
}

AnsiString TODBCConnection::GetCachedSchema() {
    if (cachedSchema_.empty()) cachedSchema_ = GetCurrentSchema();
    return cachedSchema_;
}

bool TODBCConnection::IsDriverInstalled(const AnsiString& description) {
    // The walk starts at the first installed driver. It ends at a name that matches without regard
    // to case, or at a return code that IsODBCError treats as an error.
    if (!cli_) cli_ = GetCli();
    if (!cli_->IsEnvAllocated()) cli_->AllocEnv();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        char name[256] = {}, attributes[256] = {};
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        SQLRETURN r = cli_->SQLDrivers(cli_->EnvHandle(), direction, reinterpret_cast<SQLCHAR*>(name),
                                       sizeof name, &nameLength, reinterpret_cast<SQLCHAR*>(attributes),
                                       sizeof attributes, &attributesLength);
        if (IsODBCError(r)) return false;
        name[sizeof name - 1] = 0;
        if (AnsiSameText(name, description)) return true;
        direction = SQL_FETCH_NEXT;
    }
}

TClass TODBCConnection::GetRecordSetClass() {
    return TODBCRecordSet::StaticClass();
}

TCRRecordSet* TODBCConnection::GetInternalRecordSet() {
    // Created on first use and bound to this connection. It is kept for later ExecSQL calls.
    if (!internalRecordSet_) {
        internalRecordSet_.reset(static_cast<TCRRecordSet*>(GetRecordSetClass()->CreateInstance()));
        internalRecordSet_->SetConnection(this);
        internalRecordSet_->GetCommand()->SetProp(prDisableParamScan, true);
    }
    return internalRecordSet_.get();
}

void TODBCConnection::ExecSQL(const AnsiString& text) {
    // Each call reuses the one record set, so calls must not overlap.
    TCRRecordSet* recordSet = GetInternalRecordSet();
    recordSet->SetComponent(Component);
    recordSet->SetSQL(text);
    recordSet->ExecCommand();
    // A statement that returned rows keeps its cursor: nobody reads it here.
    if (recordSet->GetCommand()->GetCursorState() != csInactive) recordSet->DoUnprepare();
}

// ---------------------------------------------------------------------------------------------

TODBCConnection* TODBCTransaction::FirstConnection() const {
    // Only the first listed connection carries the ODBC transaction.
    return static_cast<TODBCConnection*>(connections_.Items(0));
}

void TODBCTransaction::StartTransaction() {
    if (connections_.Count() == 0) throw Exception("There are no connections in the transaction");
    TODBCConnection* connection = FirstConnection();
    if (!connection->GetConnected())
        throw Exception("One of the connections in the transaction is not active");
    SQLUINTEGER level;
    switch (isolationLevel_) {
    case ilReadCommitted:
        level = SQL_TXN_READ_COMMITTED;
        break;
    case ilReadUnCommitted:
        level = SQL_TXN_READ_UNCOMMITTED;
        break;
    case ilRepeatableRead:
        level = SQL_TXN_REPEATABLE_READ;
        break;
    case ilIsolated:
    // Snapshot has no ODBC level of its own, so it is mapped to serializable.
    case ilSnapshot:
        level = SQL_TXN_SERIALIZABLE;
        break;
    default:
        throw Exception("Unsupported transaction isolation level");
    }
    TODBCCli* cli = connection->Cli();
    SQLHDBC hdbc = connection->ConnectionHandle();
    connection->Check(cli->SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION,
                                             reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(level)), 0));
    // In ODBC, turning autocommit off begins the transaction at the next statement.
    connection->Check(
        cli->SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_AUTOCOMMIT_OFF)), 0));
    active_ = true;
    native_ = true;
}

void TODBCTransaction::EndTransaction(SQLSMALLINT completion) {
    CheckActive();
    // A transaction that is not native only clears its active flag. If SQLEndTran throws, active_
    // stays true and autocommit stays off.
    if (native_) {
        TODBCConnection* connection = FirstConnection();
        TODBCCli* cli = connection->Cli();
        SQLHDBC hdbc = connection->ConnectionHandle();
        connection->Check(cli->SQLEndTran(SQL_HANDLE_DBC, hdbc, completion));
        connection->Check(cli->SQLSetConnectAttr(
            hdbc, SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_AUTOCOMMIT_ON)), 0));
    }
    active_ = false;
}

void TODBCTransaction::Commit() {
    EndTransaction(SQL_COMMIT);
}

void TODBCTransaction::Rollback() {
    EndTransaction(SQL_ROLLBACK);
}

void TODBCTransaction::Savepoint(const AnsiString& name) {
    CheckActive();
    // Savepoints are plain SQL run on the first connection. The name is appended exactly as given.
    FirstConnection()->ExecSQL("SAVEPOINT " + name);
}

void TODBCTransaction::ReleaseSavepoint(const AnsiString& name) {
    CheckActive();
    FirstConnection()->ExecSQL("RELEASE SAVEPOINT " + name);
}

void TODBCTransaction::RollbackToSavepoint(const AnsiString& name) {
    CheckActive();
    FirstConnection()->ExecSQL("ROLLBACK TO SAVEPOINT " + name);
}
