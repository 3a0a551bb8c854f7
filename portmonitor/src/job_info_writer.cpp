/*
 * WriteJobInfo copies one job's document name, machine, user, job id, device settings and page
 * counts into the current user's key for the processor, and flushes the key at the end. The first
 * registry failure stops the writing at that value and is ignored.
 */
#include "job_info_writer.h"

#include "hesk_port_module.h"
#include "platform/registry.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"

using namespace win;

void WriteJobInfo(const HeskPortRecord& record, const SpoolerJobFacts& facts) {
  try {
    CRegistryKey key(HKEY_CURRENT_USER);
    key.CreateKey(kHeskPortUserKey);
    key.SetString("PrintDocumentName", record.documentName.c_str());
    key.SetString("MachineName", facts.machineName.c_str());
    key.SetString("UserName", facts.userName.c_str());
    key.SetDWORD("JobID", record.jobId);
    // 16-bit settings widened with their sign: -1 stays all bits set.
    const std::pair<const char*, std::int32_t> settings[] = {
        {"Orientation", facts.orientation},   {"PaperSize", facts.paperSize},
        {"PaperLength", facts.paperLength},   {"PaperWidth", facts.paperWidth},
        {"PrintQuality", facts.printQuality}, {"Copies", facts.copies},
        {"Collate", facts.collate},           {"dmScale", facts.scale},
    };
    // Each setting is written as a DWORD in the listed order. A write that throws leaves the later
    // values and the page counts unwritten.
    for (const auto& [name, value] : settings) key.SetDWORD(name, static_cast<DWORD>(value));
    key.SetDWORD("TotalPages", facts.totalPages);
    key.SetDWORD("pagesPrinted", facts.pagesPrinted);
    key.Flush();
  } catch (const CRuntimeError&) {
    // The processor falls back to the spooler's record and its defaults.
  }
}
