/*
 * Gives persistent objects guarded assignment, reentrance checks on reading and writing their
 * data, and saving and loading through streams and files. Assign brackets AssignFrom with
 * BeginAssign and EndAssign. Each read or write entry asserts that it is not already running, then
 * sets a flag for the length of the call. SaveToFile and LoadFromFile wrap a file stream and, when
 * Buffered is set, pass the data through a memory stream in one block.
 */
#include "framework6/rtl/persistence.h"

#include <vector>

#include "delphi/format.h"
#include "delphi/resources.h"
#include "framework6/rtl/resources.h"
#include "platform/file.h"

namespace fw6 {

namespace {

constexpr const char* kUnit = "KuPersistence";

// Sets a flag for one call and clears it again, also when the call raises.
template <class F>
void WithFlag(bool& flag, F f) {
  // Cleared on both paths, so a failed call does not make later calls assert as recursive.
  flag = true;
  try {
    f();
  } catch (...) {
    flag = false;
    throw;
  }
  flag = false;
}

}  // namespace

void CPersistent::Assign(const TPersistent* source) {
  if (source == this) return;
  if (const auto* p = dynamic_cast<const CPersistent*>(source)) {
    // EndAssign runs whether AssignFrom returns or throws.
    BeginAssign();
    try {
      AssignFrom(p);
    } catch (...) {
      EndAssign();
      throw;
    }
    EndAssign();
    return;
  }
  // Sources that are not CPersistent take the base path.
  CCloneablePersistent::Assign(source);
}

void* CPersistent::FindInterface(const TGUID& iid) {
  if (iid == IPersistentData::IID) return static_cast<IPersistentData*>(this);
  return CCloneablePersistent::FindInterface(iid);
}

// The default copies nothing.
void CPersistent::AssignFrom(const CPersistent*) {}

void CPersistent::CheckNotWriting() const {
  // A write that starts again while one is already running asserts instead of nesting.
  if (writing_) delphi::AssertionFailed(res::SRecursiveDataOutput, kUnit);
}

void CPersistent::CheckNotReading() const {
  if (reading_) delphi::AssertionFailed(res::SRecursiveDataInput, kUnit);
}

void CPersistent::WriteObjectData(CAbstractObjectOutput& output) {
  CheckNotWriting();
  WithFlag(writing_, [&] { WriteData(output); });
}

void CPersistent::ReadObjectData(CAbstractObjectInput& input) {
  CheckNotReading();
  WithFlag(reading_, [&] { ReadData(input); });
}

void CPersistent::WriteObjectDataMode(int mode, CAbstractObjectOutput& output) {
  CheckNotWriting();
  WithFlag(writing_, [&] { WriteDataMode(mode, output); });
}

void CPersistent::ReadObjectDataMode(int mode, CAbstractMLDataInput& input) {
  CheckNotReading();
  WithFlag(reading_, [&] { ReadDataMode(mode, input); });
}

void CPersistent::SaveToStream(delphi::TStream& stream) {
  // The output object lives only for this call.
  TOwned<CObjectOutput> output(New<CObjectOutput>(&stream));
  output->WriteObject(this);
}

void CPersistent::LoadFromStream(delphi::TStream& stream) {
  TOwned<CObjectInput> input(New<CObjectInput>(&stream));
  input->ReadObject(this);
}

void CPersistent::SaveToFile(const std::string& fileName) {
  // Written beside the target and renamed over it, so an error at any point
  // leaves the previous file whole.
  const std::string temp = fileName + ".$tmp";
  try {
    // The stream is destroyed at the end of this block, so the file is closed before the catch
    // deletes it or the rename below moves it.
    TOwned<delphi::TFileStream> file(New<delphi::TFileStream>(temp, delphi::fmCreate));
    if (Buffered) {
      TOwned<delphi::TMemoryStream> memory(New<delphi::TMemoryStream>());
      // The whole data is built in memory first and then written with one call.
      SaveToStream(*memory);
      const auto& bytes = memory->Data();
      file->WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
    } else {
      SaveToStream(*file);
    }
  } catch (...) {
    win::DeleteFileA(temp.c_str());
    throw;
  }
  // MOVEFILE_REPLACE_EXISTING lets the rename overwrite an existing target.
  if (!win::MoveFileExA(temp.c_str(), fileName.c_str(), win::MOVEFILE_REPLACE_EXISTING)) {
    win::DeleteFileA(temp.c_str());
    throw delphi::EFCreateError(delphi::Format(delphi::res::SFCreateError, fileName, "It could not be replaced."));
  }
}

void CPersistent::LoadFromFile(const std::string& fileName) {
  TOwned<delphi::TFileStream> file(New<delphi::TFileStream>(fileName, delphi::fmOpenRead | delphi::fmShareDenyNone));
  if (!Buffered) return LoadFromStream(*file);
  // Reads the whole file at once, using the size the stream reports.
  std::vector<std::uint8_t> bytes(std::size_t(file->Size()));
  file->ReadBuffer(bytes.data(), std::int64_t(bytes.size()));
  TOwned<delphi::TMemoryStream> memory(New<delphi::TMemoryStream>(std::move(bytes)));
  LoadFromStream(*memory);
}

}  // namespace fw6
