// CDbProperties: a settings store in a database table (section, key, value,
// insert and update dates), cached as sorted "section.key=value" lines.
#pragma once
#include <map>
#include <string>

#include "framework7/data/db_core.h"
#include "framework7/rtl/properties.h"

namespace fw7 {

class CDbProperties : public CProperties {
  FW7_CLASS(CDbProperties, CProperties)

 public:
  CDbProperties(CDbGateway* gateway, const std::string& tableName, const std::string& sectionColumn,
                const std::string& keyColumn, const std::string& valueColumn);
  CDbProperties(CDbGateway* gateway, const std::string& tableName);
  explicit CDbProperties(CDbGateway* gateway);
  void BeforeDestruction() override;

  void SetGateway(CDbGateway* gateway);
  const std::string& TableName() const { return tableName_; }
  void Flush() override;

 protected:
  bool DoSectionExists(const std::string& section) override;
  void DoEraseSection(const std::string& section) override;
  bool DoValueExists(const std::string& section, const std::string& key) override;
  void DoDeleteKey(const std::string& section, const std::string& key) override;
  void DoWriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void DoReadString(const std::string& section, const std::string& key, std::string& value,
                    const std::string& defaultValue) override;

 private:
  CDbConnection* Connection();
  int Run(const std::string& sql);
  void LoadCache();
  void ReleaseConnection();

  CDbGateway* gateway_;
  std::string tableName_, sectionColumn_, keyColumn_, valueColumn_;
  // "section.key" in lower case to the value: names compare without case.
  std::map<std::string, std::string> cache_;
  bool dirty_ = true;
  CDbConnection* connection_ = nullptr;
  TOwned<CDbCommand> command_;
};

}  // namespace fw7
