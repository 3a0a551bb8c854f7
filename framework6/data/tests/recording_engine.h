// An engine double that records the statements an engine would run and
// opens nothing; shared by the tests and the schema fuzz target.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework6/data/db.h"
#include "platform/database/query.h"

namespace fw6_testing {

template <class Engine>
class CRecording : public Engine {
 public:
  using Engine::Engine;
  std::vector<std::string> Statements;

  std::unique_ptr<ado::TDataSet> CreateDataSet(const std::string&) override {
    return std::make_unique<ado::TADOQuery>();
  }
  void ExecuteSql(ado::TDataSet&, const std::string& text, int, fw6::CParameters*,
                  const fw6::CDBOpenDataSetContext*) override {
    Statements.push_back(text);
  }
  void Prepare(ado::TDataSet&, const std::string&) override {}
  void Unprepare(ado::TDataSet&) override {}
  void SetParameters(ado::TDataSet&, fw6::CParameters&) override {}
  std::unique_ptr<ado::TDataSet> OpenTable(const std::string&, const std::string&,
                                           const fw6::CDBOpenDataSetContext*) override {
    throw fw6::CDBException("no tables here");
  }
  void GetTableNames(const std::string&, bool, fw6::TStrings&) override {}
  void BeginWork(const std::string&) override {}
  void CommitWork(const std::string&) override {}
  void RollbackWork(const std::string&) override {}
};

}  // namespace fw6_testing
