// sparlo-demo-statistics DATABASE: what the demo's jobs left in the
// usage-statistics database, in one line.
#include <cstdio>
#include <exception>
#include <string>

#include "dbsetup/database_password.h"
#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/query.h"

namespace {

long long Number(ado::TADOConnection& connection, const char* sql) {
  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL(sql);
  query.Open();
  return query.Eof() || query.Fields(0).IsNull() ? 0 : query.Fields(0).AsInteger();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sparlo-demo-statistics DATABASE\n");
    return 2;
  }
  try {
    ado::TADOConnection connection;
    connection.SetConnectionString(ado::JetConnectionString(argv[1], dbsetup::DatabasePassword("Ulmer", "Sparlo")));
    connection.SetMode(ado::TConnectMode::cmRead);
    connection.Open();
    const long long jobs = Number(connection, "select count(*) from UsageHistory");
    const long long pages = Number(connection, "select sum(NumOfPages) from UsageHistory");
    const long long pageRows = Number(connection, "select count(*) from UsageDetails");
    std::printf("%lld job%s and %lld page%s recorded (%lld page%s with ink figures) in %s\n", jobs,
                jobs == 1 ? "" : "s", pages, pages == 1 ? "" : "s", pageRows, pageRows == 1 ? "" : "s", argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sparlo-demo-statistics: %s\n", e.what());
    return 1;
  }
}
