// The persistent base of framework-6 value objects (unit KuPersistence): its
// published properties travel in the binary object stream, descendants add
// custom data through the four data hooks.
#pragma once
#include <string>

#include "delphi/streams.h"
#include "framework6/rtl/serialization.h"

namespace fw6 {

class CPersistent : public CCloneablePersistent, public virtual IPersistentData {
  FW6_CLONEABLE_CLASS(CPersistent, CCloneablePersistent)

 public:
  // Nothing for the object itself; a CPersistent goes through AssignFrom
  // between the begin- and end-assign hooks; anything else to the base.
  void Assign(const TPersistent* source) override;
  void* FindInterface(const TGUID& iid) override;

  // In memory first, so a failed write never touches the file.
  bool Buffered = true;

  virtual void SaveToStream(delphi::TStream& stream);
  virtual void LoadFromStream(delphi::TStream& stream);
  // The file is replaced only once the whole object is written.
  virtual void SaveToFile(const std::string& fileName);
  virtual void LoadFromFile(const std::string& fileName);

  // IPersistentData: each guards against recursion, then calls its hook.
  void WriteObjectData(CAbstractObjectOutput& output) override;
  void ReadObjectData(CAbstractObjectInput& input) override;
  void WriteObjectDataMode(int mode, CAbstractObjectOutput& output) override;
  void ReadObjectDataMode(int mode, CAbstractMLDataInput& input) override;

 protected:
  virtual void AssignFrom(const CPersistent* source);
  virtual void BeginAssign() {}
  virtual void EndAssign() {}
  // "Recursive data output" / "Recursive data input" while one runs.
  virtual void CheckNotWriting() const;
  virtual void CheckNotReading() const;
  virtual void WriteData(CAbstractObjectOutput& /*output*/) {}
  virtual void ReadData(CAbstractObjectInput& /*input*/) {}
  virtual void WriteDataMode(int /*mode*/, CAbstractObjectOutput& /*output*/) {}
  virtual void ReadDataMode(int /*mode*/, CAbstractMLDataInput& /*input*/) {}

 private:
  bool writing_ = false;
  bool reading_ = false;
};

}  // namespace fw6
