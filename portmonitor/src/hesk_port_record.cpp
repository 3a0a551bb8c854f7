/*
 * Port handles are the addresses of heap records, kept in a process-wide set under a mutex.
 * LockPortRecord and FreePortRecord look the address up in the set before it is followed, so a
 * handle never handed out or already freed gets ERROR_INVALID_HANDLE instead. AllocatePortRecord
 * resets each new record with InitPortRecord and fills in the port name before registering the
 * record.
 */
#include "hesk_port_record.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/errors.h"

using namespace win;

namespace {

// The records handed out, so that a stale or foreign handle is refused
// rather than followed.
struct LiveRecords {
  std::mutex mutex;
  std::unordered_set<HeskPortRecord*> records;
};

LiveRecords& Live() {
  static LiveRecords* live = new LiveRecords;  // never destroyed: spooler threads may still call at exit
  return *live;
}

}  // namespace

void InitPortRecord(HeskPortRecord& record) {
  InitPortConfig(record.config);
  record.jobId = 0;
  record.commandLine.clear();
  record.followUpCommandLine.clear();
  record.printerName.clear();
  record.machineName.clear();
  record.documentName.clear();
  record.userName.clear();
  record.jobActive = false;
  record.childEnded = false;
  record.environment = nullptr;
  // Handles are reset to INVALID_HANDLE_VALUE rather than the null that the struct's initialisers
  // give. IsOpen treats both values as closed.
  for (HANDLE* h : {&record.stdinRead, &record.stdinWrite, &record.stdoutRead, &record.stdoutWrite, &record.stderrRead,
                    &record.stderrWrite, &record.extraRead, &record.extraWrite, &record.process, &record.thread,
                    &record.followUpProcess, &record.followUpThread, &record.outputFile, &record.drainMutex, &record.token, &record.writeEvent, &record.writerThread})
    *h = INVALID_HANDLE_VALUE;
  record.processId = record.threadId = record.followUpProcessId = record.writerThreadId = 0;
  record.run = false;
  record.postedBuffer = nullptr;
  record.postedCount = 0;
  record.writeSucceeded = true;
  record.writeError = 0;
  record.writtenCount = 0;
  record.tempFileName.clear();
  record.outputTail.clear();
  record.jobFailed = false;
  record.jobDeleted = false;
  record.deletedAt = record.lastDeletionCheck = 0;
}

HANDLE AllocatePortRecord(const char* portName) {
  auto* record = new (std::nothrow) HeskPortRecord;
  if (record == nullptr) return nullptr;
  InitPortRecord(*record);
  // snprintf cuts the name to 63 characters, and a null name becomes empty.
  std::snprintf(record->portName, sizeof record->portName, "%s", portName ? portName : "");
  record->self = reinterpret_cast<HANDLE>(record);
  LiveRecords& live = Live();
  std::lock_guard lock(live.mutex);
  live.records.insert(record);
  return record->self;
}

namespace {

// The record behind a handle, taken off the list when `release` is set;
// null (ERROR_INVALID_HANDLE) for a handle that names none.
HeskPortRecord* FindRecord(HANDLE port, bool release) {
  // The address is only compared against the set. It is followed only after it has been found
  // there.
  auto* record = reinterpret_cast<HeskPortRecord*>(port);
  LiveRecords& live = Live();
  std::lock_guard lock(live.mutex);
  auto it = live.records.find(record);
  if (it == live.records.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The entry is erased under the same lock as the lookup, so when ClosePort runs twice on one
  // handle only the first call frees the record.
  if (release) live.records.erase(it);
  return record;
}

}  // namespace

HeskPortRecord* LockPortRecord(HANDLE port) { return FindRecord(port, false); }

bool FreePortRecord(HANDLE port) {
  HeskPortRecord* record = FindRecord(port, true);
  // When the handle is unknown, record is null and delete does nothing, so the function only
  // returns false.
  delete record;
  return record != nullptr;
}
