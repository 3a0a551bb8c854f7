/*
 * Stores section/key/value properties in a database table, reading through an in-memory cache and
 * writing with SQL. The first read after any change loads the whole table into the cache, keyed by
 * the lower-case section and key, and each write, delete or Flush marks the cache dirty so the
 * next read reloads it. A connection is taken from the gateway on first use, one command is reused
 * for every statement, and both are released on destruction or when the gateway changes.
 */
#include "framework7/data/db_properties.h"

#include <algorithm>
#include <cctype>

namespace fw7 {
namespace {

std::string CacheKey(const std::string& section, const std::string& key) {
  std::string text = section + "." + key;
  // Keys are lowered so lookups ignore case: section "General" and key "Signature" both map to
  // "general.signature".
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

CDbProperties::CDbProperties(CDbGateway* gateway, const std::string& tableName, const std::string& sectionColumn,
                             const std::string& keyColumn, const std::string& valueColumn)
    : gateway_(gateway),
      tableName_(tableName),
      sectionColumn_(sectionColumn),
      keyColumn_(keyColumn),
      valueColumn_(valueColumn) {}

CDbProperties::CDbProperties(CDbGateway* gateway, const std::string& tableName)
    : CDbProperties(gateway, tableName, "SectionName", "KeyName", "KeyValue") {}

CDbProperties::CDbProperties(CDbGateway* gateway) : CDbProperties(gateway, "Properties") {}

void CDbProperties::BeforeDestruction() {
  ReleaseConnection();
  CProperties::BeforeDestruction();
}

void CDbProperties::ReleaseConnection() {
  command_.reset();
  // Releasing through the gateway pairs the acquire made in Connection.
  if (connection_ && gateway_) gateway_->ReleaseConnection(connection_);
  connection_ = nullptr;
}

void CDbProperties::SetGateway(CDbGateway* gateway) {
  ReleaseConnection();
  gateway_ = gateway;
  // A new gateway may point to another database, so the cache must reload.
  dirty_ = true;
}

CDbConnection* CDbProperties::Connection() {
  // Requires a gateway; the connection is opened as it is acquired.
  if (!connection_) connection_ = gateway_->AcquireConnection(true);
  if (!command_) command_.reset(connection_->CreateCommand());
  return connection_;
}

int CDbProperties::Run(const std::string& sql) {
  Connection();
  command_->SetCommandType(CDbCommand::ctText);
  command_->SetCommandText(sql);
  return command_->ExecuteNonQuery();
}

void CDbProperties::LoadCache() {
  if (!dirty_) return;
  Connection();
  command_->SetCommandType(CDbCommand::ctText);
  command_->SetCommandText("select * from " + tableName_);
  ado::TDataSet* rows = command_->ExecuteDataSet();
  // The cache is cleared only after the query succeeds, so a failed load keeps the old entries and
  // stays dirty.
  cache_.clear();
  for (rows->First(); !rows->Eof(); rows->Next())
    cache_[CacheKey(CDbConvert::FieldText(*rows, sectionColumn_), CDbConvert::FieldText(*rows, keyColumn_))] =
        CDbConvert::FieldText(*rows, valueColumn_);
  rows->Close();
  dirty_ = false;
}

bool CDbProperties::DoSectionExists(const std::string& section) {
  Connection();
  command_->SetCommandText("select * from " + tableName_ + " where " + sectionColumn_ + "=" +
                           gateway_->QuoteString(section));
  ado::TDataSet* rows = command_->ExecuteDataSet();
  bool found = !rows->Eof();
  rows->Close();
  return found;
}

void CDbProperties::DoEraseSection(const std::string& section) {
  Run("delete from " + tableName_ + " where " + sectionColumn_ + "=" + gateway_->QuoteString(section));
  dirty_ = true;
}

bool CDbProperties::DoValueExists(const std::string& section, const std::string& key) {
  LoadCache();
  return cache_.count(CacheKey(section, key)) != 0;
}

void CDbProperties::DoDeleteKey(const std::string& section, const std::string& key) {
  Run("delete from " + tableName_ + " where " + sectionColumn_ + "=" + gateway_->QuoteString(section) + " and " +
      keyColumn_ + "=" + gateway_->QuoteString(key));
  dirty_ = true;
}

void CDbProperties::DoWriteString(const std::string& section, const std::string& key, const std::string& value) {
  LoadCache();
  auto it = cache_.find(CacheKey(section, key));
  // An unchanged value issues no SQL at all.
  if (it != cache_.end() && it->second == value) return;
  // Both statements also set InsertDate and UpdateDate columns, which the table must have.
  const std::string now = gateway_->CurrentDateTimeSql();
  if (it != cache_.end())
    Run("update " + tableName_ + " set " + valueColumn_ + "=" + gateway_->QuoteString(value) + ", UpdateDate=" + now +
        " where " + sectionColumn_ + "=" + gateway_->QuoteString(section) + " and " + keyColumn_ + "=" +
        gateway_->QuoteString(key));
  else
    Run("insert into " + tableName_ + " (" + sectionColumn_ + ", " + keyColumn_ + ", " + valueColumn_ +
        ", InsertDate, UpdateDate) values(" + gateway_->QuoteString(section) + ", " + gateway_->QuoteString(key) +
        ", " + gateway_->QuoteString(value) + ", " + now + ", " + now + ")");
  dirty_ = true;
}

void CDbProperties::DoReadString(const std::string& section, const std::string& key, std::string& value,
                                 const std::string& defaultValue) {
  LoadCache();
  auto it = cache_.find(CacheKey(section, key));
  value = it == cache_.end() ? defaultValue : it->second;
}

void CDbProperties::Flush() {
  CProperties::Flush();
  // The base Flush runs first, and the cache is then marked for reload on the next read.
  dirty_ = true;
}

}  // namespace fw7
