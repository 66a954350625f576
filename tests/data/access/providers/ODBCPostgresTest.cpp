// The ODBC provider on a real PostgreSQL server: login, lost sessions, transactions and the
// output values of functions.
#include "OdbcTestSupport.h"
#include "data/memory/FieldDescs.h"
#include "support/PostgresServer.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Opens a fresh session on the shared server and hands ownership to the caller. admin picks the
// admin role's login instead of the plain user's. options is appended to the server text as it
// stands, so it must start with its own separator, as in ";UseServerSidePrepare=0".
std::unique_ptr<TODBCConnection> PgConnect(bool admin = false, const std::string& options = "") {
    const PostgresServer& server = PostgresServer::Get();
    auto connection = std::make_unique<TODBCConnection>();
    connection->SetServer(server.ServerText() + options);
    connection->SetUsername(admin ? server.AdminUser : server.User);
    connection->SetPassword(admin ? server.AdminPassword : server.Password);
    connection->Connect("");
    return connection;
}

// Runs sql through a provider command and answers the error it raised (nullptr when none).
std::unique_ptr<EODBCError> ErrorOf(TODBCConnection& connection, const std::string& sql, int timeout = 0) {
    TODBCCommand command;
    command.SetConnection(&connection);
    // Parameter scanning is switched off, so the text goes to the driver as written and no
    // parameters are expected for it.
    command.SetProp(prDisableParamScan, true);
    command.CommandTimeout = timeout;
    command.SetSQL(sql);
    try {
        command.Execute();
    } catch (const EODBCError& e) {
        // The error is copied so that it outlives the catch block. Exceptions of any other type
        // are not caught and pass on to the test.
        return std::make_unique<EODBCError>(e);
    }
    return nullptr;
}

// The driver's server-side preparation option as the connection has it now.
SQLULEN ServerPrepareOption(TODBCConnection& connection) {
    // The value starts at 99, so a call that writes nothing leaves a value that matches neither
    // expected setting, 0 or 1.
    SQLULEN value = 99;
    EXPECT_TRUE(SQL_SUCCEEDED(connection.Cli()->SQLGetConnectAttr(
        connection.ConnectionHandle(), TODBCConnection::PsqlServerSidePrepareAttr, &value, 0, nullptr)));
    // Only the low 32 bits are kept, the width of an attribute that the driver writes as a 32-bit
    // integer.
    return static_cast<SQLUINTEGER>(value);
}

TEST(PostgresConnection, StatementsWithoutParametersLeaveTheServerPrepareOptionAsItWas) {
    // Each pair holds the extra connection text and the option value it should give: none leaves
    // the option at 1, and an explicit 0 gives 0.
    for (auto [options, expected] : {std::pair<std::string, SQLULEN>{"", 1}, {";UseServerSidePrepare=0", 0}}) {
        SCOPED_TRACE(options);
        auto connection = PgConnect(false, options);
        // The connection must report preparing on the server in both cases, the one with the
        // option at 0 included.
        ASSERT_TRUE(connection->PreparesOnServer());
        ASSERT_EQ(expected, ServerPrepareOption(*connection));
        // Without parameters, with one, and a statement the server refuses: the option is back
        // after each, and the values come as the server gives them.
        TODBCCommand plain;
        plain.SetConnection(connection.get());
        plain.SetSQL("SELECT 6 * 7, 'x'::varchar(4), DATE '2024-02-29', 12.5::numeric(6,2)");
        plain.Prepare();
        EXPECT_EQ(expected, ServerPrepareOption(*connection));
        plain.Execute();
        plain.Unprepare();
        TODBCCommand withParam;
        withParam.SetConnection(connection.get());
        withParam.SetSQL("SELECT :n + 1");
        // The single ":n" marker is scanned as the command's one parameter.
        ASSERT_EQ(1, withParam.ParamCount());
        withParam.GetParam(0)->SetDataType(tcInt32);
        withParam.GetParam(0)->SetParamType(pdInput);
        withParam.GetParam(0)->SetValue(41);
        withParam.Prepare();
        EXPECT_EQ(expected, ServerPrepareOption(*connection));
        withParam.Execute();
        withParam.Unprepare();
        // The statement against a missing table must fail, and even after that failure the option
        // must read as before.
        EXPECT_NE(nullptr, ErrorOf(*connection, "SELECT * FROM vz_no_such_table"));
        EXPECT_EQ(expected, ServerPrepareOption(*connection));
        EXPECT_EQ("42", QueryValue(*connection, "SELECT 6 * 7"));
    }
}

// Prepares and runs a statement with one integer parameter straight through the driver, keeping
// the statement; answers the number of statements the session holds prepared on the server.
int ServerPreparedAfterOneMore(TODBCConnection& connection, std::vector<SQLHSTMT>& kept) {
    TODBCCli* cli = connection.Cli();
    SQLHSTMT stmt = nullptr;
    // Direct driver calls skip the provider. Only SQLExecute's result is checked; allocation,
    // prepare and bind codes are not.
    cli->SQLAllocHandle(SQL_HANDLE_STMT, connection.ConnectionHandle(), &stmt);
    SQLINTEGER n = 41;
    SQLLEN ind = 0;
    cli->SQLPrepare(stmt, (SQLCHAR*)"SELECT ? + 1", SQL_NTS);
    cli->SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, &ind);
    EXPECT_TRUE(SQL_SUCCEEDED(cli->SQLExecute(stmt)));
    // Only the cursor is closed: the handle stays allocated so its server-side statement stays
    // counted. The caller frees it later.
    cli->SQLCloseCursor(stmt);
    kept.push_back(stmt);
    // pg_prepared_statements lists only this session's prepared statements, so the count covers
    // the handles kept here plus any the session made before.
    return std::stoi(QueryValue(connection, "SELECT count(*) FROM pg_prepared_statements"));
}

TEST(PostgresConnection, AStatementPreparedByTheDriverLeavesTheNextOnesToTheServer) {
    auto connection = PgConnect();
    std::vector<SQLHSTMT> kept;
    const int first = ServerPreparedAfterOneMore(*connection, kept);
    TODBCCommand plain;
    plain.SetConnection(connection.get());
    plain.SetSQL("SELECT 1");
    plain.Prepare();
    plain.Execute();
    // The statement without parameters, still prepared, holds nothing on the server.
    EXPECT_EQ(std::to_string(first), QueryValue(*connection, "SELECT count(*) FROM pg_prepared_statements"));
    plain.Unprepare();
    const int second = ServerPreparedAfterOneMore(*connection, kept);
    // At least the statement just prepared through the driver must be held on the server.
    EXPECT_GE(first, 1);
    // The provider's plain statement must not take the server's preparation away from the next
    // parameterized driver statement, which adds exactly one.
    EXPECT_EQ(first + 1, second);
    // Handles are freed only after both counts are taken, since freeing them could drop their
    // server-side statements.
    for (SQLHSTMT stmt : kept)
        connection->Cli()->SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(PostgresConnection, RoleWhosePasswordHoldsASemicolonConnects) {
    const PostgresServer& server = PostgresServer::Get();
    // This is a precondition: without a semicolon in the password, the test would not exercise a
    // semicolon inside the connection text.
    ASSERT_NE(std::string::npos, server.Password.find(';'));
    auto connection = PgConnect();
    EXPECT_TRUE(connection->GetConnected());
    EXPECT_EQ(server.User, QueryValue(*connection, "SELECT current_user"));
    EXPECT_EQ("GBK", QueryValue(*connection, "SHOW client_encoding"));
    EXPECT_TRUE(connection->IsODBC3Driver());
    EXPECT_EQ(icLower, connection->IdentifierCase());
    EXPECT_NE("", connection->GetServerVersion());

    // The wrong password is refused and leaves no handle.
    TODBCConnection refused;
    refused.SetServer(server.ServerText());
    refused.SetUsername(server.User);
    // The wrong password holds a semicolon too, so the refusal comes from the password itself.
    refused.SetPassword("vz;wrong");
    try {
        refused.Connect("");
        FAIL() << "connected";
    } catch (const EODBCError& e) {
        EXPECT_NE("", e.Message());
        // The driver's return code is expected to be SQL_ERROR.
        EXPECT_EQ(SQL_ERROR, e.ErrorCode);
    }
    EXPECT_FALSE(refused.GetConnected());
    // A failed Connect must leave neither the connected flag nor a connection handle behind.
    EXPECT_EQ(nullptr, refused.ConnectionHandle());
}

TEST(PostgresConnection, SessionEndedByTheServerGivesAFatalErrorOthersDoNot) {
    auto admin = PgConnect(true);
    auto worker = PgConnect();
    Exec(*worker, "DROP TABLE IF EXISTS vz_keys");
    Exec(*worker, "CREATE TABLE vz_keys (id INTEGER PRIMARY KEY)");
    Exec(*worker, "INSERT INTO vz_keys VALUES (1)");

    // keyViolation marks the one case whose state the error must classify as a key violation.
    // timeout is the command timeout in seconds: 1 against pg_sleep(10) makes the third case time
    // out.
    struct Case {
        const char* name;
        std::string sql;
        int timeout;
        bool keyViolation;
    } cases[] = {
        {"syntax error", "SELEC 1", 0, false},
        {"key violation", "INSERT INTO vz_keys VALUES (1)", 0, true},
        {"time-out", "SELECT pg_sleep(10)", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = ErrorOf(*worker, c.sql, c.timeout);
        ASSERT_NE(nullptr, error);
        // None of these errors end the session, so none may count as fatal.
        EXPECT_FALSE(error->IsFatalError()) << error->State << " " << error->Message();
        EXPECT_EQ(c.keyViolation, error->IsKeyViolation()) << error->State;
    }

    std::string pid = QueryValue(*worker, "SELECT pg_backend_pid()");
    // Ending another session takes the admin role. The CASE turns the boolean result into "1" for
    // comparison as text.
    EXPECT_EQ("1",
              QueryValue(*admin, "SELECT CASE WHEN pg_terminate_backend(" + pid + ") THEN 1 ELSE 0 END"));
    auto lost = ErrorOf(*worker, "SELECT 1");
    ASSERT_NE(nullptr, lost);
    // The first statement after the backend is gone must fail with an error classed as fatal.
    EXPECT_TRUE(lost->IsFatalError()) << lost->State << " " << lost->Message();
}

// The fixture opens two sessions: rows written on a are read on b, which sees only what a has
// committed.
class PostgresTransaction : public testing::Test {
protected:
    void SetUp() override {
        a = PgConnect();
        b = PgConnect();
        Exec(*a, "DROP TABLE IF EXISTS vz_tx");
        Exec(*a, "CREATE TABLE vz_tx (v INTEGER)");
    }
    std::string Seen() {
        // string_agg gives NULL on no rows, so COALESCE makes an empty table read as "". ORDER BY
        // v fixes the order, as in "1,3".
        return QueryValue(*b, "SELECT COALESCE(string_agg(v::text, ',' ORDER BY v), '') FROM vz_tx");
    }
    std::unique_ptr<TODBCConnection> a, b;
};

TEST_F(PostgresTransaction, CommitAndRollbackAreSeenFromASecondConnection) {
    TCRTransaction* t = a->GetInternalTransaction();
    t->StartTransaction();
    Exec(*a, "INSERT INTO vz_tx VALUES (1)");
    // While a's transaction is open, the insert stays invisible to b.
    EXPECT_EQ("", Seen());
    t->Commit();
    EXPECT_EQ("1", Seen());

    t->StartTransaction();
    Exec(*a, "INSERT INTO vz_tx VALUES (2)");
    t->Rollback();
    EXPECT_EQ("1", Seen());
    // Auto-commit is back on after the transaction.
    Exec(*a, "INSERT INTO vz_tx VALUES (3)");
    EXPECT_EQ("1,3", Seen());
}

TEST_F(PostgresTransaction, IsolationLevelsAsTheServerReportsThem) {
    TCRTransaction* t = a->GetInternalTransaction();
    struct Case {
        TCRIsolationLevel level;
        const char* server;
    } cases[] = {
        {ilReadCommitted, "read committed"},   {ilReadUnCommitted, "read uncommitted"},
        {ilRepeatableRead, "repeatable read"}, {ilIsolated, "serializable"},
        {ilSnapshot, "serializable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // ilSnapshot is expected to reach the server as serializable, the same as ilIsolated.
        t->SetProp(prIsolationLevel, static_cast<int>(c.level));
        t->StartTransaction();
        EXPECT_EQ(c.server, QueryValue(*a, "SHOW transaction_isolation"));
        t->Rollback();
    }
    t->SetProp(prIsolationLevel, static_cast<int>(ilCustom));
    // ilCustom is refused. StartTransaction throws and no transaction is left open.
    EXPECT_THROW(t->StartTransaction(), Exception);
    EXPECT_FALSE(t->GetInTransaction());
}

TEST_F(PostgresTransaction, RollbackToASavepointKeepsWhatCameBefore) {
    TCRTransaction* t = a->GetInternalTransaction();
    // A savepoint outside a transaction throws.
    EXPECT_THROW(t->Savepoint("s1"), Exception);
    t->StartTransaction();
    Exec(*a, "INSERT INTO vz_tx VALUES (1)");
    t->Savepoint("s1");
    Exec(*a, "INSERT INTO vz_tx VALUES (2)");
    // Rolling back to s1 drops row 2 only. Row 1 came before the savepoint and row 3 comes after
    // it, so the commit leaves "1,3".
    t->RollbackToSavepoint("s1");
    Exec(*a, "INSERT INTO vz_tx VALUES (3)");
    t->Savepoint("s2");
    t->ReleaseSavepoint("s2");
    t->Commit();
    EXPECT_EQ("1,3", Seen());
}

TEST(PostgresFunction, OutputInputOutputAndReturnValues) {
    auto connection = PgConnect();
    // With a = 7, b becomes b || '·' || '7' and c becomes 7 * 1.5 = 10.5.
    Exec(*connection,
         "CREATE OR REPLACE FUNCTION vz_calc(a integer, INOUT b varchar, OUT c double precision) "
         "AS $$ BEGIN b := b || '·' || a::text; c := a * 1.5; END $$ LANGUAGE plpgsql");
    Exec(*connection, "CREATE OR REPLACE FUNCTION vz_twice(x integer) RETURNS integer "
                      "AS $$ SELECT x * 2 $$ LANGUAGE sql");

    TODBCCommand call;
    call.SetConnection(connection.get());
    // The ODBC call escape holds three named markers, each scanned as one parameter.
    call.SetSQL("{call vz_calc(:a, :b, :c)}");
    ASSERT_EQ(3, call.ParamCount());
    auto* a = static_cast<TODBCParamDesc*>(call.GetParam(0));
    a->SetDataType(tcInt32);
    a->SetParamType(pdInput);
    a->SetValue(7);
    auto* b = static_cast<TODBCParamDesc*>(call.GetParam(1));
    b->SetDataType(tcString);
    b->SetParamType(pdInputOutput);
    // Room is given for 50, since the INOUT value comes back longer than the text sent.
    b->SetSize(50);
    b->SetValue(AnsiString("中文"));
    auto* c = static_cast<TODBCParamDesc*>(call.GetParam(2));
    c->SetDataType(tcFloat);
    c->SetParamType(pdOutput);
    call.Execute();
    EXPECT_EQ(AnsiString("中文·7"), b->GetValue().AsAnsiString());
    EXPECT_DOUBLE_EQ(10.5, c->GetValue().AsDouble());

    // psqlODBC's server-side preparation drops the arguments of a return-value call escape; its
    // own substitution of the parameters handles it.
    connection = PgConnect(false, ";UseServerSidePrepare=0");
    TODBCCommand twice;
    twice.SetConnection(connection.get());
    // The parameters are added by hand in marker order: the result first, then the input.
    for (auto [name, type] : {std::pair<const char*, uint8_t>{"R", pdResult}, {"X", pdInput}}) {
        TParamDesc* p = twice.AddParam();
        p->SetName(name);
        p->SetDataType(tcInt32);
        p->SetParamType(type);
    }
    twice.GetParam(1)->SetValue(21);
    // CreateProcCall writes the return-value escape with named markers. FinalSQL replaces each
    // marker with "?" for the driver.
    EXPECT_EQ("{:R = call vz_twice(:X)}", twice.CreateProcCall("vz_twice", false));
    EXPECT_EQ("{? = call vz_twice(?)}", twice.FinalSQL());
    twice.Execute();
    // The function doubles 21, and the result parameter receives 42.
    EXPECT_EQ(42, twice.GetParam(0)->GetValue().AsInteger());
}

} // namespace
