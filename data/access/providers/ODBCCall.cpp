/*
 * Keeps the process-wide ODBC binding: a lazily made critical section, the TODBCCli that loads the
 * driver manager, binds its entry points and owns the one environment handle, and the library name
 * it loads. GetODBCCli hands out the binding under that lock, and AllocEnv loads the library on
 * first need and sets ODBC 3 before publishing the handle. CreateODBCError turns failed calls into
 * errors read from the handle's or the environment's diagnostic records. ODBCCallFinalize tears
 * the objects down in dependency order.
 */
#include "data/access/providers/ODBCCall.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Process-wide objects; made by the unit's start (or on first use in programs without it).
TCriticalSection* cliLock = nullptr;
TODBCCli* cli = nullptr;
AnsiString* libraryName = nullptr;

TCriticalSection& CliLock() {
    // std::mutex is constant-initialised, so it exists before anything runs.
    static std::mutex creation;
    // The mutex keeps two first callers from each making a critical section.
    std::lock_guard<std::mutex> guard(creation);
    if (!cliLock) cliLock = new TCriticalSection();
    return *cliLock;
}
} // namespace

TODBCCli::TODBCCli(TCriticalSection* lock) : lock_(lock) {
    UnbindEntryPoints();
}

TODBCCli::~TODBCCli() {
    // A destructor must not throw, so an unload failure is swallowed.
    try {
        UnloadLibrary();
    } catch (...) {
    }
}

AnsiString TODBCCli::GetLibraryName() {
    std::lock_guard<TCriticalSection> guard(CliLock());
    if (!libraryName) libraryName = new AnsiString("odbc32.dll");
    return *libraryName;
}

void TODBCCli::BindEntryPoints() {
#define VZ_ODBC_BIND(name) name = GetProc<T##name>(#name);
    VZ_ODBC_ENTRY_POINTS(VZ_ODBC_BIND)
#undef VZ_ODBC_BIND
}

void TODBCCli::UnbindEntryPoints() {
#define VZ_ODBC_UNBIND(name) name = &odbc_detail::NotLinked<std::remove_pointer_t<T##name>>::Call;
    VZ_ODBC_ENTRY_POINTS(VZ_ODBC_UNBIND)
#undef VZ_ODBC_UNBIND
}

void TODBCCli::LoadLibrary() {
    // AllocEnv already holds this lock when it calls here, so the lock must let its owning thread
    // in again.
    std::lock_guard<TCriticalSection> guard(*lock_);
    if (library_) return;
    AnsiString name = GetLibraryName();
    // With a full path, the library's own dependencies are searched from its folder first.
    library_ = ::LoadLibraryExA(name.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library_) throw Exception("Cannot load client library: " + name);
    try {
        BindEntryPoints();
    } catch (...) {
        UnloadLibrary();
        throw;
    }
}

void TODBCCli::UnloadLibrary() {
    std::lock_guard<TCriticalSection> guard(*lock_);
    if (!library_) return;
    // The environment goes before the library that implements SQLFreeHandle, and unbinding
    // afterwards keeps later calls off unloaded code.
    FreeEnv();
    ::FreeLibrary(library_);
    library_ = nullptr;
    UnbindEntryPoints();
}

void TODBCCli::AllocEnv() {
    std::lock_guard<TCriticalSection> guard(*lock_);
    if (envHandle_) return;
    if (!library_) LoadLibrary();
    SQLHENV env = SQL_NULL_HENV;
    SQLRETURN r = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    if (IsODBCError(r)) throw Exception(Format("Can't initialize SQL environment. Error %d", {r}));
    r = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (IsODBCError(r)) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw Exception(Format("Can't initialize SQL environment. Error %d", {r}));
    }
    // Connections on other threads ask IsEnvAllocated without the lock: they see the handle only
    // once its version is set, never an environment that still refuses connection handles.
    envHandle_ = env;
}

void TODBCCli::FreeEnv() {
    std::lock_guard<TCriticalSection> guard(*lock_);
    if (!envHandle_) return;
    SQLFreeHandle(SQL_HANDLE_ENV, envHandle_);
    envHandle_ = nullptr;
}

TODBCCli* GetODBCCli() {
    std::lock_guard<TCriticalSection> guard(CliLock());
    // The binding uses the process-wide lock, which it does not own.
    if (!cli) cli = new TODBCCli(&CliLock());
    return cli;
}

void SetODBCLibraryName(const AnsiString& name) {
    std::lock_guard<TCriticalSection> guard(CliLock());
    // A new name takes effect at the next LoadLibrary; a library already loaded is kept.
    if (libraryName)
        *libraryName = name;
    else
        libraryName = new AnsiString(name);
}

// ---------------------------------------------------------------------------------------------

EODBCError::EODBCError(int32_t errorCode, const AnsiString& message, const AnsiString& state,
                       int32_t nativeError)
    : EDAError(message), State(state), NativeError(nativeError) {
    ErrorCode = errorCode;
}

bool EODBCError::IsFatalError() const {
    if (ConnectionDead) return true;
    // Only the class is compared: 08S01 and 08003 both count.
    if (State.size() >= 2 && State.compare(0, 2, "08") == 0) return true;
    return State == "57P01" || State == "57P02" || State == "57P03";
}

bool EODBCError::IsKeyViolation() const {
    return State.size() >= 2 && State.compare(0, 2, "23") == 0;
}

AnsiString NoDiagnosticText(SQLRETURN code) {
    const char* name;
    switch (code) {
    case SQL_ERROR:
        name = "SQL_ERROR";
        break;
    case SQL_INVALID_HANDLE:
        name = "SQL_INVALID_HANDLE";
        break;
    case SQL_NO_DATA:
        name = "SQL_NO_DATA";
        break;
    case SQL_NEED_DATA:
        name = "SQL_NEED_DATA";
        break;
    case SQL_STILL_EXECUTING:
        name = "SQL_STILL_EXECUTING";
        break;
    default:
        name = "unknown return code";
    }
    // SQL_INVALID_HANDLE, for example, reads "... SQL_INVALID_HANDLE (-2)".
    return Format("ODBC call failed without a diagnostic record: %s (%d)", {AnsiString(name), static_cast<int>(code)});
}

EODBCError* CreateODBCError(TODBCCli* cli, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN code) {
    constexpr int MessageSize = 8192;
    std::vector<char> message(MessageSize, 0);
    SQLCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    SQLRETURN r = cli->SQLGetDiagRec(handleType, handle, 1, state, &nativeError,
                                     reinterpret_cast<SQLCHAR*>(message.data()), MessageSize, &length);
    if (IsODBCError(r))
        r = cli->SQLGetDiagRec(SQL_HANDLE_ENV, cli->EnvHandle(), 1, state, &nativeError,
                               reinterpret_cast<SQLCHAR*>(message.data()), MessageSize, &length);
    AnsiString text;
    if (!IsODBCError(r)) {
        // The last byte is forced to zero, so a message cut at the buffer size still ends.
        message[MessageSize - 1] = 0;
        text = message.data();
    } else {
        // When neither record could be read, state and native error are cleared so no partial
        // values reach the error.
        nativeError = 0;
        std::memset(state, 0, sizeof state);
    }
    // Keeps the SQLSTATE to five characters and terminated.
    state[5] = 0;
    // A failure without a record (an invalid handle, a driver that says nothing) still says
    // what failed, rather than raising an error with nothing to show.
    if (text.empty()) text = NoDiagnosticText(code);
    // The caller owns the returned error and decides whether to raise it.
    return new EODBCError(code, text, reinterpret_cast<const char*>(state), nativeError);
}

void ODBCCallInitialize() {
    // Makes the lock at unit start, before threads can race for it.
    CliLock();
}

void ODBCCallFinalize() {
    // The binding before its lock, then the library name.
    delete cli;
    cli = nullptr;
    delete cliLock;
    cliLock = nullptr;
    delete libraryName;
    libraryName = nullptr;
}
