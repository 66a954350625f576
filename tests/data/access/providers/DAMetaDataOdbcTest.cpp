// The metadata component over the ODBC provider: SQLite and the private PostgreSQL server.
#include <windows.h>

#include "OdbcDAConnection.h"
#include "OdbcTestSupport.h"
#include "data/access/DAConnection.h"
#include "data/access/DAMetaData.h"
#include "data/access/DATransaction.h"
#include "data/access/providers/ODBCMetaData.h"
#include "platform/db/Fields.h"
#include "support/PostgresServer.h"

namespace {

enum MetaServer { msSQLite, msPostgres };

// Points the connection at the chosen server. For PostgreSQL it takes the shared server's text and
// login. For SQLite it uses a database file named after the process id, so concurrent test
// processes never share a file. The Windows file calls get the path with "Z:" put in front, while
// the driver string gets the path as BuildFolderUnix returns it.
void Point(TOdbcDAConnection& connection, MetaServer server) {
    if (server == msPostgres) {
        const PostgresServer& pg = PostgresServer::Get();
        connection.SetServer(pg.ServerText());
        connection.SetUsername(pg.User);
        connection.SetPassword(pg.Password);
        return;
    }
    std::string dir = BuildFolderUnix("da-components-tests");
    // The result is not checked, so a folder left by an earlier run does not stop the test.
    CreateDirectoryA(("Z:" + dir).c_str(), nullptr);
    std::string file = dir + "/metadata-" + std::to_string(GetCurrentProcessId()) + ".db";
    // Deleting any leftover file means every SetUp starts SQLite on an empty database.
    DeleteFileA(("Z:" + file).c_str());
    connection.SetServer(("DRIVER={SQLite3};Database=" + file).c_str());
}

// One field of every record, in order.
std::vector<std::string> Column(TDAMetaData& metaData, const char* name) {
    // Starts with First(), so it can be called again on the same open dataset and gives the same
    // rows, as the kinds checks below rely on.
    std::vector<std::string> values;
    for (metaData.First(); !metaData.Eof(); metaData.Next())
        values.push_back(metaData.FieldByName(name)->AsString().c_str());
    return values;
}

// Runs every test once per server. SetUp connects and recreates vz_component_meta with exactly the
// columns a and b, so the restricted catalog queries below have a known answer.
class MetaDataComponent : public testing::TestWithParam<MetaServer> {
protected:
    void SetUp() override {
        Point(connection, GetParam());
        connection.Connect();
        // Dropping first keeps the CREATE from failing on a table left by an earlier test or run.
        Exec(connection.Internal(), "DROP TABLE IF EXISTS vz_component_meta");
        Exec(connection.Internal(), "CREATE TABLE vz_component_meta (a INTEGER, b VARCHAR(20))");
    }
    TOdbcDAConnection connection;
};

TEST_P(MetaDataComponent, OpensTheKindWithItsRestrictionsAndClosesOnAChange) {
    TDAMetaData metaData(nullptr);
    metaData.SetConnection(&connection);
    // The kind is given with spaces around it, and the open still succeeds.
    metaData.SetMetaDataKind(" Tables ");
    metaData.Restrictions()->Add("TABLE_NAME=vz_component_meta");
    // The use count is taken before the open, so the check below shows the open took one use and
    // gave it back.
    const int uses = connection.ConnectCount();
    metaData.Open();
    EXPECT_EQ(Column(metaData, "TABLE_NAME"), std::vector<std::string>{"vz_component_meta"});
    // The use taken for the opening is given back.
    EXPECT_EQ(connection.ConnectCount(), uses);
    // No operation is left counted on the connection once the rows are read.
    EXPECT_EQ(connection.OperationCount(), 0);

    // Setting the same padded text again is not a change of kind, so the dataset stays open.
    metaData.SetMetaDataKind(" Tables "); // the same kind keeps it open
    EXPECT_TRUE(metaData.Active());
    metaData.SetMetaDataKind("Columns");
    EXPECT_FALSE(metaData.Active());
    metaData.Open();
    // With only TABLE_NAME restricted, the columns of vz_component_meta come back in table order.
    EXPECT_EQ(Column(metaData, "COLUMN_NAME"), (std::vector<std::string>{"a", "b"}));

    // Adding a restriction changes the query too, so it closes the dataset just as a change of
    // kind does.
    metaData.Restrictions()->Add("COLUMN_NAME=b");
    EXPECT_FALSE(metaData.Active());
    metaData.Open();
    EXPECT_EQ(Column(metaData, "COLUMN_NAME"), std::vector<std::string>{"b"});

    // The kinds list answers without a kind; reopening reads it again.
    metaData.SetMetaDataKind("");
    metaData.Open();
    // RecordCount equals the number of rows walked, so the count is complete as soon as the kinds
    // list is open.
    EXPECT_EQ(metaData.RecordCount(), static_cast<int>(Column(metaData, "METADATA_NAME").size()));
    EXPECT_EQ(Column(metaData, "METADATA_NAME").front(), "MetaDataKinds");
    // Closing and opening again reads the list anew, and its first row still names MetaDataKinds.
    metaData.Close();
    metaData.Open();
    EXPECT_EQ(Column(metaData, "METADATA_NAME").front(), "MetaDataKinds");
}

TEST_P(MetaDataComponent, ErrorsComeAfterTheUseIsGivenBack) {
    TDAMetaData metaData(nullptr);
    // With no connection the open fails before any kind is looked at.
    EXPECT_EQ(MessageOf([&] { metaData.Open(); }), "Connection is not defined");
    metaData.SetConnection(&connection);
    metaData.SetMetaDataKind("no such kind");
    const int uses = connection.ConnectCount();
    // An unknown kind raises only after the use taken for the opening is given back, so the count
    // and the operation count stay as they were.
    EXPECT_EQ(MessageOf([&] { metaData.Open(); }), "Unsupported metadata kind");
    EXPECT_FALSE(metaData.Active());
    EXPECT_EQ(connection.ConnectCount(), uses);
    EXPECT_EQ(connection.OperationCount(), 0);
    metaData.SetMetaDataKind("tables");
    metaData.Open();
    EXPECT_TRUE(metaData.Active());
}

// Disconnecting a normal connection closes every dataset open on it.
TEST_P(MetaDataComponent, DisconnectClosesUnlessTheConnectionWorksDisconnected) {
    TDAMetaData metaData(nullptr);
    metaData.SetConnection(&connection);
    metaData.SetMetaDataKind("tables");
    metaData.Restrictions()->Add("TABLE_NAME=vz_component_meta");
    metaData.Open();
    // The dataset was opened with a TABLE_NAME restriction, so its single row is known for the
    // later check.
    connection.Disconnect();
    EXPECT_FALSE(metaData.Active());

    // Disconnected mode ends the session after the opening itself: the rows stay.
    connection.Options()->SetDisconnectedMode(true);
    metaData.Open();
    // In disconnected mode the open connects, reads the rows and then disconnects again.
    EXPECT_FALSE(connection.Connected());
    // A second client's use ends the session again: the first keeps its rows.
    TDAMetaData other(nullptr);
    other.SetConnection(&connection);
    other.SetMetaDataKind("columns");
    // The second client's open connects and disconnects again. The first dataset's rows must
    // survive that session ending.
    other.Open();
    EXPECT_FALSE(connection.Connected());
    ASSERT_TRUE(metaData.Active());
    EXPECT_EQ(Column(metaData, "TABLE_NAME"), std::vector<std::string>{"vz_component_meta"});
    EXPECT_TRUE(other.Active());
}

// The name generator turns each parameter into the readable suffix used in the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, MetaDataComponent, testing::Values(msSQLite, msPostgres),
                         [](const testing::TestParamInfo<MetaServer>& info) {
                             return info.param == msSQLite ? "SQLite" : "PostgreSQL";
                         });

TEST(MetaDataComponentLinks, FreeingTheConnectionOrTransactionClearsTheLink) {
    // The connection and transaction are on the heap so that deleting them during the test shows
    // how the dataset reacts to its links being freed.
    auto* connection = new TOdbcDAConnection();
    Point(*connection, msSQLite);
    auto* transaction = new TDATransaction(nullptr);
    TDAMetaData metaData(nullptr);
    metaData.SetConnection(connection);
    metaData.SetTransaction(transaction);
    metaData.SetMetaDataKind("tables");
    metaData.Open();
    // Freeing the transaction only clears the link; the dataset stays open.
    delete transaction;
    EXPECT_EQ(metaData.Transaction(), nullptr);
    EXPECT_TRUE(metaData.Active());
    // Freeing the connection clears the link and closes the dataset, and a later open fails as if
    // no connection had ever been set.
    delete connection;
    EXPECT_EQ(metaData.Connection(), nullptr);
    EXPECT_FALSE(metaData.Active());
    EXPECT_EQ(MessageOf([&] { metaData.Open(); }), "Connection is not defined");
}

} // namespace

namespace {

// The session ends before the opening: with local failover and a handler that asks for a
// reconnect and a re-run, the opening reads the catalog on the new session.
TEST(MetaDataComponentPostgres, OpeningRunsAgainAfterALostSession) {
    // The admin login on its own connection is used to end the worker's backend from outside.
    const PostgresServer& server = PostgresServer::Get();
    TOdbcDAConnection admin;
    admin.SetServer(server.ServerText());
    admin.SetUsername(server.AdminUser);
    admin.SetPassword(server.AdminPassword);
    admin.Connect();
    TOdbcDAConnection worker;
    Point(worker, msPostgres);
    // Local failover together with a handler that sets rmReconnectExecute lets the open reconnect
    // and run again instead of failing. The handler counts its calls.
    worker.Options()->LocalFailover = true;
    int lost = 0;
    worker.OnConnectionLost = [&lost](TObject*, TComponent*, TConnLostCause, TRetryMode& mode) {
        ++lost;
        mode = rmReconnectExecute;
    };
    worker.Connect();
    Exec(worker.Internal(), "DROP TABLE IF EXISTS vz_meta_failover");
    Exec(worker.Internal(), "CREATE TABLE vz_meta_failover (a INTEGER)");
    // The worker's backend pid is read before it is ended, so the new session can be told apart
    // later.
    std::string pid = QueryValue(worker.Internal(), "SELECT pg_backend_pid()");
    // The CASE turns the boolean from pg_terminate_backend into 1 or 0, read back as text.
    ASSERT_EQ("1", QueryValue(admin.Internal(),
                              "SELECT CASE WHEN pg_terminate_backend(" + pid + ") THEN 1 ELSE 0 END"));
    // Waits up to 100 × 20 ms, about 2 s, for the backend to leave pg_stat_activity, so the
    // session is already gone when the open runs.
    for (int i = 0; i < 100; ++i) {
        if (QueryValue(admin.Internal(), "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) == "0")
            break;
        Sleep(20);
    }
    // The use count is taken after the session was lost, so the check at the end shows the
    // reconnect and rerun left the count balanced.
    const int uses = worker.ConnectCount();
    TDAMetaData metaData(nullptr);
    metaData.SetConnection(&worker);
    metaData.SetMetaDataKind("tables");
    metaData.Restrictions()->Add("TABLE_NAME=vz_meta_failover");
    metaData.Open();
    // The open hit the lost session exactly once and then succeeded on the new one.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(Column(metaData, "TABLE_NAME"), std::vector<std::string>{"vz_meta_failover"});
    // A different backend pid proves the catalog was read on a new session.
    EXPECT_NE(pid, QueryValue(worker.Internal(), "SELECT pg_backend_pid()"));
    EXPECT_EQ(worker.ConnectCount(), uses);
    EXPECT_EQ(worker.OperationCount(), 0);
}

} // namespace
