// Creating a desktop database file: the only way a new file comes to be. The
// file gets our application id and an access row (a random salt and the
// HMAC-SHA256 of the password under it); the password itself is not stored.
// Opening checks the row (TADOConnection).
#pragma once
#include <cstdint>
#include <string>

namespace ado {

// The application id every database of ours carries.
inline constexpr std::int32_t kDatabaseApplicationId = 0x53504442;  // "SPDB"
// The table of the access row; listed only among the system tables.
inline constexpr const char* kAccessTableName = "MSysAccess";

// Creates the file, which must not exist yet, in rollback-journal mode (WAL
// comes with the first writable connection). Raises EDatabaseError.
void CreateDatabaseFile(const std::string& path, const std::string& password);

}  // namespace ado
