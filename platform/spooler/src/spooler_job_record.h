// A job's record as it lies in the spool folder ("<id>.SHD", the data in
// "<id>.SPL"): a fixed binary layout, written whole and replaced atomically,
// read back by a bounded decoder that refuses anything malformed.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::spooler {

struct JobRecord {
  win::DWORD id = 0;
  std::string printer;
  std::string machine;
  std::string user;
  std::string document;
  std::string notifyName;
  std::string datatype;
  std::string processor;
  std::string parameters;
  std::string driver;
  std::string statusText;
  std::string outputFile;  // a file that takes the job instead of the port
  win::DWORD status = 0;
  win::DWORD priority = 1;
  win::DWORD totalPages = 0;
  win::DWORD pagesPrinted = 0;
  win::DWORD size = 0;
  win::DWORD startTime = 0;
  win::DWORD untilTime = 0;
  win::DWORD time = 0;
  win::SYSTEMTIME submitted{};
  std::vector<win::BYTE> devMode;  // empty: none
  win::DWORD owner = 0;            // the process spooling or printing it
};

std::vector<win::BYTE> EncodeJob(const JobRecord& job);
std::optional<JobRecord> DecodeJob(const void* data, std::size_t size);

}  // namespace platform::spooler
