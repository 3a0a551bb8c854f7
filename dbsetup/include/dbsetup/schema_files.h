// The schema database and the template of the usage-statistics database,
// written from the text source (dbsetup/schema/Sparlo.schema) at build time.
#pragma once
#include <string>

namespace dbsetup {

// The password the programs use unless HKLM\SOFTWARE\<vendor>\<product>
// "DatabasePassword" names another; the files are built with it.
inline constexpr const char* kDefaultDatabasePassword = "4rTq8Wn";

// Writes the schema database (TableSchema, ColumnSchema, IndexSchema,
// Properties and the rumboInit_ tables) and the empty template; both in
// rollback-journal mode, so that they open from a read-only folder. Neither
// file may exist. Raises on a malformed text ("line N: ...").
void WriteSchemaFiles(const std::string& schemaText, const std::string& templateFile, const std::string& schemaFile,
                      const std::string& password);

}  // namespace dbsetup
