// The connection component and the SQL-text routines on real drivers: SQLite through the
// embedded driver and PostgreSQL, whose sessions an admin connection ends to test failover.
#include "OdbcDAConnection.h"
#include <windows.h>

#include <thread>
#include <tuple>

#include "OdbcTestSupport.h"
#include "data/access/DAConnection.h"
#include "data/access/DADataSet.h"
#include "data/access/DASQL.h"
#include "data/access/DASQLText.h"
#include "data/access/DATransaction.h"
#include "data/access/DBAccessUtils.h"
#include "data/access/providers/ODBCMetaData.h"
#include "data/access/providers/ODBCRecordSet.h"
#include "support/PostgresServer.h"

namespace {

// Stands in for the unified connection: its class factories name the ODBC provider.

std::string Joined(const std::vector<std::vector<std::string>>& rows) {
    // Joins the first column of each row with commas and puts no separator before the first value.
    // For example, rows {1},{2},{3} give "1,2,3", and no rows give "". Tests compare against ""
    // when a table should look empty. Every row must have at least one column, because row[0] is
    // read directly.
    std::string s;
    for (const auto& row : rows)
        s += (s.empty() ? "" : ",") + row[0];
    return s;
}

// Builds a database path per process. Two test processes running at once then never share a SQLite
// file. For example, name "tx" in process 4242 gives "<folder>/tx-4242.db". The Windows calls get
// the path with a "Z:" prefix, while the caller receives it without one and puts it into the
// driver's Database= setting.
std::string SQLiteFile(const std::string& name) {
    std::string dir = BuildFolderUnix("da-components-tests");
    // The result is not checked, so a folder that already exists is simply reused.
    CreateDirectoryA(("Z:" + dir).c_str(), nullptr);
    std::string file = dir + "/" + name + "-" + std::to_string(GetCurrentProcessId()) + ".db";
    // Deletes any file left under this name, so each call starts the caller on an empty database.
    // A second call with the same name in the same process wipes the first call's file.
    DeleteFileA(("Z:" + file).c_str());
    return file;
}

// An empty user selects the server's own user and password, and the password argument is then
// ignored. For example, ConnectPostgres(c) logs in as server.User, and ConnectPostgres(c,
// "vz_failover", "vz-failover") logs in as that role.
void ConnectPostgres(TOdbcDAConnection& connection, const std::string& user = "",
                     const std::string& password = "") {
    const PostgresServer& server = PostgresServer::Get();
    connection.SetServer(server.ServerText());
    connection.SetUsername(user.empty() ? server.User : user);
    connection.SetPassword(user.empty() ? server.Password : password);
    // An explicit connect. Later Postgres tests expect ConnectCount() to be exactly 1 after it and
    // to stay there through statements, lists and procedure calls.
    connection.Connect();
}

// Each changed text run on the server: the rows it gives.
void CheckRoutinesOnServer(TOdbcDAConnection& connection) {
    // The table is dropped first because the PostgreSQL server keeps it between runs. The three
    // rows 1, 2 and 3 let each rewritten text show by its result whether its condition or order
    // landed in the right place.
    Exec(connection.Internal(), "DROP TABLE IF EXISTS vz_text");
    Exec(connection.Internal(), "CREATE TABLE vz_text (a INTEGER)");
    Exec(connection.Internal(), "INSERT INTO vz_text VALUES (1)");
    Exec(connection.Internal(), "INSERT INTO vz_text VALUES (2)");
    Exec(connection.Internal(), "INSERT INTO vz_text VALUES (3)");
    // The first case ends in a line comment: a condition appended after "-- all" would be
    // commented out and return 1,2,3 instead of 1. The second must put its condition before ORDER
    // BY, past a comment and a CR LF, so a>1 and a<3 leave only 2. The fourth expects 3 alone.
    // Without brackets around the existing OR, "a=1 OR a=3 AND a>1" would also return 1 under SQL
    // precedence.
    struct Case {
        // The text produced by the routine, run as is. Only the rows it returns are checked, not
        // its spelling. In the third case the WHERE touches parentheses with no spaces, and a>1
        // with a<>2 must leave 3.
        AnsiString sql;
        // Expected first-column values in order, joined as Joined does. The ORDER BY cases check
        // that the new order goes before LIMIT. Descending with LIMIT 2 gives "3,2". A text
        // without any ORDER BY, filtered to a<3 and limited to 1 row, gives "2".
        const char* rows;
    } cases[] = {
        {SqlAppendCondition("SELECT a FROM vz_text -- all", "a=1"), "1"},
        {SqlAppendCondition("SELECT a FROM vz_text WHERE a>1 -- more\r\nORDER BY a", "a<3"), "2"},
        {SqlAppendCondition("SELECT a FROM vz_text WHERE(a>1)ORDER BY a", "a<>2"), "3"},
        {SqlAppendCondition("SELECT a FROM vz_text WHERE a=1 OR a=3 ORDER BY a", "a>1"), "3"},
        {SqlRemoveWhereClause("SELECT a FROM vz_text WHERE (a=1)ORDER BY a"), "1,2,3"},
        {SqlReplaceOrderBy("SELECT a FROM vz_text ORDER BY a LIMIT 2", "a DESC"), "3,2"},
        {SqlReplaceOrderBy("SELECT a FROM vz_text WHERE a<3 LIMIT 1", "a DESC"), "2"},
    };
    // The rewritten SQL is streamed into the failure message, so a wrong row list shows the text
    // that produced it.
    for (const Case& c : cases)
        EXPECT_EQ(Joined(QueryRows(connection.Internal(), c.sql)), c.rows) << c.sql;
}

} // namespace

// Runs the same rewrite checks through the SQLite3 ODBC driver, on a fresh database file.
TEST(DAComponentsSQLite, ChangedTextsGiveTheExpectedRows) {
    TOdbcDAConnection connection;
    connection.SetServer(("DRIVER={SQLite3};Database=" + SQLiteFile("text")).c_str());
    connection.Connect();
    CheckRoutinesOnServer(connection);
}

// In disconnected mode the uses are counted. The connection opens on the first AcquireUse and
// closes when the count drops back to zero.
TEST(DAComponentsSQLite, DisconnectedModeClosesAfterTheLastUse) {
    TOdbcDAConnection connection;
    connection.SetServer(("DRIVER={SQLite3};Database=" + SQLiteFile("use")).c_str());
    connection.Options()->SetDisconnectedMode(true);
    // The first use opens the connection. The second only raises the count, so one more release is
    // needed before it closes.
    connection.AcquireUse();
    connection.AcquireUse();
    Exec(connection.Internal(), "CREATE TABLE t (a INTEGER)");
    // One use is still held, so the connection must stay open.
    connection.ReleaseUse();
    EXPECT_TRUE(connection.Connected());
    // The last use is released, so disconnected mode closes the connection.
    connection.ReleaseUse();
    EXPECT_FALSE(connection.Connected());

    // A failed connect gives its use back.
    connection.SetServer("DRIVER={No Such Driver};Database=x");
    // The connect inside AcquireUse fails on the unknown driver. A count of 0 afterwards shows the
    // failed attempt left no use behind that could hold a later connection open.
    EXPECT_THROW(connection.AcquireUse(), EDAError);
    EXPECT_EQ(connection.ConnectCount(), 0);
    EXPECT_FALSE(connection.Connected());
}

// The same rewrite checks against PostgreSQL, where the tables persist between runs.
TEST(DAComponentsPostgres, ChangedTextsGiveTheExpectedRows) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    CheckRoutinesOnServer(connection);
}

namespace {

// Local failover with a handler that asks for the statement again and counts its calls.
void ReexecuteOnLoss(TOdbcDAConnection& worker, int& lost) {
    // Local failover must be on before the handler's retry mode has any effect. The test without a
    // handler shows that turning it on alone ends in an error and a disconnect.
    worker.Options()->LocalFailover = true;
    // Captures lost by reference and raises it once for each loss the component reports. Tests
    // compare it against the limit on reconnects. rmReconnectExecute asks the component to
    // reconnect and run the statement again.
    worker.OnConnectionLost = [&lost](TObject*, TComponent*, TConnLostCause, TRetryMode& mode) {
        ++lost;
        mode = rmReconnectExecute;
    };
}

// Each test gets a fresh admin connection. It ends worker sessions and reads pg_stat_activity,
// independent of the worker being tested.
class Failover : public testing::Test {
protected:
    void SetUp() override {
        const PostgresServer& server = PostgresServer::Get();
        // The admin credentials let this connection end sessions that belong to the worker's user.
        ConnectPostgres(admin, server.AdminUser, server.AdminPassword);
    }
    void Kill(TOdbcDAConnection& worker) {
        // The pid is read from the worker's own session, so the terminate call below hits exactly
        // that backend.
        std::string pid = QueryValue(worker.Internal(), "SELECT pg_backend_pid()");
        // CASE turns the boolean into "1" or "0" for a string compare. A failed ASSERT here
        // returns only from Kill; the calling test goes on.
        ASSERT_EQ("1", QueryValue(admin.Internal(),
                                  "SELECT CASE WHEN pg_terminate_backend(" + pid + ") THEN 1 ELSE 0 END"));
        // The backend is gone once the server no longer lists it.
        for (int i = 0; i < 100; ++i) {
            // Polls up to 100 times, 20 ms apart, about two seconds in all. If the session is
            // still listed after that, Kill returns anyway without reporting a failure.
            if (QueryValue(admin.Internal(), "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) ==
                "0")
                return;
            Sleep(20);
        }
    }
    // Runs sql through a statement component; answers how often the command ran. The connection's
    // use count is back where it was whatever the outcome.
    int Run(TOdbcDAConnection& worker, const std::string& sql) {
        // The use count before the run. Both outcomes below are checked against it, so a statement
        // that fails or reconnects cannot leave an extra use behind.
        const int count = worker.ConnectCount();
        int runs = 0;
        // Has no owner and lives only for this call, so it is destroyed on return or on a throw.
        TCustomDASQL statement(nullptr);
        statement.SetConnection(&worker);
        statement.SQL()->SetText(sql.c_str());
        // The bool argument is ignored, so every call to the handler counts. Where a session was
        // lost and the statement ran again, the tests expect 2.
        statement.AfterExecute = [&](TObject*, bool) { ++runs; };
        try {
            statement.Execute();
        } catch (...) {
            // If the component gave up and disconnected, no use may remain, so the count must be
            // 0. Otherwise it must be back at its starting value. For example, local failover
            // without a handler throws and ends at 0.
            EXPECT_EQ(worker.Connected() ? count : 0, worker.ConnectCount());
            // Rethrows so the calling test's EXPECT_THROW still sees the EDAError.
            throw;
        }
        // A successful run, including one that reconnected on the way, must leave the count
        // unchanged.
        EXPECT_EQ(count, worker.ConnectCount());
        return runs;
    }
    // Connected in SetUp, and a fresh one for each test, so one test's terminated sessions never
    // affect the next.
    TOdbcDAConnection admin;
};

} // namespace

TEST_F(Failover, WithoutLocalFailoverTheErrorComesOnceAndTheNextStatementRuns) {
    TOdbcDAConnection worker;
    ConnectPostgres(worker);
    std::string before = QueryValue(worker.Internal(), "SELECT pg_backend_pid()");
    Kill(worker);
    // Without local failover the first statement after the kill reports the lost session as an
    // error.
    EXPECT_THROW(Run(worker, "SELECT 1"), EDAError);
    // Unlike the local-failover case below, the component still reports itself as connected after
    // the error.
    EXPECT_TRUE(worker.Connected());
    // The next statement runs exactly once, on a session the connection opened without being
    // asked.
    EXPECT_EQ(1, Run(worker, "SELECT 1"));
    // A different backend pid proves the statement ran on a new server session.
    EXPECT_NE(before, QueryValue(worker.Internal(), "SELECT pg_backend_pid()"));
}

TEST_F(Failover, LocalFailoverWithoutHandlerRaisesAndDisconnects) {
    TOdbcDAConnection worker;
    // Local failover is set before connecting, and no OnConnectionLost handler is assigned.
    worker.Options()->LocalFailover = true;
    ConnectPostgres(worker);
    Kill(worker);
    EXPECT_THROW(Run(worker, "SELECT 1"), EDAError);
    // With no handler to ask for a retry, the component drops the connection instead of keeping
    // it.
    EXPECT_FALSE(worker.Connected());
}

TEST_F(Failover, ReexecuteRunsTheStatementOnANewSessionIdleAndDuringIt) {
    // false ends the session while it is idle, before the statement is sent. true ends it while
    // the statement sleeps on the server. std::to_string of the bool gives "0" or "1", so the
    // tables are vz_runs_0 and vz_runs_1.
    for (bool during : {false, true}) {
        SCOPED_TRACE(during ? "during pg_sleep" : "idle");
        TOdbcDAConnection worker;
        int lost = 0;
        ReexecuteOnLoss(worker, lost);
        ConnectPostgres(worker);
        Exec(worker.Internal(), "DROP TABLE IF EXISTS vz_runs_" + std::to_string(during));
        Exec(worker.Internal(), "CREATE TABLE vz_runs_" + std::to_string(during) + " (v INTEGER)");
        // The session in use before the loss. The last checks compare the new pid against it.
        std::string pid = QueryValue(worker.Internal(), "SELECT pg_backend_pid()");
        int runs = 0;
        if (!during) {
            Kill(worker);
            runs = Run(worker, "INSERT INTO vz_runs_0 VALUES (1)");
        } else {
            // The admin ends the session while the statement sleeps on the server: once the server
            // lists the session as running it.
            std::thread killer([&] {
                // The admin is used only by this thread until the join. Polling stops after 30000
                // ms by GetTickCount. The unsigned DWORD subtraction still measures elapsed time
                // correctly if the tick count wraps around.
                const std::string sleeping = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid +
                                             " AND state = 'active' AND query LIKE '%pg_sleep%'";
                for (DWORD start = GetTickCount();
                     QueryValue(admin.Internal(), sleeping) == "0" && GetTickCount() - start < 30000;)
                    Sleep(5);
                // Terminates even if the poll timed out. The result is not checked; the
                // expectations after the join show whether the kill landed.
                QueryValue(admin.Internal(), "SELECT pg_terminate_backend(" + pid + ")");
            });
            // Only the first session sleeps, and longer than the killer may take to find it: the
            // kill lands in the sleep however slowly either side runs. The new session, which
            // has no such setting, runs the statement without a sleep.
            Exec(worker.Internal(), "SET vz_test.sleep = 60");
            // Custom dotted settings in PostgreSQL need no declaration and last only for the
            // session. On the new session current_setting with missing_ok true returns NULL,
            // coalesce turns that into '0', and pg_sleep(0) returns at once.
            runs = Run(worker, "INSERT INTO vz_runs_1 SELECT 1 FROM "
                               "pg_sleep(coalesce(current_setting('vz_test.sleep', true), '0')::float8)");
            // Joined before any expectation, so the killer's admin queries have finished and the
            // admin connection is free again.
            killer.join();
        }
        // Two runs: the attempt lost with the session, then the rerun. A count of 1 row shows the
        // lost insert left nothing behind and the rerun was not doubled.
        EXPECT_EQ(2, runs);
        EXPECT_EQ(1, lost);
        EXPECT_TRUE(worker.Connected());
        EXPECT_NE(pid, QueryValue(worker.Internal(), "SELECT pg_backend_pid()"));
        EXPECT_EQ("1",
                  QueryValue(worker.Internal(), "SELECT count(*) FROM vz_runs_" + std::to_string(during)));
    }
}

TEST_F(Failover, StatementInATransactionIsNotRunAgain) {
    TOdbcDAConnection worker;
    int lost = 0;
    ReexecuteOnLoss(worker, lost);
    ConnectPostgres(worker);
    Exec(worker.Internal(), "DROP TABLE IF EXISTS vz_lost_tx");
    Exec(worker.Internal(), "CREATE TABLE vz_lost_tx (v INTEGER)");
    // The provider's own transaction behind the connection, started directly rather than through a
    // component.
    TCRTransaction* transaction = worker.Internal().GetInternalTransaction();
    transaction->StartTransaction();
    // The first insert belongs to the open transaction and dies uncommitted with the session.
    Run(worker, "INSERT INTO vz_lost_tx VALUES (1)");
    Kill(worker);
    // Running the second insert again on a new session would drop the first without notice. So the
    // component raises an error and never asks the handler, which lost == 0 confirms.
    EXPECT_THROW(Run(worker, "INSERT INTO vz_lost_tx VALUES (2)"), EDAError);
    EXPECT_EQ(0, lost);
    EXPECT_FALSE(transaction->GetInTransaction());
    // Counted through the admin, independent of the worker's state. 0 rows shows the first insert
    // was rolled back with the killed session.
    EXPECT_EQ("0", QueryValue(admin.Internal(), "SELECT count(*) FROM vz_lost_tx"));
}

TEST_F(Failover, StatementThatEndsItsOwnSessionStopsAfterTheBoundedReruns) {
    TOdbcDAConnection worker;
    int lost = 0;
    ReexecuteOnLoss(worker, lost);
    ConnectPostgres(worker);
    // Each rerun ends its own session again, so reconnects never settle.
    EXPECT_THROW(Run(worker, "SELECT pg_terminate_backend(pg_backend_pid())"), EDAError);
    // The handler sees the first loss and one more after each of the bounded reruns, one more than
    // the limit. The role test below expects exactly the limit, because there the reconnects
    // themselves fail.
    EXPECT_EQ(TCustomDAConnection::MaxFailoverAttempts + 1, lost);
    EXPECT_FALSE(worker.Connected());
}

TEST_F(Failover, RoleThatMayNoLongerLogInStopsAfterTheBoundedReconnects) {
    // Dropped first so a run that stopped early does not block CREATE ROLE.
    Exec(admin.Internal(), "DROP ROLE IF EXISTS vz_failover");
    Exec(admin.Internal(), "CREATE ROLE vz_failover LOGIN PASSWORD 'vz-failover'");
    TOdbcDAConnection worker;
    int lost = 0;
    ReexecuteOnLoss(worker, lost);
    ConnectPostgres(worker, "vz_failover", "vz-failover");
    // Revoking LOGIN leaves the open session alive. Only the reconnect after the kill is refused.
    Exec(admin.Internal(), "ALTER ROLE vz_failover NOLOGIN");
    Kill(worker);
    EXPECT_THROW(Run(worker, "SELECT 1"), EDAError);
    // Each reconnect fails at login, so the handler count equals the limit rather than one above
    // it.
    EXPECT_EQ(TCustomDAConnection::MaxFailoverAttempts, lost);
    EXPECT_FALSE(worker.Connected());
    worker.Disconnect();
    Exec(admin.Internal(), "DROP ROLE vz_failover");
}

namespace {

// The driver a Transactions test runs on. It selects the connect path in Open and the suffix of
// the test name.
enum Server { sSQLite, sPostgres };

// A transaction component of its own, driving a provider transaction object.
class TOdbcDATransaction : public TDATransaction {
public:
    VZ_CLASS(TOdbcDATransaction, TDATransaction)
    TOdbcDATransaction() : TDATransaction(nullptr) {}

protected:
    // Answers the ODBC provider's transaction class, tying the component to that provider.
    TClass GetInternalTransactionClass() override { return TODBCTransaction::StaticClass(); }
};

class Transactions : public testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        // A fresh file for every test. Only the SQLite branch of Open uses it; for PostgreSQL it
        // is built but not read.
        file = SQLiteFile("tx");
        Open(a);
        Open(b);
        // Dropped and recreated through a, because the PostgreSQL table survives between tests and
        // parameter values.
        Exec(a->Internal(), "DROP TABLE IF EXISTS vz_datx");
        Exec(a->Internal(), "CREATE TABLE vz_datx (v INTEGER)");
    }
    // Assigning a new object destroys any connection c held before. SeenFromASecondConnection
    // relies on this after a Disconnect or a reset.
    void Open(std::unique_ptr<TOdbcDAConnection>& c) {
        c = std::make_unique<TOdbcDAConnection>();
        if (GetParam() == sPostgres)
            ConnectPostgres(*c);
        else {
            c->SetServer(("DRIVER={SQLite3};Database=" + file).c_str());
            c->Connect();
        }
    }
    // Reads through b, which never joins a's transaction, so it sees only committed rows.
    std::string Seen() { return Joined(QueryRows(b->Internal(), "SELECT v FROM vz_datx ORDER BY v")); }
    std::string file;
    std::unique_ptr<TOdbcDAConnection> a, b;
};

} // namespace

TEST_P(Transactions, SeenFromASecondConnection) {
    // Starts the transaction of a's default transaction component.
    a->StartTransaction();
    EXPECT_TRUE(a->GetInTransaction());
    // A second start while one is running throws instead of nesting.
    EXPECT_THROW(a->StartTransaction(), Exception);
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (1)");
    // The insert is not committed yet, so the second connection sees nothing.
    EXPECT_EQ("", Seen());
    a->Commit();
    EXPECT_FALSE(a->GetInTransaction());
    EXPECT_EQ("1", Seen());

    a->StartTransaction();
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (2)");
    // Value 2 is rolled back, so only 1 stays visible.
    a->Rollback();
    EXPECT_EQ("1", Seen());
    // Auto-commit is back after the transaction.
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (3)");
    // Value 3 became visible without a commit, which shows auto-commit is back on.
    EXPECT_EQ("1,3", Seen());

    // Closing the connection, and destroying it, rolls back by the default close action.
    a->StartTransaction();
    // Value 4 is written inside a transaction, then the connection is closed with that transaction
    // still running.
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (4)");
    a->Disconnect();
    EXPECT_EQ("1,3", Seen());
    // Replaces the closed connection with a fresh one on the same database.
    Open(a);
    a->StartTransaction();
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (5)");
    // Destroying the connection with value 5 uncommitted also takes the rollback path.
    a.reset();
    EXPECT_EQ("1,3", Seen());

    // A commit as the close action keeps the rows.
    Open(a);
    // The close action belongs to the default transaction component, so the following Disconnect
    // commits value 6.
    a->DefaultTransaction()->DefaultCloseAction = taCommit;
    a->StartTransaction();
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (6)");
    a->Disconnect();
    EXPECT_EQ("1,3,6", Seen());
}

TEST_P(Transactions, OwnTransactionComponentAndImplicitUse) {
    TOdbcDATransaction t;
    t.SetDefaultConnection(a.get());
    // The count includes the internal default transaction as well as t: 2 in total, 1 once the
    // default is subtracted.
    EXPECT_EQ(1, a->TransactionCount() - 1) << "beside the internal default";
    // From here a's own StartTransaction, Commit and Rollback act on t.
    a->SetDefaultTransaction(&t);
    EXPECT_EQ(&t, a->DefaultTransaction());

    // An implicit user starts it and its statement commits it.
    t.AcquireTransaction();
    // Acquiring it starts it, but as an implicit start.
    EXPECT_TRUE(t.Active());
    EXPECT_FALSE(t.ExplicitlyStarted());
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (1)");
    EXPECT_EQ("", Seen());
    // With true, the implicitly started transaction is committed and ends, so value 1 becomes
    // visible to b.
    t.AutoCommitTransaction(true);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ("1", Seen());

    // Inside an explicit transaction a statement that does not commit counts as uncommitted.
    a->StartTransaction();
    // a's StartTransaction now acts on t, so t becomes active as an explicit transaction.
    EXPECT_TRUE(t.Active());
    // The connection's internal default transaction refuses to start while t is running on it.
    EXPECT_THROW(a->InternalDefaultTransaction()->StartTransaction(), Exception)
        << "one transaction at a time on this connection";
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (2)");
    // With false, the statement's work is counted as uncommitted rather than committed. The
    // explicit transaction stays open, and the Rollback below drops value 2.
    t.AutoCommitTransaction(false);
    EXPECT_EQ(1, t.UncommittedCount());
    t.Rollback();
    EXPECT_EQ("1", Seen());

    // A closed connection outside disconnected mode cannot carry a transaction.
    a->Disconnect();
    // Outside disconnected mode a closed connection is not reopened for the transaction, so
    // StartTransaction must throw.
    try {
        t.StartTransaction();
        FAIL() << "started";
    } catch (const Exception& e) {
        EXPECT_EQ(AnsiString(e.Message()), "One of the connections in the transaction is not active");
    }
    // In disconnected mode the transaction holds the connection open while it runs.
    a->Options()->SetDisconnectedMode(true);
    // In disconnected mode the start opens the closed connection.
    t.StartTransaction();
    EXPECT_TRUE(a->Connected());
    Exec(a->Internal(), "INSERT INTO vz_datx VALUES (3)");
    t.Commit();
    EXPECT_EQ("1,3", Seen());
    // The commit ended the transaction's use, so disconnected mode closes the connection again.
    EXPECT_FALSE(a->Connected());
    // t is a local and is destroyed before the fixture's connection, so the connection is pointed
    // away from it first.
    a->SetDefaultTransaction(nullptr);
}

// Names the cases Drivers/Transactions.<test>/SQLite and .../Postgres.
INSTANTIATE_TEST_SUITE_P(Drivers, Transactions, testing::Values(sSQLite, sPostgres),
                         [](const auto& info) { return info.param == sSQLite ? "SQLite" : "Postgres"; });

namespace {

// Each test starts on a new file holding table t with the single row (1, 'one', NULL), and a
// disconnected connection.
class SQLComponent : public testing::Test {
protected:
    void SetUp() override {
        connection.SetServer(("DRIVER={SQLite3};Database=" + SQLiteFile("sql")).c_str());
        connection.Connect();
        Exec(connection.Internal(), "CREATE TABLE t (k INTEGER PRIMARY KEY, s VARCHAR(20), d DATE)");
        Exec(connection.Internal(), "INSERT INTO t VALUES (1, 'one', NULL)");
        // Left closed, so tests can check that statements open the connection themselves and how
        // ConnectCount changes.
        connection.Disconnect();
    }
    TOdbcDAConnection connection;
};

} // namespace

TEST_F(SQLComponent, UseComesBackAfterEveryOutcome) {
    struct Case {
        const char* name;
        const char* sql;
        bool dateParam; // a value the parameter write cannot convert
        bool prepareFirst;
        bool fails;
    };
    // "fails at execute (key)" always inserts 1 + 0 * k = 1 and so collides with the existing
    // row's primary key. "fails at parameter write" hands a non-date string to a ftDate parameter.
    const Case cases[] = {
        {"runs", "INSERT INTO t (k, s) VALUES (:k, 'x')", false, false, false},
        {"prepared, runs", "INSERT INTO t (k, s) VALUES (:k, 'x')", false, true, false},
        {"fails at prepare", "INSERT INTO no_such_table VALUES (:k)", false, true, true},
        {"fails at execute", "INSERT INTO no_such_table VALUES (:k)", false, false, true},
        {"fails at execute (key)", "INSERT INTO t (k) VALUES (1 + 0 * :k)", false, false, true},
        {"fails at parameter write", "UPDATE t SET d = :k", true, false, true},
        {"prepared, fails at parameter write", "UPDATE t SET d = :k", true, true, true},
    };
    // Raised before each non-date case, so the inserts get keys 11, 12 and so on, and a successful
    // run never collides with an earlier one.
    int key = 10;
    for (bool disconnectedMode : {false, true}) {
        connection.Options()->SetDisconnectedMode(disconnectedMode);
        // Normal mode is connected by hand and must stay open. Disconnected mode is left closed,
        // so every statement has to open and close it.
        if (!disconnectedMode) connection.Connect();
        // Explicit connects count here. Every case must bring the count back to this value.
        const int base = connection.ConnectCount();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (disconnectedMode ? ", disconnected mode" : ""));
            TCustomDASQL sql(nullptr);
            sql.SetConnection(&connection);
            sql.SQL()->SetText(c.sql);
            // Every text has exactly one parameter, k, so Items(0) below is that parameter.
            ASSERT_EQ(1, sql.Params()->Count());
            if (c.dateParam) {
                sql.Params()->Items(0)->SetDataType(ftDate);
                sql.Params()->Items(0)->SetValue(Variant(AnsiString("not a date")));
            } else {
                sql.Params()->Items(0)->SetValue(Variant(++key));
            }
            bool failed = false;
            try {
                if (c.prepareFirst) sql.Prepare();
                sql.Execute();
            } catch (const Exception&) {
                failed = true;
            }
            EXPECT_EQ(c.fails, failed);
            // Unpreparing before the checks makes sure a prepared statement holds nothing that
            // could keep a use.
            sql.Unprepare();
            EXPECT_EQ(base, connection.ConnectCount());
            // Whatever the outcome, the connection is open in normal mode and closed in
            // disconnected mode.
            EXPECT_EQ(!disconnectedMode, connection.Connected());
        }
        // Closes the connection before the loop switches modes. In disconnected mode it is already
        // closed.
        connection.Disconnect();
    }
}

TEST_F(SQLComponent, TextParametersAndSizes) {
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&connection);
    // The trailing spaces and blank lines are trimmed from the text the command receives.
    sql.SQL()->SetText("UPDATE t SET s = :s WHERE k = :k OR s = :other \r\n \r\n");
    ASSERT_EQ(3, sql.Params()->Count());
    sql.ParamByName("s")->SetAsString("ABCDE");
    sql.ParamByName("k")->SetValue(Variant(1));
    sql.ParamByName("other")->SetDataType(ftString);
    sql.Prepare();
    EXPECT_EQ(AnsiString("UPDATE t SET s = :s WHERE k = :k OR s = :other"), sql.ICommand()->SQL());
    // The size follows the value's length: "ABCDE" gives 5.
    EXPECT_EQ(5, sql.ICommand()->GetParam(0)->GetSize());
    // A string parameter without a value takes its size from the connection.
    EXPECT_EQ(8000, sql.ICommand()->GetParam(2)->GetSize()) << "the connection's default";
    sql.Execute();
    // k = 1 matches the fixture's row, and the null other matches nothing, so exactly one row is
    // updated.
    EXPECT_EQ(1, sql.RowsAffected());
    EXPECT_EQ("ABCDE", QueryValue(connection.Internal(), "SELECT s FROM t WHERE k = 1"));

    // A disconnect unprepares a stand-alone statement.
    connection.Disconnect();
    // The statement has no owner and is not part of a dataset, so closing the connection drops its
    // prepared state.
    EXPECT_FALSE(sql.Prepared());

    // Without the parameter check a new text keeps the list; turning it on rescans and keeps the
    // values of the names that survive.
    sql.SetParamCheck(false);
    // With the check off, the old list of s, k and other stays even though the text now names s
    // and key.
    sql.SQL()->SetText("UPDATE t SET s = :s WHERE k = :key");
    EXPECT_EQ(3, sql.Params()->Count());
    sql.SetParamCheck(true);
    // The rescan keeps s with its value, adds key with no value, and drops k and other.
    ASSERT_EQ(2, sql.Params()->Count());
    EXPECT_EQ("ABCDE", sql.ParamByName("s")->GetAsString());
    EXPECT_TRUE(sql.ParamByName("key")->IsNull());

    // Macros reach the command expanded; a new value re-reads the text.
    sql.SQL()->SetText("UPDATE t SET s = 'm' WHERE &cond");
    // &cond is a macro, replaced by its value when the text reaches the command.
    sql.MacroByName("cond")->SetValue("k = 1");
    sql.Execute();
    // The command received the expanded text, not the &cond placeholder.
    EXPECT_EQ(AnsiString("UPDATE t SET s = 'm' WHERE k = 1"), sql.ICommand()->SQL());
    EXPECT_EQ("m", QueryValue(connection.Internal(), "SELECT s FROM t WHERE k = 1"));
}

TEST_F(SQLComponent, ConnectionExecOperations) {
    // Values are matched to the text's parameters in order, k then s. The result is Null for a
    // statement that returns no value.
    EXPECT_TRUE(
        connection.ExecSQL("INSERT INTO t (k, s) VALUES (:k, :s)", {Variant(5), Variant(AnsiString("five"))})
            .IsNull());
    // Pairs of name and value, in any order: here k comes before s, unlike the text.
    EXPECT_TRUE(connection
                    .ExecSQLNamed("UPDATE t SET s = :s WHERE k = :k",
                                  {Variant(AnsiString("k")), Variant(5), Variant(AnsiString("s")),
                                   Variant(AnsiString("FIVE"))})
                    .IsEmpty());
    EXPECT_EQ("FIVE", QueryValue(connection.Internal(), "SELECT s FROM t WHERE k = 5"));
    // A single Null value stands for no parameters at all.
    EXPECT_TRUE(connection.ExecSQLNamed("DELETE FROM t WHERE k = 5", {Variant::Null()}).IsEmpty());
    const std::string invalid =
        "Invalid Params array. Valid format: <Name1>,<Value1>[,<Name2>,<Value2>[...]]";
    // One element cannot form a name/value pair.
    EXPECT_EQ(invalid,
              MessageOf([&] { connection.ExecSQLNamed("DELETE FROM t", {Variant(AnsiString("k"))}); }));
    // Two elements, but the first is a number where a name belongs.
    EXPECT_EQ(invalid, MessageOf([&] {
                  connection.ExecSQLNamed("DELETE FROM t WHERE k = :k", {Variant(1), Variant(2)});
              }));
    // The DELETE above removed row 5, and neither refused call reached the server.
    EXPECT_EQ("0", QueryValue(connection.Internal(), "SELECT count(*) FROM t WHERE k = 5"));
    // ExecSQL opened the closed connection and kept it open without counting a use.
    EXPECT_EQ(0, connection.ConnectCount()) << "connected by the first use only";
    EXPECT_TRUE(connection.Connected());
}

TEST(DAComponentsPostgres, OutputParametersReadBack) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    // The function appends '-' and a to b, and sets c to a times 1.5. For a = 7 and b = 'x' it
    // returns "x-7" and 10.5.
    Exec(connection.Internal(),
         "CREATE OR REPLACE FUNCTION vz_sqlcalc(a integer, INOUT b varchar, OUT c double precision) "
         "AS $$ BEGIN b := b || '-' || a::text; c := a * 1.5; END $$ LANGUAGE plpgsql");
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&connection);
    // ODBC call escape syntax. The three named parameters follow the function's argument order.
    sql.SQL()->SetText("{call vz_sqlcalc(:a, :b, :c)}");
    ASSERT_EQ(3, sql.Params()->Count());
    sql.ParamByName("a")->SetValue(Variant(7));
    sql.ParamByName("a")->SetParamType(ptInput);
    sql.ParamByName("b")->SetAsString("x");
    sql.ParamByName("b")->SetParamType(ptInputOutput);
    // Room for the returned text, which is longer than the one-character input "x".
    sql.ParamByName("b")->SetSize(50);
    sql.ParamByName("c")->SetDataType(ftFloat);
    sql.ParamByName("c")->SetParamType(ptOutput);
    sql.Execute();
    EXPECT_EQ("x-7", sql.ParamByName("b")->GetAsString());
    EXPECT_DOUBLE_EQ(10.5, sql.ParamByName("c")->GetValue().AsDouble());
}

TEST(DAComponentsPostgres, ProcedureCallFromTheCurrentParameters) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    Exec(connection.Internal(),
         "CREATE OR REPLACE FUNCTION vz_sqlcalc(a integer, INOUT b varchar, OUT c double precision) "
         "AS $$ BEGIN b := b || '-' || a::text; c := a * 1.5; END $$ LANGUAGE plpgsql");
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&connection);
    // A call cannot be built without a procedure name.
    EXPECT_EQ("StoredProcName must be defined", MessageOf([&] { sql.CreateProcCall("", false); }));
    for (auto [name, type, dataType] :
         {std::tuple{"a", ptInput, ftInteger}, std::tuple{"b", ptInputOutput, ftString},
          std::tuple{"c", ptOutput, ftFloat}}) {
        // Params() hands back the base type, so the new item is cast to reach TDAParam's setters.
        auto* p = static_cast<TDAParam*>(sql.Params()->Add());
        p->SetName(name);
        p->SetParamType(type);
        p->SetDataType(dataType);
    }
    sql.ParamByName("b")->SetSize(50);
    // Builds the call text from the parameters already in the list. false is passed in both tests
    // that call it.
    sql.CreateProcCall("vz_sqlcalc", false);
    EXPECT_EQ(AnsiString("{call vz_sqlcalc(:a, :b, :c)}"), Trim(sql.SQL()->Text()));
    EXPECT_EQ(AnsiString("vz_sqlcalc"), sql.StoredProcName());
    // Setting the built text did not rescan away the parameters or their types.
    ASSERT_EQ(3, sql.Params()->Count()) << "the call text keeps the parameters";
    sql.ParamByName("a")->SetValue(Variant(4));
    sql.ParamByName("b")->SetAsString("y");
    // For a = 4 and b = 'y' the function gives "y-4" and 4 × 1.5 = 6.
    sql.Execute();
    EXPECT_EQ("y-4", sql.ParamByName("b")->GetAsString());
    EXPECT_DOUBLE_EQ(6.0, sql.ParamByName("c")->GetValue().AsDouble());
    // Neither building the call nor running it added a use beyond the explicit connect.
    EXPECT_EQ(1, connection.ConnectCount()) << "only the explicit connect";

    // The connection's calls take the parameters from the server's description.
    EXPECT_TRUE(connection.ExecProc("vz_sqlcalc", {Variant(2), Variant(AnsiString("z"))}).IsEmpty());
    // The connection's own command now holds the parameter list described by the server. The
    // positional values 2 and "z" went to a and b, giving "z-2" and 2 × 1.5 = 3.
    TDAParams* described = connection.Command()->Params();
    ASSERT_EQ(3, described->Count());
    EXPECT_EQ("z-2", described->Items(1)->GetAsString());
    EXPECT_DOUBLE_EQ(3.0, described->Items(2)->GetValue().AsDouble());
    // The names come from the described list rather than being written out, so the test does not
    // depend on how the server's description spells them. The results are "w-6" and 9.
    EXPECT_TRUE(
        connection
            .ExecProcNamed("vz_sqlcalc", {Variant(described->Items(0)->Name()), Variant(6),
                                          Variant(described->Items(1)->Name()), Variant(AnsiString("w"))})
            .IsEmpty());
    EXPECT_EQ("w-6", connection.Command()->Params()->Items(1)->GetAsString());
    // The procedure calls reused the open connection without taking a lasting use.
    EXPECT_EQ(1, connection.ConnectCount());
}

// A statement rebuilt from what its stored form keeps (its construction code sets the same values
// in the same order) runs as the original does.
TEST_F(SQLComponent, StoredValuesRoundTrip) {
    // A statement with both a parameter value and a macro value, so both kinds of stored data are
    // present.
    TCustomDASQL original(nullptr);
    original.SetConnection(&connection);
    original.SQL()->SetText("UPDATE t SET s = :s WHERE &cond");
    original.ParamByName("s")->SetAsString("stored");
    original.MacroByName("cond")->SetValue("k = 1");
    EXPECT_TRUE(original.IsParamDataStored());
    EXPECT_TRUE(original.IsMacroDataStored());
    // Neither a stored procedure name nor the is-query flag has been set, so neither is stored.
    EXPECT_FALSE(original.IsCommandStoredProcNameStored());
    EXPECT_FALSE(original.IsStoredProcIsQueryStored());

    TCustomDASQL rebuilt(nullptr);
    rebuilt.SetConnection(&connection);
    // Rebuilt in the same order: text first, then parameter data, then macro data.
    rebuilt.SQL()->SetText(original.SQL()->Text());
    rebuilt.SetParamData(original.Params());
    rebuilt.SetMacroData(original.Macros());
    rebuilt.Execute();
    // The macro was expanded and the parameter stayed a marker, and the update wrote "stored" to
    // row 1.
    EXPECT_EQ(AnsiString("UPDATE t SET s = :s WHERE k = 1"), rebuilt.ICommand()->SQL());
    EXPECT_EQ("stored", QueryValue(connection.Internal(), "SELECT s FROM t WHERE k = 1"));

    TCustomDASQL copy(nullptr);
    // Assign copies the connection, the parameter values and the macro values.
    copy.Assign(&original);
    EXPECT_EQ(&connection, copy.Connection());
    EXPECT_EQ("stored", copy.ParamByName("s")->GetAsString());
    EXPECT_EQ(AnsiString("k = 1"), copy.MacroByName("cond")->Value());

    TCustomDASQL empty(nullptr);
    // With no text, parameters or macros, nothing is marked for storing.
    EXPECT_FALSE(empty.IsParamDataStored() || empty.IsMacroDataStored());
}

namespace {
// An exact, case-sensitive compare of each entry; no quoting is stripped.
bool Contains(const TStrings& list, const char* name) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == name) return true;
    return false;
}
} // namespace

TEST(DAComponentsSQLite, NameListsFromTheCatalog) {
    TOdbcDAConnection connection;
    connection.SetServer(("DRIVER={SQLite3};Database=" + SQLiteFile("names")).c_str());
    // In disconnected mode only the uses below keep the connection open.
    connection.Options()->SetDisconnectedMode(true);
    connection.AcquireUse();
    Exec(connection.Internal(), "CREATE TABLE plain (a INTEGER)");
    // A table name with a space, created in double quotes.
    Exec(connection.Internal(), "CREATE TABLE \"with space\" (a INTEGER)");
    connection.ReleaseUse();
    TStringList names;
    connection.GetTableNames(names);
    EXPECT_TRUE(Contains(names, "plain")) << names.Text();
    // The list gives the spaced name in double quotes and the plain one without.
    EXPECT_TRUE(Contains(names, "\"with space\"")) << names.Text();
    // GetTableNames took its own use and closed the connection again when it ended.
    EXPECT_FALSE(connection.Connected()) << "the list's use ends";
}

TEST(DAComponentsPostgres, NameListsFromTheCatalog) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    // IF NOT EXISTS and OR REPLACE make the objects survive reruns on the persistent server.
    Exec(connection.Internal(), "CREATE TABLE IF NOT EXISTS vz_listed (a INTEGER)");
    Exec(connection.Internal(), "CREATE OR REPLACE FUNCTION vz_listed_fn(x integer) RETURNS integer "
                                "AS $$ SELECT x $$ LANGUAGE sql");
    TStringList names;
    connection.GetTableNames(names);
    EXPECT_TRUE(Contains(names, "vz_listed")) << names.Text();
    // true asks for qualified names. Either the schema prefix or the database and schema prefix is
    // accepted.
    connection.GetTableNames(names, true);
    EXPECT_TRUE(Contains(names, "public.vz_listed") ||
                Contains(names, (PostgresServer::Get().Database + ".public.vz_listed").c_str()))
        << names.Text();
    connection.GetStoredProcNames(names);
    EXPECT_TRUE(Contains(names, "vz_listed_fn")) << names.Text();
    // All three catalog lists reused the explicit connection without leaving a use.
    EXPECT_EQ(1, connection.ConnectCount());
}

namespace {

// Stands in for the unified query: its record set is the ODBC provider's.
class TOdbcDataSet : public TCustomDADataSet {
public:
    // An ODBC record set is plugged into the generic dataset, so the tests can drive datasets on
    // real drivers.
    VZ_CLASS(TOdbcDataSet, TCustomDADataSet)
    TOdbcDataSet() : TCustomDADataSet(nullptr) {}
    // Closed in the derived destructor, while the ODBC record set still exists.
    ~TOdbcDataSet() override { Close(); }
    // Requires a record set; RecordSetConnection below is the variant that tolerates there being
    // none.
    TCRCommand* Cmd() const { return RecordSet()->GetCommand(); }
    TCRConnection* RecordSetConnection() const {
        return RecordSet() ? RecordSet()->GetCommand()->GetConnection() : nullptr;
    }
    // Splits the text into lines and passes them as the dataset's SQL.
    void SetText(const char* sql) {
        TStringList lines;
        lines.SetText(sql);
        SetSQL(lines);
    }

protected:
    // Each dataset gets its own ODBC record set.
    TCRRecordSet* NewRecordSet() override { return new TODBCRecordSet(); }
    // Any dataset built as a copy of this one is of this class too.
    TCustomDADataSet* NewDataSet() override { return new TOdbcDataSet(); }
};

// Returns a connected SQLite database whose table t holds k = 1 to 50.
std::unique_ptr<TOdbcDAConnection> SQLiteWithRows(const char* name) {
    auto connection = std::make_unique<TOdbcDAConnection>();
    connection->SetServer(("DRIVER={SQLite3};Database=" + SQLiteFile(name)).c_str());
    connection->Connect();
    Exec(connection->Internal(), "CREATE TABLE t (k INTEGER)");
    // The recursive CTE counts i from 1 while i < 50, so it inserts 50 rows.
    Exec(connection->Internal(),
         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 50) "
         "INSERT INTO t SELECT i FROM c");
    return connection;
}

} // namespace

TEST(DAConnectionClients, ADestroyedConnectionLeavesNoClientBound) {
    auto connection = SQLiteWithRows("unbind");
    TOdbcDataSet open, closed;
    TCustomDASQL statement(nullptr);
    for (TOdbcDataSet* ds : {&open, &closed}) {
        ds->SetConnection(connection.get());
        ds->SetText("SELECT k FROM t");
    }
    statement.SetConnection(connection.get());
    statement.SQL()->SetText("SELECT 1");
    statement.Prepare();
    // Fetching one row at a time leaves the open dataset with rows still waiting on the connection
    // when it is destroyed.
    open.SetFetchRows(1);
    open.Open();
    // Destroys the connection while the open dataset, the closed one and the prepared statement
    // all point at it.
    connection.reset();

    EXPECT_EQ(nullptr, open.Connection());
    EXPECT_EQ(nullptr, closed.Connection());
    EXPECT_EQ(nullptr, statement.Connection());
    // The dataset that was open is closed, and the statement is no longer prepared.
    EXPECT_FALSE(open.Active());
    EXPECT_FALSE(statement.Prepared());
    // With no connection left, opening raises a database error.
    EXPECT_THROW(open.Open(), EDatabaseError);
}

TEST(DAConnectionClients, ClientsNeverHoldAnInternalConnectionThatIsGone) {
    auto connection = SQLiteWithRows("handover");
    TOdbcDataSet ds;
    ds.SetConnection(connection.get());
    ds.SetText("SELECT k FROM t");
    TCustomDASQL statement(nullptr);
    statement.SetConnection(connection.get());
    statement.SQL()->SetText("UPDATE t SET k = k");
    ds.Open();
    statement.Execute();
    // The dataset and the statement share the connection's one internal connection.
    ASSERT_EQ(&connection->Internal(), ds.RecordSetConnection());
    ASSERT_EQ(&connection->Internal(), statement.ICommand()->GetConnection());

    // A change of pooling drops the internal connection.
    connection->SetPooling(true);
    // Changing pooling dropped the internal connection, and both clients no longer point at it.
    EXPECT_EQ(nullptr, connection->InternalConnection());
    EXPECT_EQ(nullptr, ds.RecordSetConnection());
    EXPECT_EQ(nullptr, statement.ICommand()->GetConnection());

    // Opening again creates a new internal connection, which the clients take up.
    ds.Open();
    // Last fetches every row, so the count reflects all 50.
    ds.Last();
    EXPECT_EQ(50, ds.RecordCount());
    EXPECT_EQ(connection->InternalConnection(), ds.RecordSetConnection());
    statement.Execute();
    EXPECT_EQ(connection->InternalConnection(), statement.ICommand()->GetConnection());
    ds.Close();
    // Pooling is switched back off after the dataset is closed.
    connection->SetPooling(false);
}

// With FetchRows 1, a 20-row result read only to its first row leaves rows on the server. A new
// session could not serve them, so no reconnect is tried. Reading to the end, or fetching all
// rows, leaves nothing behind, and the statement runs again.
TEST_F(Failover, DataSetWithRowsLeftOnTheServerRulesOutTheReconnect) {
    struct Case {
        const char* name;
        bool fetchAll;
        bool readToEnd;
        bool reconnects;
    } cases[] = {
        {"rows left on the server", false, false, false},
        {"read to the end", false, true, true},
        {"fetching all", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOdbcDAConnection worker;
        int lost = 0;
        ReexecuteOnLoss(worker, lost);
        ConnectPostgres(worker);
        TOdbcDataSet ds;
        ds.SetConnection(&worker);
        ds.SetFetchRows(1);
        ds.SetFetchAll(c.fetchAll);
        ds.SetText("SELECT generate_series(1, 20) AS n");
        ds.Open();
        // Last reads all 20 rows, so nothing stays pending.
        if (c.readToEnd) ds.Last();
        Kill(worker);
        if (c.reconnects) {
            EXPECT_EQ(2, Run(worker, "SELECT 1"));
            EXPECT_EQ(1, lost);
            EXPECT_TRUE(worker.Connected());
        } else {
            EXPECT_THROW(Run(worker, "SELECT 1"), EDAError);
            EXPECT_EQ(0, lost);
            // The component gave up without asking the handler, dropped the connection and closed
            // the dataset.
            EXPECT_FALSE(worker.Connected());
            EXPECT_FALSE(ds.Active());
        }
    }
}

TEST_F(Failover, DataSetStatementIsRunAgainOnANewSession) {
    TOdbcDAConnection worker;
    int lost = 0;
    ReexecuteOnLoss(worker, lost);
    ConnectPostgres(worker);
    Exec(worker.Internal(), "DROP TABLE IF EXISTS vz_ds_runs");
    Exec(worker.Internal(), "CREATE TABLE vz_ds_runs (v INTEGER)");
    TOdbcDataSet ds;
    ds.SetConnection(&worker);
    ds.SetText("INSERT INTO vz_ds_runs VALUES (1)");
    // The dataset's execute must leave the use count where it found it, even across a reconnect.
    const int count = worker.ConnectCount();
    Kill(worker);
    // The session is already dead when the insert is sent. The dataset reconnects, runs it on the
    // new session, and raises no error.
    ds.Execute();
    EXPECT_EQ(1, lost);
    EXPECT_EQ(count, worker.ConnectCount());
    // Exactly one row: the lost attempt wrote nothing, and the rerun wrote once.
    EXPECT_EQ("1", QueryValue(worker.Internal(), "SELECT count(*) FROM vz_ds_runs"));
}

namespace {

// Its updater comes later: applying writes one row per pending record through the connection and
// records whether its own auto-commit was off meanwhile.
class TApplyingDataSet : public TOdbcDataSet {
public:
    // Applying is counted in applied. autoCommitWhileApplying records the state of the dataset's
    // own command at the time.
    VZ_CLASS(TApplyingDataSet, TOdbcDataSet)
    int value = 0;
    bool fails = false;
    int applied = 0;
    bool autoCommitWhileApplying = true;
    void ApplyCachedUpdates() override {
        ++applied;
        // Read from the dataset's own command. The apply test expects it off even when it was set
        // on beforehand.
        autoCommitWhileApplying = RecordSet()->GetCommand()->AutoCommit();
        // Fails before writing, so a failing dataset adds no row of its own.
        if (fails) DatabaseError("apply failed", this);
        // Writes through the same connection, so the row belongs to the connection's apply
        // transaction.
        Connection()->ExecSQL("INSERT INTO applied VALUES (:v)", {Variant(value)});
    }
};

class ApplyUpdates : public testing::Test {
protected:
    void SetUp() override {
        file = SQLiteFile("apply");
        // Both connections open the same file. The observer reads committed rows only when Applied
        // asks for them.
        for (TOdbcDAConnection* c : {&connection, &observer})
            c->SetServer(("DRIVER={SQLite3};Database=" + file).c_str());
        // The name appears in the ownership error checked below.
        connection.SetName("cn");
        connection.Connect();
        Exec(connection.Internal(), "CREATE TABLE applied (v INTEGER)");
        for (int i = 0; i < 3; ++i) {
            ds[i].SetName(("ds" + std::to_string(i)).c_str());
            // ds0 to ds2 write 1, 2 and 3, so the row list shows which datasets were applied.
            ds[i].value = i + 1;
            ds[i].SetConnection(&connection);
            ds[i].SetText("SELECT 1 AS one");
            // Only datasets with cached updates open take part in the connection's apply.
            ds[i].SetCachedUpdates(true);
            ds[i].Open();
        }
    }
    std::string Applied() {
        // Connected only for this read and closed again, so the observer holds no session while
        // the tests write.
        observer.Connect();
        std::string rows = Joined(QueryRows(observer.Internal(), "SELECT v FROM applied ORDER BY v"));
        observer.Disconnect();
        return rows;
    }
    std::string file;
    TOdbcDAConnection connection, observer;
    TApplyingDataSet ds[3];
};

} // namespace

TEST_F(ApplyUpdates, AllDataSetsInOneTransactionCommittedTogether) {
    ds[2].Close();
    TApplyingDataSet plain;
    plain.SetConnection(&connection);
    plain.SetText("SELECT 1 AS one");
    plain.Open();
    // Turned on beforehand. The apply must switch it off while writing, then put it back.
    ds[0].Cmd()->SetProp(prAutoCommit, true);
    connection.ApplyUpdates();
    EXPECT_EQ(1, ds[0].applied);
    EXPECT_EQ(1, ds[1].applied);
    EXPECT_EQ(0, ds[2].applied); // closed
    EXPECT_EQ(0, plain.applied); // no cached updates
    // ds0's own command had auto-commit off while it applied.
    EXPECT_FALSE(ds[0].autoCommitWhileApplying);
    // The setting was restored after the apply.
    EXPECT_TRUE(ds[0].Cmd()->AutoCommit());
    EXPECT_FALSE(connection.GetInTransaction());
    // Rows 1 and 2 were committed together; the closed ds2 and plain, which has no cached updates,
    // wrote nothing.
    EXPECT_EQ("1,2", Applied());
}

TEST_F(ApplyUpdates, AFailureRollsEveryDataSetBack) {
    ds[1].fails = true;
    // ds0 wrote its row before ds1 failed, and ds2 was never reached.
    EXPECT_THROW(connection.ApplyUpdatesFor({&ds[0], &ds[1], &ds[2]}), EDatabaseError);
    EXPECT_EQ(1, ds[0].applied);
    EXPECT_EQ(0, ds[2].applied);
    EXPECT_FALSE(connection.GetInTransaction());
    // ds0's row was rolled back together with the failed one.
    EXPECT_EQ("", Applied());

    // Nothing was lost: once the fault is gone the same updates go through.
    ds[1].fails = false;
    // All three apply now. ds0 applies a second time, and its earlier row was rolled back, so the
    // values appear once each.
    connection.ApplyUpdatesFor({&ds[0], &ds[1], &ds[2]});
    EXPECT_EQ("1,2,3", Applied());
}

TEST_F(ApplyUpdates, WithoutAutoCommitTheTransactionStaysOpen) {
    // With auto-commit off, the apply leaves its transaction running.
    connection.SetAutoCommit(false);
    connection.ApplyUpdatesFor({&ds[0]});
    EXPECT_TRUE(connection.GetInTransaction());
    connection.Commit();
    // The explicit Commit made value 1 visible to the observer.
    EXPECT_EQ("1", Applied());
}

TEST_F(ApplyUpdates, ADataSetOfAnotherConnectionStopsBeforeAnyTransaction) {
    // other is never connected. The ownership check runs before anything is opened or applied.
    TOdbcDAConnection other;
    other.SetName("other");
    other.SetServer(("DRIVER={SQLite3};Database=" + file).c_str());
    TApplyingDataSet foreign;
    foreign.SetName("foreign");
    foreign.SetConnection(&other);
    try {
        connection.ApplyUpdatesFor({&ds[0], &foreign});
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        // The message names the foreign dataset and the applying connection by their Name values.
        EXPECT_STREQ("Cannot update, foreign is not owned by cn", e.what());
    }
    EXPECT_EQ(0, ds[0].applied);
    EXPECT_FALSE(connection.GetInTransaction());
}

TEST(DBAccessUtils, StatementAndDataSetAnswerAlike) {
    auto connection = SQLiteWithRows("utils");
    TCustomDASQL statement(nullptr);
    statement.SetConnection(connection.get());
    TOdbcDataSet ds;
    ds.SetConnection(connection.get());
    // Both objects start with the connection closed, so Execute must open it.
    connection->Disconnect();
    // The same helpers are called on a statement and on a dataset and must answer alike.
    for (TObject* obj : {static_cast<TObject*>(&statement), static_cast<TObject*>(&ds)}) {
        SCOPED_TRACE(obj->ClassName().c_str());
        // The trailing spaces and CR LF are trimmed from the final SQL.
        TDBAccessUtils::GetSQL(obj)->SetText("UPDATE t SET k = k WHERE k <= :n  \r\n");
        AnsiString text;
        TDBAccessUtils::GetFinalSQL(obj, text);
        EXPECT_EQ("UPDATE t SET k = k WHERE k <= :n", text);
        ASSERT_EQ(1, TDBAccessUtils::GetParams(obj)->Count());
        TDBAccessUtils::GetParams(obj)->Items(0)->SetValue(Variant(3));
        TDBAccessUtils::Execute(obj);
        // k <= 3 matches 1, 2 and 3 of the 50 rows. Setting k = k leaves the data unchanged, so
        // the second object also gets 3.
        EXPECT_EQ(3, TDBAccessUtils::GetRowsAffected(obj));
    }
    TDBAccessUtils::SetAutoCommit(&statement, false);
    EXPECT_FALSE(statement.AutoCommit());
    TDBAccessUtils::SetAutoCommit(&ds, true);
    EXPECT_TRUE(TDBAccessUtils::GetICommand(&ds)->AutoCommit());
    EXPECT_EQ(ds.Cmd(), TDBAccessUtils::GetIRecordSet(&ds)->GetCommand());
    EXPECT_EQ(connection->InternalConnection(), TDBAccessUtils::GetIConnection(connection.get()));
    // Index 0 is the first connection of the default transaction, here the connection itself.
    EXPECT_EQ(connection.get(), TDBAccessUtils::GetConnection(connection->DefaultTransaction(), 0));

    // A closed connection opens for the dataset; a released use closes it in disconnected mode.
    connection->Disconnect();
    // CheckConnection opened the closed connection for the dataset.
    TDBAccessUtils::CheckConnection(&ds);
    EXPECT_TRUE(connection->Connected());
    connection->Disconnect();
    connection->Options()->SetDisconnectedMode(true);
    connection->AcquireUse();
    TDBAccessUtils::ReleaseUse(connection.get());
    // Releasing the only use closed the connection in disconnected mode.
    EXPECT_FALSE(connection->Connected());

    // Other objects and nil fail an assertion, naming the class.
    TStringList other;
    // Not a statement or a dataset, so the helper fails an assertion whose message names
    // TStringList.
    try {
        TDBAccessUtils::GetSQL(&other);
        ADD_FAILURE() << "no error";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("TStringList"), std::string::npos) << e.what();
    }
    // A null object fails the assertion as well, for each helper tried.
    EXPECT_THROW(TDBAccessUtils::Execute(nullptr), EAssertionFailed);
    EXPECT_THROW(TDBAccessUtils::GetIConnection(nullptr), EAssertionFailed);
    EXPECT_THROW(TDBAccessUtils::GetTablesInfo(nullptr), EAssertionFailed);

    // The tables info is the record set's own, made with it on first request.
    TOdbcDataSet fresh;
    // A dataset never opened, so it has no record set yet.
    fresh.SetConnection(connection.get());
    // Asking for the tables info creates the record set it belongs to.
    TCRTablesInfo* tables = TDBAccessUtils::GetTablesInfo(&fresh);
    ASSERT_NE(nullptr, TDBAccessUtils::GetIRecordSet(&fresh));
    EXPECT_EQ(tables, &TDBAccessUtils::GetIRecordSet(&fresh)->TablesInfo());
    // A second request returns the same object rather than a new one.
    EXPECT_EQ(tables, TDBAccessUtils::GetTablesInfo(&fresh));
}

TEST(DAComponentsSavepoints, RollbackToASavepointKeepsTheWorkBeforeIt) {
    for (bool postgres : {false, true}) {
        SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
        TOdbcDAConnection connection;
        if (postgres) {
            ConnectPostgres(connection);
        } else {
            connection.SetServer(("DRIVER={SQLite3};Database=" + SQLiteFile("savepoints")).c_str());
            connection.Connect();
        }
        Exec(connection.Internal(), "DROP TABLE IF EXISTS vz_sp");
        Exec(connection.Internal(), "CREATE TABLE vz_sp (v INTEGER)");
        // Trace: 1 is inserted, savepoint a, then 2, savepoint b, then 3. Releasing b keeps 3 as
        // part of a's scope, so rolling back to a drops 2 and 3 alike. 4 is added, and the commit
        // leaves 1 and 4.
        connection.StartTransaction();
        connection.ExecSQL("INSERT INTO vz_sp VALUES (1)");
        connection.Savepoint("a");
        connection.ExecSQL("INSERT INTO vz_sp VALUES (2)");
        connection.Savepoint("b");
        connection.ExecSQL("INSERT INTO vz_sp VALUES (3)");
        connection.ReleaseSavepoint("b");
        connection.RollbackToSavepoint("a");
        EXPECT_TRUE(connection.GetInTransaction());
        connection.ExecSQL("INSERT INTO vz_sp VALUES (4)");
        connection.Commit();
        EXPECT_FALSE(connection.GetInTransaction());
        EXPECT_EQ("1,4", Joined(QueryRows(connection.Internal(), "SELECT v FROM vz_sp ORDER BY v")));
    }
}

TEST(DAComponentsPostgres, IsolationLevelAndReadOnlyReachTheServerTransaction) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    TDATransaction* transaction = connection.DefaultTransaction();
    // Set before the start, so the server transaction begins with them.
    transaction->SetIsolationLevel(ilRepeatableRead);
    transaction->SetReadOnly(true);
    connection.StartTransaction();
    // PostgreSQL reports the level in lower case.
    EXPECT_EQ("repeatable read", QueryValue(connection.Internal(), "SHOW transaction_isolation"));
    // The ODBC provider keeps read-only without telling the server; the component's part is to
    // hand it on.
    Variant readOnly;
    // GetProp answers whether the property exists and writes its value into readOnly.
    ASSERT_TRUE(transaction->InternalTransaction()->GetProp(prTransactionReadOnly, readOnly));
    EXPECT_TRUE(readOnly.AsBoolean());
    connection.Rollback();
}

// Text blobs go to the server with LF line ends when the connection converts them; binary blobs
// and the caller's own value keep theirs.
TEST_F(SQLComponent, BlobParametersAndLineEnds) {
    // "a\r\nb" is 4 bytes. A converting connection sends a memo as "a\nb", 3 bytes. Without
    // conversion, or as a binary blob, all 4 bytes arrive.
    struct Case {
        TFieldType type;
        bool convertEOL;
        const char* stored; // length on the server
    } cases[] = {
        {ftMemo, true, "3"},
        {ftMemo, false, "4"},
        {ftBlob, true, "4"},
    };
    // The one explicit connect; the final check expects no further uses after three statements.
    connection.Connect();
    Exec(connection.Internal(), "CREATE TABLE m (n INTEGER, v BLOB)");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        connection.SetConvertEOL(c.convertEOL);
        TCustomDASQL sql(nullptr);
        sql.SetConnection(&connection);
        sql.SQL()->SetText("INSERT INTO m VALUES (:n, :v)");
        sql.ParamByName("n")->SetValue(Variant(++n));
        TDAParam* v = sql.ParamByName("v");
        v->SetDataType(c.type);
        v->SetParamType(ptInput);
        v->SetAsString("a\r\nb");
        // A blob parameter holds its data in a value object, which must exist once a string is
        // set.
        ASSERT_NE(v->GetValueObject(), nullptr);
        sql.Execute();
        // Only the copy sent to the server lost its CR; the parameter's value is unchanged.
        EXPECT_EQ(v->GetAsString(), "a\r\nb");
        EXPECT_EQ(QueryValue(connection.Internal(), "SELECT length(v) FROM m WHERE n = " + std::to_string(n)),
                  c.stored);
    }
    EXPECT_EQ(connection.ConnectCount(), 1);
}

namespace {
// A statement whose procedure call follows its parameters before each single execution.
class TRebuildingSQL : public TCustomDASQL {
public:
    // Lets a test choose whether the call text is rebuilt from the current parameters.
    VZ_CLASS(TRebuildingSQL, TCustomDASQL)
    explicit TRebuildingSQL(TComponent* owner) : TCustomDASQL(owner) {}
    // Read through NeedsProcCallRebuild before each execution.
    bool rebuild = true;

protected:
    bool NeedsProcCallRebuild() const override { return rebuild; }
};
} // namespace

TEST(DAComponentsPostgres, ProcedureCallFollowsAddedParametersWhenRebuilt) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    Exec(connection.Internal(), "DROP TABLE IF EXISTS vz_put_t");
    Exec(connection.Internal(), "CREATE TABLE vz_put_t (a integer, b integer)");
    Exec(connection.Internal(),
         "CREATE OR REPLACE FUNCTION vz_put(a integer, b integer DEFAULT 0) RETURNS void "
         "AS $$ INSERT INTO vz_put_t VALUES (a, b) $$ LANGUAGE sql");
    // Every combination of rebuilt or kept text with a prepared or unprepared statement. Each
    // starts from an empty table.
    for (bool rebuild : {true, false})
        for (bool prepared : {false, true}) {
            SCOPED_TRACE(std::string(rebuild ? "rebuilt" : "kept") + (prepared ? ", prepared" : ""));
            Exec(connection.Internal(), "DELETE FROM vz_put_t");
            TRebuildingSQL sql(nullptr);
            sql.rebuild = rebuild;
            sql.SetConnection(&connection);
            auto* a = static_cast<TDAParam*>(sql.Params()->Add());
            a->SetName("a");
            a->SetParamType(ptInput);
            a->SetDataType(ftInteger);
            // Built while a is the only parameter, so the call names just a.
            sql.CreateProcCall("vz_put", false);
            ASSERT_EQ(AnsiString("{call vz_put(:a)}"), Trim(sql.SQL()->Text()));
            a->SetValue(Variant(1));
            // In the prepared cases, preparation happens before b exists.
            if (prepared) sql.Prepare();
            auto* b = static_cast<TDAParam*>(sql.Params()->Add());
            b->SetName("b");
            b->SetParamType(ptInput);
            b->SetDataType(ftInteger);
            b->SetValue(Variant(5));
            if (rebuild) {
                sql.Execute();
                // Rebuilding added b to the call, so the function received 5 instead of its
                // default.
                EXPECT_EQ(AnsiString("{call vz_put(:a, :b)}"), Trim(sql.SQL()->Text()));
                EXPECT_EQ("vz_put", std::string(sql.StoredProcName().c_str()));
                EXPECT_EQ("1 5", QueryValue(connection.Internal(), "SELECT a || ' ' || b FROM vz_put_t"));
                // The rebuild kept the statement's prepared state as it was.
                EXPECT_EQ(sql.Prepared(), prepared);
            } else {
                // The text stays as it was made: the added value never reaches the procedure.
                sql.Execute();
                EXPECT_EQ(AnsiString("{call vz_put(:a)}"), Trim(sql.SQL()->Text()));
                // b's default of 0 applied, because the text never named b.
                EXPECT_EQ("1 0", QueryValue(connection.Internal(), "SELECT a || ' ' || b FROM vz_put_t"));
            }
            sql.Unprepare();
            // Every combination ran on the explicit connect without leaving a use.
            EXPECT_EQ(1, connection.ConnectCount());
        }
}

// One value per parameter and one run per execution: another iteration count is refused before
// anything reaches the server.
TEST_F(SQLComponent, IterationCountsOtherThanOneAreRefused) {
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&connection);
    sql.SQL()->SetText("INSERT INTO t (k, s) VALUES (:k, 'x')");
    sql.ParamByName("k")->SetValue(Variant(2));
    // Each count is refused with a message naming it, before the closed connection is opened.
    for (int iterations : {3, 0, -1})
        EXPECT_EQ("Unsupported iteration count " + std::to_string(iterations),
                  MessageOf([&] { sql.ExecuteIters(iterations); }));
    // No attempt opened the connection or left a use.
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(0, connection.ConnectCount());
    // One iteration is accepted and runs normally.
    sql.ExecuteIters(1);
    connection.Connect();
    // The fixture's row plus the row just inserted.
    EXPECT_EQ("2", QueryValue(connection.Internal(), "SELECT count(*) FROM t"));
}

// An input-output text blob goes with LF line ends and comes back with CR LF again; an output one
// loses what it held before and reads the server's value with CR LF.
TEST(DAComponentsPostgres, MemoParametersConvertTheirLineEndsBothWays) {
    TOdbcDAConnection connection;
    ConnectPostgres(connection);
    // The function returns the length the server saw and appends a newline and "z".
    Exec(connection.Internal(), "CREATE OR REPLACE FUNCTION vz_memo(INOUT t text, OUT n integer) AS $$ "
                                "BEGIN n := length(t); t := t || chr(10) || 'z'; END $$ LANGUAGE plpgsql");
    connection.SetConvertEOL(true);
    TCustomDASQL sql(nullptr);
    sql.SetConnection(&connection);
    sql.SQL()->SetText("{call vz_memo(:t, :n)}");
    TDAParam* t = sql.ParamByName("t");
    t->SetDataType(ftMemo);
    t->SetParamType(ptInputOutput);
    t->SetAsString("a\r\nb");
    sql.ParamByName("n")->SetDataType(ftInteger);
    sql.ParamByName("n")->SetParamType(ptOutput);
    sql.Execute();
    // The server saw "a\nb", 3 characters, so the CR was removed on the way in.
    EXPECT_EQ(3, sql.ParamByName("n")->GetValue().AsInteger());
    // The returned "a\nb\nz" came back with CR LF.
    EXPECT_EQ("a\r\nb\r\nz", t->GetAsString());

    Exec(connection.Internal(), "CREATE OR REPLACE FUNCTION vz_memo_out(a integer, OUT t text) AS $$ "
                                "BEGIN t := chr(10) || 'x' || chr(10) || a::text || chr(10); END $$ "
                                "LANGUAGE plpgsql");
    TCustomDASQL out(nullptr);
    out.SetConnection(&connection);
    out.SQL()->SetText("{call vz_memo_out(:a, :t)}");
    out.ParamByName("a")->SetValue(Variant(9));
    out.ParamByName("a")->SetParamType(ptInput);
    TDAParam* memo = out.ParamByName("t");
    memo->SetDataType(ftMemo);
    memo->SetParamType(ptOutput);
    // The earlier value is not sent, because the parameter is output-only.
    memo->SetAsString("left over from before");
    out.Execute();
    // Every LF in the server's "\nx\n9\n" became CR LF, and the old text is gone.
    EXPECT_EQ("\r\nx\r\n9\r\n", memo->GetAsString());

    // Binary output keeps its LF bytes.
    Exec(connection.Internal(), "CREATE OR REPLACE FUNCTION vz_bin_out(OUT b bytea) AS $$ "
                                "BEGIN b := decode('0a410a', 'hex'); END $$ LANGUAGE plpgsql");
    TCustomDASQL bin(nullptr);
    bin.SetConnection(&connection);
    bin.SQL()->SetText("{call vz_bin_out(:b)}");
    TDAParam* bytes = bin.ParamByName("b");
    bytes->SetDataType(ftBlob);
    bytes->SetParamType(ptOutput);
    bin.Execute();
    // The binary output keeps its bytes as they are, with no CR added.
    EXPECT_EQ("\nA\n", bytes->GetAsString());
}
