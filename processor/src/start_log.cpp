#include "processor/start_log.h"

#include <string>

#include "support/heap_string.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

void SetStartLog() {
  try {
    CHeapString folder = GetWinNTVersion() >= 600 ? GetCommonDocumentsSubfolder("Ulmer", "Sparlo")
                                                  : GetCommonAppDataSubfolder("Ulmer", "Sparlo");
    if (folder.GetText() == nullptr) return;
    std::string path = folder.GetText();
    if (path.back() != '/') path += '/';
    SetLogFileName((path + "Sparlo.log").c_str());
  } catch (...) {
  }
}
