/*
 * Runs the SQLite dialect against a real database file. Each fixture creates a password-protected
 * file under the test root, opens it through the service's gateway and holds one connection for
 * the whole test. The tests check that every column type reads back as itself, so an unchanged
 * schema emits no ALTER statements. They also cover quoting and default text, nested rollback,
 * connection sharing and the conversion helpers.
 */
#include <gtest/gtest.h>

#include "framework7/data/db_builder.h"
#include "framework7/data/jet_engine.h"
#include "platform/database/database_file.h"
#include "platform/database/errors.h"
#include "testing/machine_root_fixture.h"

using namespace fw7;
using T = TDbColumnDataType;

namespace {

class DialectTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    ado::CreateDatabaseFile(path, "pw");
    gateway.reset(service->OpenDatabase(nullptr, path, "pw", ""));
    connection = gateway->AcquireConnection(true);
  }
  void TearDown() override {
    // The connection is handed back before the gateway is destroyed, so the gateway still exists
    // to take it.
    gateway->ReleaseConnection(connection);
    gateway.reset();
  }
  std::string path = root / "data.sdf";
  TOwned<CMsAccessDbService> service{New<CMsAccessDbService>(nullptr)};
  TOwned<CDbGateway> gateway;
  CDbConnection* connection = nullptr;
};

TEST_F(DialectTest, EveryTypeReadsBackAsItselfSoAnUnchangedSchemaAltersNothing) {
  CDbTableSchema table;
  table.TableName = "All Types";
  struct Column {
    T type;
    int size;
  } columns[] = {{T::AutoIncrement, 0}, {T::Boolean, 0},          {T::Byte, 0},         {T::Int16, 0},
                 {T::Int32, 0},         {T::FixedBytes, 16},      {T::Bytes, 0},        {T::Single, 0},
                 {T::Double, 0},        {T::Decimal, 0},          {T::Currency, 0},     {T::FixedAnsiString, 4},
                 {T::AnsiString, 40},   {T::AnsiMemo, 0},         {T::FixedString, 8},  {T::String, 50},
                 {T::Memo, 0},          {T::DateTime, 0},         {T::Guid, 0}};
  for (const Column& c : columns) {
    CDbColumnSchema& column = table.Columns.Add();
    column.ColumnName = "C" + DataTypeName(c.type);
    column.DataType = c.type;
    column.Size = c.size;
    // Only the counter is the key, so it becomes "INTEGER PRIMARY KEY AUTOINCREMENT". Int32 is the
    // one NOT NULL column, so null flags are checked both ways.
    column.PrimaryKey = c.type == T::AutoIncrement;
    column.AllowNull = c.type != T::Int32;
  }
  CJetSqlBase& sql = *dynamic_cast<CJetSqlBase*>(service->Sql());
  connection->ExecuteSql(sql.CreateTableSql(table));
  CDbColumnSchemaCollection read;
  // The name is passed quoted because it contains a space.
  connection->GetColumnSchemas(sql.QuoteName(table.TableName), read);
  ASSERT_EQ(read.Count(), table.Columns.Count());
  for (int i = 0; i < read.Count(); ++i) {
    EXPECT_EQ(DataTypeName(read[i].DataType), DataTypeName(table.Columns[i].DataType)) << read[i].ColumnName;
    EXPECT_EQ(read[i].Size, table.Columns[i].Size) << read[i].ColumnName;
    EXPECT_EQ(read[i].AllowNull, table.Columns[i].AllowNull) << read[i].ColumnName;
  }
  // The same table again: no rebuild.
  CDbIndexSchemaCollection indexes;
  connection->GetIndexSchemas(table.TableName, indexes);
  std::vector<std::string> statements;
  // The read columns serve as the current ones. Equal types and sizes mean no column needs
  // altering, so `AlterTableSql` returns before the SAVEPOINT.
  sql.AlterTableSql(table, read, indexes, statements);
  EXPECT_TRUE(statements.empty());
  // A misspelt quoted name is an error, never a text.
  EXPECT_THROW(connection->ExecuteSql("select \"CStrnig\" from \"All Types\""), ado::EDatabaseError);
  EXPECT_THROW(sql.ColumnTypeSql(T::Int64, 0), CDbException);
  CDbColumnSchema counter;
  counter.ColumnName = "Extra";
  counter.DataType = T::AutoIncrement;
  // `AddColumnSql` passes `inCreateTable` false, so a counter column throws.
  EXPECT_THROW(sql.AddColumnSql("All Types", counter), CDbException);
}

TEST_F(DialectTest, QuotingAndDefaults) {
  CJetSqlBase& sql = *dynamic_cast<CJetSqlBase*>(service->Sql());
  EXPECT_EQ(sql.QuoteString("O'Brien"), "'O''Brien'");
  EXPECT_EQ(sql.QuoteString(""), "''");
  EXPECT_EQ(sql.QuoteString("\"x\""), "'\"x\"'");
  EXPECT_EQ(sql.QuoteName("a\"b"), "\"a\"\"b\"");
  // Both spellings are matched whole: "TEXT" gives Memo and the literal "TEXT(n)" gives String.
  EXPECT_EQ(DataTypeName(sql.ColumnTypeFromNative("TEXT")), "Memo");
  EXPECT_EQ(DataTypeName(sql.ColumnTypeFromNative("TEXT(n)")), "String");
  CDbTableSchema table;
  table.TableName = "T";
  CDbColumnSchema& stamp = table.Columns.Add();
  stamp.ColumnName = "PrintTime";
  stamp.DataType = T::DateTime;
  stamp.DefaultValue = "GetDate()";
  CDbIndexSchema& key = table.Indexes.Add();
  key.IndexName = "PK";
  key.ColumnNames = "PrintTime";
  key.Primary = true;
  // No column is a key, so the key comes from the primary index as a table constraint, with the
  // column names unquoted.
  EXPECT_EQ(sql.CreateTableSql(table),
            "CREATE TABLE \"T\" (\"PrintTime\" DATETIME DEFAULT (datetime('now','localtime')) NULL, "
            "CONSTRAINT PK_CONSTRAINT PRIMARY KEY (PrintTime))");
  connection->ExecuteSql(sql.CreateTableSql(table));
  connection->ExecuteSql("insert into T default values");
  TOwned<CDbCommand> command(connection->CreateCommand());
  command->SetCommandText("select PrintTime from T");
  // A 19-character value shows that the default fired and produced local-time text.
  EXPECT_EQ(command->ExecuteScalar().AsString().size(), 19u);  // "YYYY-MM-DD HH:MM:SS"
}

TEST_F(DialectTest, InnerRollbackRollsBackTheWholeTransaction) {
  connection->ExecuteSql("create table T (A INTEGER)");
  EXPECT_EQ(connection->BeginTransaction(), 1);
  connection->ExecuteSql("insert into T values (1)");
  EXPECT_EQ(connection->BeginTransaction(), 2);
  // The inner rollback ends the whole transaction, so the insert made at depth 1 is gone and the
  // count is 0.
  connection->RollbackTransaction();
  EXPECT_FALSE(connection->InTransaction());
  TOwned<CDbCommand> command(connection->CreateCommand());
  command->SetCommandText("select count(*) from T");
  EXPECT_EQ(command->ExecuteScalar().AsInteger(), 0);
}

TEST_F(DialectTest, GatewaySharesOneConnectionUntilTheLastRelease) {
  CDbConnection* second = gateway->AcquireConnection(false);
  EXPECT_EQ(second, connection);
  // This release clears the caller's pointer. The fixture still holds the connection, so it stays
  // connected.
  EXPECT_TRUE(gateway->ReleaseConnection(second));
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(connection->GetConnected());
  // The address of a local variable was never handed out by the gateway, so its release is
  // refused.
  CDbConnection* stranger = reinterpret_cast<CDbConnection*>(&second);
  EXPECT_FALSE(gateway->ReleaseConnection(stranger));
}

TEST(DbConvert, TextsAndParameters) {
  EXPECT_TRUE(CDbConvert::TextToBoolean("  Yes "));
  EXPECT_FALSE(CDbConvert::TextToBoolean("2"));
  EXPECT_EQ(DataTypeName(CDbConvert::DataTypeFromText("autoinc")), "AutoIncrement");
  EXPECT_THROW(CDbConvert::DataTypeFromText("Blob"), CDbException);
  EXPECT_LT(CompareVersionText("1.0", "1.1"), 0);
}

}  // namespace
