#include "port_job_files.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/system.h"
#include "platform/types.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

constexpr int kMaxTempFolderLength = 240;
constexpr int kTempFileNumbers = 999;

bool Exists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool CreateJobTempFile(HeskPortRecord& record) {
  CHeapString folder =
      GetWinNTVersion() < 600 ? GetDefaultUserTempFolder() : GetCommonDocumentsSubfolder("Ulmer", "HeskPort");
  if (folder.GetLength() == 0) return false;
  if (folder.GetLength() > kMaxTempFolderLength) {
    LogMessage(2, "The temp folder name is too long.\r\n");
    return false;
  }
  if (folder.GetText()[folder.GetLength() - 1] != '/') folder.Append("/");
  for (int n = 1; n <= kTempFileNumbers; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "_hesk_tmp_%03d.$", n);
    const std::string path = std::string(folder.GetText()) + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    record.tempFileName = path;
    return true;
  }
  return false;
}

void NameJobTempFile(HeskPortRecord& record) {
  // A numbered file made for output mode 3 is superseded: it must not stay behind.
  DeleteJobTempFile(record, "(%s) Could not remove file %s.\r\n");
  char folder[MAX_PATH] = "";
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) folder[0] = '\0';
  char name[MAX_PATH] = "";
  if (folder[0] != '\0' && GetTempFileNameA(folder, "$", 0, name) != 0)
    record.tempFileName = name;
  else
    record.tempFileName = std::string(folder) + "_hesk_tmp_007.$";
}

void DeleteJobTempFile(HeskPortRecord& record, const char* failure) {
  if (!Exists(record.tempFileName)) return;
  if (!DeleteFileA(record.tempFileName.c_str())) LogMessage(2, failure, record.portName, record.tempFileName.c_str());
}
