#include "access_row.h"

#include "platform/crypt/digest.h"
#include "platform/crypt/random.h"
#include "platform/database/connection.h"
#include "platform/database/database_file.h"
#include "statement.h"

namespace ado::detail {

using cryptography::Bytes;

Bytes PasswordVerifier(const Bytes& salt, const std::string& password) {
  return cryptography::Hmac(cryptography::DigestAlgorithm::Sha256, cryptography::AsText(salt), password);
}

void WriteAccessRow(sqlite3* db, const std::string& password) {
  std::string table = QuoteIdentifier(kAccessTableName);
  ExecuteAll(db, "CREATE TABLE " + table + " (Salt BLOB NOT NULL, Verifier BLOB NOT NULL)");
  Bytes salt = cryptography::RandomBytes(kSaltSize);
  Statement insert(db, "INSERT INTO " + table + " (Salt, Verifier) VALUES (?1, ?2)");
  insert.Bind(1, Variant(salt));
  insert.Bind(2, Variant(PasswordVerifier(salt, password)));
  insert.Step();
}

bool HasOurApplicationId(sqlite3* db) {
  Statement statement(db, "PRAGMA application_id");
  return statement.Step() && statement.Column(0, TFieldType::ftInteger).AsInteger() == kDatabaseApplicationId;
}

bool PasswordMatches(sqlite3* db, const std::string& password) {
  int exists = 0;
  {
    Statement probe(db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name=?1");
    probe.Bind(1, Variant(kAccessTableName));
    exists = probe.Step() ? static_cast<int>(probe.Column(0, TFieldType::ftInteger).AsInteger()) : 0;
  }
  if (!exists) return false;
  // LIMIT 2 reads just far enough to see whether a second row exists; a table holding several rows
  // is refused.
  Statement row(db, "SELECT Salt, Verifier FROM " + QuoteIdentifier(kAccessTableName) + " LIMIT 2");
  if (!row.Step()) return false;
  Variant salt = row.Column(0, TFieldType::ftBlob), verifier = row.Column(1, TFieldType::ftBlob);
  if (row.Step()) return false;  // one row only
  // A NULL or non-blob value is refused here rather than hashed.
  if (salt.VarType() != TVarType::Bytes || verifier.VarType() != TVarType::Bytes) return false;
  return cryptography::ConstantTimeEqual(PasswordVerifier(salt.AsBytes(), password), verifier.AsBytes());
}

}  // namespace ado::detail
