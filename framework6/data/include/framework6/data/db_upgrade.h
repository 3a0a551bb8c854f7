// CDBUpgradeProcessor (unit KuDBUpgrade): brings a target database to the
// structure a schema database describes, one table per step.
#pragma once
#include <memory>
#include <string>

#include "framework6/data/db.h"
#include "framework6/data/db_properties.h"
#include "framework6/rtl/execution.h"

namespace fw6 {

// The upgrade runs as an executable component, through its step overrides and its start and finish
// notifications.
class CDBUpgradeProcessor : public CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CDBUpgradeProcessor, CExecutableComponent)

 public:
  explicit CDBUpgradeProcessor(TComponent* owner);
  ~CDBUpgradeProcessor() override;

  // Set by the caller, not owned.
  CAbstractDBConnection* SchemaConnection = nullptr;
  CAbstractDBConnection* TargetConnection = nullptr;

  // Both counters start at zero.
  int StepCount() const { return stepCount_; }
  int StepsDone() const { return stepsDone_; }

  void NotifyStart(CExecutableComponent* sender) override;
  void NotifyFinish(CExecutableComponent* sender) override;

 protected:
  bool HasNextStep() override;
  void ExecuteStep() override;

 private:
  void LoadDefinitions(int tableId);
  void CreateTable(const std::string& table);
  void CopyInitialRows(const std::string& table);
  void AlterTable(const std::string& table);
  bool TargetHasTable(const std::string& table) const;
  void FreeRun();

  // The two statements, the schema's settings store and the target table list are owned by the
  // processor and freed with it.
  TOwned<CSQLStatement> tables_, definitions_;
  TOwned<CDBProperties> schemaProperties_;
  ado::TFieldDefs fieldDefs_;
  ado::TIndexDefs indexDefs_;
  TOwned<CStringList> targetTables_;
  int stepCount_ = 0;
  int stepsDone_ = 0;
  // stepsCompleted_ also starts at zero and has no public reader.
  int stepsCompleted_ = 0;
};

}  // namespace fw6
