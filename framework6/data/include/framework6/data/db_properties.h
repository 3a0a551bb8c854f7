// CDBProperties: the settings store in a database table (section, key,
// value, insert and update dates), cached as "section.key=value" lines.
// Values are quoted by the engine; table and column names are the caller's.
#pragma once
#include <map>
#include <string>

#include "framework6/data/db.h"
#include "framework6/rtl/properties.h"

namespace fw6 {

class CDBProperties : public CAbstractProperties {
  DELPHI_CLASS(CDBProperties, CAbstractProperties)

 public:
  CDBProperties(CAbstractDBConnection* connection, const std::string& valueColumn, const std::string& keyColumn,
                const std::string& sectionColumn, const std::string& table);
  explicit CDBProperties(CAbstractDBConnection* connection);
  ~CDBProperties() override;

  const std::string& TableName() const { return table_; }

  void WriteValue(const std::string& section, const std::string& key, const std::string& text) override;
  void ReadValue(const std::string& section, const std::string& key, std::string& text,
                 const std::string& defaultValue) override;
  bool SectionExists(const std::string& section) override;
  void EraseSection(const std::string& section) override;
  bool ValueExists(const std::string& section, const std::string& key) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  void FlushSettings() override { dirty_ = true; }

 protected:
  int CountItemKeys(const std::string& section) override;

 private:
  CAbstractDBEngine* Engine() const { return connection_->Engine(); }
  std::string Where(const std::string& section) const;
  std::string Where(const std::string& section, const std::string& key) const;
  void Write(const std::string& sql);
  void LoadCache();

  CAbstractDBConnection* connection_;
  std::string table_, sectionColumn_, keyColumn_, valueColumn_;
  TOwned<CSQLStatement> query_, command_;
  // "section.key" in lower case to the value: names compare without case.
  std::map<std::string, std::string> cache_;
  bool dirty_ = true;
};

}  // namespace fw6
