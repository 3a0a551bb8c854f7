// The access row of a database file: a random salt and the HMAC-SHA256 of the
// password keyed by it. An access check, not encryption: the file's
// permissions guard the rows.
#pragma once
#include <sqlite3.h>

#include <string>

#include "platform/crypt/bytes.h"

namespace ado::detail {

inline constexpr std::size_t kSaltSize = 16;

cryptography::Bytes PasswordVerifier(const cryptography::Bytes& salt, const std::string& password);
// Writes the table and its row into a new file.
void WriteAccessRow(sqlite3* db, const std::string& password);
// True when the file carries our application id (raises on a non-database).
bool HasOurApplicationId(sqlite3* db);
// True when the file's access row verifies the password (compared in
// constant time); false when the row is missing or malformed.
bool PasswordMatches(sqlite3* db, const std::string& password);

}  // namespace ado::detail
