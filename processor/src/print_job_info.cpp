/*
 * Fills the job's facts from a registry key's values and writes them to the log. Reading stops at
 * the first CRuntimeError from opening or querying the key: it returns false and keeps the fields
 * read so far. Each number query carries its own default, such as 300 for print quality, 100 for
 * scale and 1 for copies.
 */
#include "processor/print_job_info.h"

#include "registry_values.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"
#include "support/support_log.h"

using namespace win;

bool CPrintJobInfo::ReadFromRegistry(HKEY root, const char* keyPath) {
  try {
    CRegistryKey key(root);
    key.OpenKeyReadOnly(keyPath);
    // Only the job ID is read as a DWORD; the other numbers go through QueryRegistryNumber.
    JobID = key.QueryDWORD("JobID", 0);
    PrintDocumentName = QueryRegistryText(key, "PrintDocumentName");
    UserName = QueryRegistryText(key, "UserName");
    MachineName = QueryRegistryText(key, "MachineName");
    Orientation = QueryRegistryNumber(key, "Orientation", 1);
    PaperSize = QueryRegistryNumber(key, "PaperSize", 1);
    PaperLength = QueryRegistryNumber(key, "PaperLength", 0);
    PaperWidth = QueryRegistryNumber(key, "PaperWidth", 0);
    PrintQuality = QueryRegistryNumber(key, "PrintQuality", 300);
    dmScale = QueryRegistryNumber(key, "dmScale", 100);
    Copies = QueryRegistryNumber(key, "Copies", 1);
    Collate = QueryRegistryNumber(key, "Collate", 1);
    TotalPages = QueryRegistryNumber(key, "TotalPages", 0);
    PagesPrinted = QueryRegistryNumber(key, "PagesPrinted", 0);
    return true;
  } catch (const CRuntimeError&) {
    return false;
  }
}

void CPrintJobInfo::Dump() const {
  WriteLog("[Print Job Info]\r\n");
  // The DWORD job ID is cast to int to match %d.
  WriteLog("  - Job ID = %d\r\n", static_cast<int>(JobID));
  WriteLog("  - Document Name = %s\r\n", PrintDocumentName.c_str());
  WriteLog("  - User Name = %s\r\n", UserName.c_str());
  WriteLog("  - Machine Name = %s\r\n", MachineName.c_str());
  WriteLog("  - Paper Orientation = %d\r\n", Orientation);
  WriteLog("  - Paper Size = %d\r\n", PaperSize);
  WriteLog("  - Paper Length = %d\r\n", PaperLength);
  WriteLog("  - Paper Width = %d\r\n", PaperWidth);
  WriteLog("  - Paper Quality = %d\r\n", PrintQuality);
  WriteLog("  - Scale = %d\r\n", dmScale);
  WriteLog("  - Copies = %d\r\n", Copies);
  WriteLog("  - Collate = %d\r\n", Collate);
  WriteLog("  - Total Pages = %d\r\n", TotalPages);
  WriteLog("  - Pages Printed = %d\r\n", PagesPrinted);
  WriteLog("\r\n");
}
