// A usage-statistics database as the set-up leaves it: the tables with their
// NOCASE names and unique indexes, printer 1 and the three output formats.
#pragma once
#include <string>

#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/database_file.h"

namespace statslib_test {

inline constexpr const char* kPassword = "4rTq8Wn";

inline void CreateSparloDatabase(const std::string& path, const std::string& password = kPassword) {
  ado::CreateDatabaseFile(path, password);
  ado::TADOConnection connection;
  connection.SetConnectionString(ado::JetConnectionString(path, password));
  connection.Open();
  connection.Execute(R"sql(
    CREATE TABLE "Users" ("UserID" INTEGER NOT NULL, "UserName" VARCHAR(50) COLLATE NOCASE NOT NULL,
      CONSTRAINT PK_CONSTRAINT PRIMARY KEY ("UserID"));
    CREATE UNIQUE INDEX UsersByName ON "Users" ("UserName");
    CREATE TABLE "Printer" ("PrinterID" INTEGER NOT NULL, "PrinterName" VARCHAR(255) COLLATE NOCASE NOT NULL,
      CONSTRAINT PK_CONSTRAINT PRIMARY KEY ("PrinterID"));
    CREATE UNIQUE INDEX PrinterByName ON "Printer" ("PrinterName");
    CREATE TABLE "PrintOutFormat" ("PrintOutFormatID" INTEGER NOT NULL,
      "PrintOutFormat" VARCHAR(50) COLLATE NOCASE NOT NULL, CONSTRAINT PK_CONSTRAINT PRIMARY KEY ("PrintOutFormatID"));
    CREATE UNIQUE INDEX PrintOutFormatByName ON "PrintOutFormat" ("PrintOutFormat");
    CREATE TABLE "UsageHistory" ("JobID" INTEGER NOT NULL, "UserID" INTEGER NULL, "PrinterID" INTEGER NULL,
      "PrintOutFormatID" INTEGER NULL, "NumOfPages" INTEGER NULL, "SparSetting" INTEGER NULL,
      "IsCheckDocument" INTEGER NULL, "PrintTime" DATETIME DEFAULT (datetime('now','localtime')) NULL,
      CONSTRAINT PK_CONSTRAINT PRIMARY KEY ("JobID"));
    CREATE TABLE "UsageDetails" ("JobID" INTEGER NOT NULL, "PageNo" INTEGER NOT NULL,
      "OriginalCyanInkUsage" INTEGER NULL, "ActualCyanInkUsage" INTEGER NULL, "OriginalMagentaInkUsage" INTEGER NULL,
      "ActualMagentaInkUsage" INTEGER NULL, "OriginalYellowInkUsage" INTEGER NULL, "ActualYellowInkUsage" INTEGER NULL,
      "OriginalKeyInkUsage" INTEGER NULL, "ActualKeyInkUsage" INTEGER NULL,
      CONSTRAINT PK_CONSTRAINT PRIMARY KEY ("JobID", "PageNo"));
    INSERT INTO "Printer" VALUES (1, 'PDF & Images');
    INSERT INTO "PrintOutFormat" VALUES (1, ''), (2, 'PDF'), (3, 'IMAGE');
  )sql");
}

}  // namespace statslib_test
