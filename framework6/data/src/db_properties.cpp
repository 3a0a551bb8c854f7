/*
 * A section/key/value store kept in one database table, with the whole table cached in memory
 * under a lower-cased "section.key" key. Writes run as SQL through command_ and mark the cache
 * dirty; the next read, existence check or count reloads every row with query_. SectionExists
 * queries the table directly instead of the cache. Column names and the table name come from the
 * constructor; values are quoted by the connection's engine.
 */
#include "framework6/data/db_properties.h"

#include "delphi/format.h"
#include "delphi/text_utils.h"

namespace fw6 {
namespace {

// Lower-casing makes lookups ignore case: section "General" and key "Version" give
// "general.version".
std::string CacheKey(const std::string& section, const std::string& key) {
  return delphi::LowerCase(section + "." + key);
}

// A missing column or a null value both read as an empty string.
std::string FieldText(ado::TDataSet& rows, const std::string& name) {
  ado::TField* field = rows.FindField(name);
  return field && !field->IsNull() ? field->AsString() : std::string();
}

}  // namespace

// Both statements share the connection. command_ does not parse parameters, so a ':' inside a
// quoted value is sent as plain text.
CDBProperties::CDBProperties(CAbstractDBConnection* connection, const std::string& valueColumn,
                             const std::string& keyColumn, const std::string& sectionColumn,
                             const std::string& table)
    : connection_(connection),
      table_(table),
      sectionColumn_(sectionColumn),
      keyColumn_(keyColumn),
      valueColumn_(valueColumn),
      query_(New<CSQLStatement>(nullptr)),
      command_(New<CSQLStatement>(nullptr)) {
  query_->SetConnection(connection);
  command_->ParseParameters = false;
  command_->SetConnection(connection);
}

CDBProperties::CDBProperties(CAbstractDBConnection* connection)
    : CDBProperties(connection, "KeyValue", "KeyName", "SectionName", "Properties") {}

CDBProperties::~CDBProperties() = default;

std::string CDBProperties::Where(const std::string& section) const {
  // Only the value is quoted; the column name is put in as stored.
  return delphi::Format(" where %s=%s", sectionColumn_, Engine()->QuoteString(section));
}

std::string CDBProperties::Where(const std::string& section, const std::string& key) const {
  return Where(section) + delphi::Format(" and %s=%s", keyColumn_, Engine()->QuoteString(key));
}

// Any write marks the cache stale rather than patching it, so the next read reloads the whole
// table.
void CDBProperties::Write(const std::string& sql) {
  command_->SetText(sql);
  command_->Run();
  dirty_ = true;
}

// Reloads only while dirty_ is set; the query rows are read into the cache and then the data set
// is closed.
void CDBProperties::LoadCache() {
  if (!dirty_) return;
  query_->SetText(delphi::Format("select * from %s", table_));
  query_->Run();
  ado::TDataSet& rows = *query_->DataSet();
  cache_.clear();
  for (rows.First(); !rows.Eof(); rows.Next())
    cache_[CacheKey(FieldText(rows, sectionColumn_), FieldText(rows, keyColumn_))] = FieldText(rows, valueColumn_);
  rows.Close();
  dirty_ = false;
}

void CDBProperties::WriteValue(const std::string& section, const std::string& key, const std::string& text) {
  LoadCache();
  auto it = cache_.find(CacheKey(section, key));
  // Writing the cached value again sends no SQL and leaves the cache valid.
  if (it != cache_.end() && it->second == text) return;
  CAbstractDBEngine* engine = Engine();
  const std::string now = engine->NowLiteral();
  // A key already in the cache is updated with a new UpdateDate; a new key is inserted with
  // InsertDate and UpdateDate both set to the same current time literal.
  if (it != cache_.end())
    Write(delphi::Format("update %s set %s=%s, UpdateDate=%s", table_, valueColumn_, engine->QuoteString(text), now) +
          Where(section, key));
  else
    Write(delphi::Format("insert into %s (%s, %s, %s, InsertDate, UpdateDate) values(%s, %s, %s, %s, %s)", table_,
                         sectionColumn_, keyColumn_, valueColumn_, engine->QuoteString(section),
                         engine->QuoteString(key), engine->QuoteString(text), now, now));
}

void CDBProperties::ReadValue(const std::string& section, const std::string& key, std::string& text,
                              const std::string& defaultValue) {
  LoadCache();
  auto it = cache_.find(CacheKey(section, key));
  // A missing key yields defaultValue; a stored empty value yields an empty string.
  text = it == cache_.end() ? defaultValue : it->second;
}

bool CDBProperties::SectionExists(const std::string& section) {
  // Asks the database directly, so it sees rows written by others since the last cache load.
  query_->SetText(delphi::Format("select * from %s", table_) + Where(section));
  query_->Run();
  const bool found = !query_->DataSet()->IsEmpty();
  query_->DataSet()->Close();
  return found;
}

void CDBProperties::EraseSection(const std::string& section) {
  Write(delphi::Format("delete from %s", table_) + Where(section));
}

bool CDBProperties::ValueExists(const std::string& section, const std::string& key) {
  LoadCache();
  return cache_.count(CacheKey(section, key)) != 0;
}

void CDBProperties::DeleteKey(const std::string& section, const std::string& key) {
  Write(delphi::Format("delete from %s", table_) + Where(section, key));
}

// Counts cached keys that start with the lower-cased section and a dot: with "general.magic" and
// "general.version" cached, "General" gives 2.
int CDBProperties::CountItemKeys(const std::string& section) {
  LoadCache();
  const std::string prefix = delphi::LowerCase(section) + ".";
  int count = 0;
  for (const auto& entry : cache_) count += entry.first.compare(0, prefix.size(), prefix) == 0;
  return count;
}

}  // namespace fw6
