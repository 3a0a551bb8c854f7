/*
 * Brings a target database in line with a schema database, one table per step. On start, it reads
 * the schema's Tables rows marked AutoProcessing=1 and lists the target's tables. Each step loads
 * that table's field and index definitions, creates a missing table (copying seed rows when the
 * schema has a "RumboInit_" table for it) or adds and alters columns of an existing one, then
 * moves to the next row. On a finish where every step completed and the run was not aborted, it
 * copies three General properties from the schema to the target; the run state is freed either
 * way.
 */
#include "framework6/data/db_upgrade.h"

#include "delphi/format.h"
#include "delphi/text_utils.h"

namespace fw6 {
namespace {

constexpr const char* kSection = "General";

// BCD counts as currency, wide string as string.
TFieldType TypeClass(TFieldType type) {
  if (type == TFieldType::ftBCD) return TFieldType::ftCurrency;
  if (type == TFieldType::ftWideString) return TFieldType::ftString;
  return type;
}

// Only these types compare sizes; all others count as 0, so an integer of size 4 matches one of
// size 0.
int ComparedSize(TFieldType type, int size) {
  switch (type) {
    case TFieldType::ftString: case TFieldType::ftFmtMemo: case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
      return size;
    default:
      return 0;
  }
}

std::string Text(ado::TDataSet& rows, const std::string& name) {
  ado::TField& field = rows.FieldByName(name);
  return field.IsNull() ? std::string() : field.AsString();
}

// A null flag reads as false.
bool Flag(ado::TDataSet& rows, const std::string& name) {
  ado::TField& field = rows.FieldByName(name);
  return !field.IsNull() && field.AsBoolean();
}

}  // namespace

CDBUpgradeProcessor::CDBUpgradeProcessor(TComponent* owner) : CExecutableComponent(owner) {}

CDBUpgradeProcessor::~CDBUpgradeProcessor() = default;

// Notifications from other components only pass through to the base class.
void CDBUpgradeProcessor::NotifyStart(CExecutableComponent* sender) {
  CExecutableComponent::NotifyStart(sender);
  if (sender != this) return;
  // Drops anything left from an earlier run before building new state.
  FreeRun();
  tables_.reset(New<CSQLStatement>(nullptr));
  tables_->SetConnection(SchemaConnection);
  definitions_.reset(New<CSQLStatement>(nullptr));
  definitions_->SetConnection(SchemaConnection);
  schemaProperties_.reset(New<CDBProperties>(SchemaConnection));
  tables_->SetText(delphi::Format("select * from %s where AutoProcessing=1", "Tables"));
  tables_->Run();
  tables_->DataSet()->First();
  // The row count sets how many steps make a complete run; NotifyFinish checks it against
  // stepsCompleted_.
  stepCount_ = SchemaConnection->Engine()->RecordCount(*tables_->DataSet(), true);
  stepsDone_ = stepsCompleted_ = 0;
  targetTables_.reset(New<CStringList>());
  TargetConnection->Engine()->GetTableNames(TargetConnection->Descriptor()->DatabaseName, false, *targetTables_);
  ShowStatus("Processing database...");
}

// False before a start and after FreeRun, because tables_ is then empty.
bool CDBUpgradeProcessor::HasNextStep() { return tables_ && !tables_->DataSet()->Eof(); }

void CDBUpgradeProcessor::ExecuteStep() {
  // Progress counts a step before its work; stepsCompleted_ rises only after the table work
  // succeeds, so a thrown error leaves the run incomplete.
  ++stepsDone_;
  ShowProgress(stepsDone_, stepCount_);
  ado::TDataSet& row = *tables_->DataSet();
  const int tableId = int(row.FieldByName("TableID").AsInteger());
  const std::string table = Text(row, "TableName");
  LoadDefinitions(tableId);
  if (!TargetHasTable(table)) {
    CreateTable(table);
    // Recording the new table means a repeated name later in Tables is altered rather than created
    // twice.
    targetTables_->Add(table);
  } else {
    AlterTable(table);
  }
  ++stepsCompleted_;
  // Advancing the cursor last keeps this row current for the whole step.
  row.Next();
}

// Rows are read in FieldID and IndexID order; the first index matters because table creation
// treats it as the primary key candidate.
void CDBUpgradeProcessor::LoadDefinitions(int tableId) {
  const char* statement = "select * from %s where %s=%d order by %s";
  fieldDefs_.Clear();
  definitions_->SetText(delphi::Format(statement, "FieldDefs", "TableID", tableId, "FieldID"));
  definitions_->Run();
  ado::TDataSet& fields = *definitions_->DataSet();
  for (fields.First(); !fields.Eof(); fields.Next()) {
    ado::TFieldDef def;
    def.Name = Text(fields, "FieldName");
    // A type name not in the known list becomes ftUnknown.
    def.DataType = FieldTypeFromName(Text(fields, "DataType"));
    def.Size = int(fields.FieldByName("Size").AsInteger());
    def.Required = Flag(fields, "Required");
    fieldDefs_.Add(def);
  }
  indexDefs_.clear();
  definitions_->SetText(delphi::Format(statement, "IndexDefs", "TableID", tableId, "IndexID"));
  definitions_->Run();
  ado::TDataSet& indexes = *definitions_->DataSet();
  for (indexes.First(); !indexes.Eof(); indexes.Next()) {
    ado::TIndexDef def;
    def.Name = Text(indexes, "IndexName");
    def.Fields = Text(indexes, "FieldNames");
    if (Flag(indexes, "Primary")) def.Options |= ado::ixPrimary;
    if (Flag(indexes, "Unique")) def.Options |= ado::ixUnique;
    if (Flag(indexes, "CaseInsensitive")) def.Options |= ado::ixCaseInsensitive;
    if (Flag(indexes, "Descending")) def.Options |= ado::ixDescending;
    indexDefs_.push_back(def);
  }
}

bool CDBUpgradeProcessor::TargetHasTable(const std::string& table) const {
  for (int i = 0; i < targetTables_->Count(); ++i)
    if (delphi::SameText(targetTables_->Get(i), table)) return true;
  return false;
}

void CDBUpgradeProcessor::CreateTable(const std::string& table) {
  TargetConnection->Engine()->CreateTable(TargetConnection->Descriptor()->DatabaseName, table, indexDefs_,
                                          fieldDefs_);
  // Seed rows are copied only into tables created in this step, never into existing ones.
  if (SchemaConnection->Engine()->TableExists(SchemaConnection->Descriptor()->DatabaseName, "RumboInit_" + table))
    CopyInitialRows(table);
}

// Values are matched by column name; source columns without a same-named target column are
// skipped. A failing row cancels its append and the error goes on.
void CDBUpgradeProcessor::CopyInitialRows(const std::string& table) {
  std::unique_ptr<ado::TDataSet> source =
      SchemaConnection->Engine()->OpenTable(SchemaConnection->Descriptor()->DatabaseName, "RumboInit_" + table);
  std::unique_ptr<ado::TDataSet> target =
      TargetConnection->Engine()->OpenTable(TargetConnection->Descriptor()->DatabaseName, table);
  for (source->First(); !source->Eof(); source->Next()) {
    target->Append();
    try {
      for (int i = 0; i < source->FieldCount(); ++i) {
        ado::TField& from = source->Fields(i);
        if (ado::TField* to = target->FindField(from.FieldName())) to->SetValue(from.Value());
      }
      target->Post();
    } catch (...) {
      target->Cancel();
      throw;
    }
  }
}

// Only adds and alters: target columns absent from the schema stay as they are.
void CDBUpgradeProcessor::AlterTable(const std::string& table) {
  CAbstractDBEngine* engine = TargetConnection->Engine();
  const std::string connection = TargetConnection->Descriptor()->DatabaseName;
  TOwned<CObjectList> current(New<CObjectList>());
  engine->GetFieldDefs(connection, table, *current);
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    const ado::TFieldDef& wanted = fieldDefs_[i];
    const CDBFieldDef* found = nullptr;
    for (int j = 0; j < current->Count() && !found; ++j) {
      auto* def = static_cast<const CDBFieldDef*>(current->Items(j));
      if (delphi::SameText(def->FieldName, wanted.Name)) found = def;
    }
    if (!found) {
      engine->AddColumn(connection, table, wanted.Size, wanted.DataType, wanted.Name);
      continue;
    }
    // For example wanted String 50 against found WideString 50 is left alone, while String 80
    // against String 50 is altered.
    if (TypeClass(wanted.DataType) == TypeClass(found->DataType) &&
        ComparedSize(wanted.DataType, wanted.Size) == ComparedSize(found->DataType, found->DataSize))
      continue;
    // Auto-increment columns are never altered; the target's own spelling of the column name is
    // passed as the old name.
    if (wanted.DataType != TFieldType::ftAutoInc)
      engine->AlterColumn(connection, table, wanted.Size, wanted.DataType, wanted.Name, found->FieldName);
  }
}

void CDBUpgradeProcessor::NotifyFinish(CExecutableComponent* sender) {
  if (sender == this) {
    try {
      // Properties are copied only when every step finished and the run was not aborted.
      if (tables_ && stepsCompleted_ == stepCount_ && !IsAborted()) {
        ShowStatus("Done");
        TOwned<CDBProperties> target(New<CDBProperties>(TargetConnection));
        // The second value of each pair is used as the fallback when the schema has no such key.
        for (const auto& [key, fallback] : {std::pair<const char*, const char*>{"Magic", ""},
                                            {"Version", "1.0.0.0"},
                                            {"Description", ""}}) {
          std::string value;
          schemaProperties_->ReadString(kSection, key, value, false, fallback);
          target->WriteString(kSection, key, value);
        }
      }
    } catch (...) {
      FreeRun();
      CExecutableComponent::NotifyFinish(sender);
      throw;
    }
    FreeRun();
  }
  CExecutableComponent::NotifyFinish(sender);
}

void CDBUpgradeProcessor::FreeRun() {
  tables_.reset();
  definitions_.reset();
  schemaProperties_.reset();
  targetTables_.reset();
  fieldDefs_.Clear();
  indexDefs_.clear();
}

}  // namespace fw6
