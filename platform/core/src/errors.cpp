#include "platform/errors.h"
#include "platform/last_error_reason.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace win {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local std::string lastReason;  // goes with lastError; empty when it has none

const std::unordered_map<DWORD, const char*>& Texts() {
  static const std::unordered_map<DWORD, const char*> texts = {
      {ERROR_SUCCESS, "The operation completed successfully."},
      // The CryptoAPI's codes (HRESULTs).
      {0x80090002, "Bad Hash."},
      {0x80090003, "Bad Key."},
      {0x80090004, "Bad Length."},
      {0x80090005, "Bad Data."},
      {0x80090008, "Invalid algorithm specified."},
      {0x80090009, "Invalid flags specified."},
      {0x8009000A, "Invalid type specified."},
      {0x80090016, "Keyset does not exist"},
      {0x80090019, "The keyset is not defined."},
      {0x8009001E, "Provider DLL could not be found."},
      {ERROR_INVALID_FUNCTION, "Incorrect function."},
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
      {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
      {ERROR_ACCESS_DENIED, "Access is denied."},
      {ERROR_INVALID_HANDLE, "The handle is invalid."},
      {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
      {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
      {ERROR_INVALID_DATA, "The data is invalid."},
      {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
      {ERROR_NO_MORE_FILES, "There are no more files."},
      {ERROR_NOT_READY, "The device is not ready."},
      {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
      {ERROR_READ_FAULT, "The system cannot read from the specified device."},
      {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
      {ERROR_SHARING_VIOLATION,
       "The process cannot access the file because it is being used by another process."},
      {ERROR_LOCK_VIOLATION,
       "The process cannot access the file because another process has locked a portion of the file."},
      {ERROR_HANDLE_EOF, "Reached the end of the file."},
      {ERROR_NOT_SUPPORTED, "The request is not supported."},
      {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
      {ERROR_NOT_LOCKED, "The segment is already unlocked."},
      {ERROR_PRINTQ_FULL, "The printer queue is full."},
      {ERROR_PRINT_CANCELLED, "Your file waiting to be printed was deleted."},
      {ERROR_FILE_EXISTS, "The file exists."},
      {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
      {ERROR_BROKEN_PIPE, "The pipe has been ended."},
      {ERROR_DISK_FULL, "There is not enough space on the disk."},
      {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
      {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
      {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
      {ERROR_INVALID_LEVEL, "The system call level is not correct."},
      {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
      {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
      {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
      {ERROR_BUSY, "The requested resource is in use."},
      {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
      {ERROR_DIRECTORY, "The directory name is invalid."},
      {ERROR_NO_TOKEN, "An attempt was made to reference a token that does not exist."},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
      {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
      {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
      {ERROR_NO_DATA, "The pipe is being closed."},
      {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
      {ERROR_MORE_DATA, "More data is available."},
      {WAIT_TIMEOUT, "The wait operation timed out."},
      {ERROR_NO_MORE_ITEMS, "No more data is available."},
      {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
      {ERROR_PARTIAL_COPY, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
      {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
      {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
      {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
      {ERROR_INVALID_FLAGS, "Invalid flags."},
      {ERROR_BADDB, "The configuration registry database is corrupt."},
      {ERROR_BADKEY, "The configuration registry key is invalid."},
      {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
      {ERROR_CANTREAD, "The configuration registry key could not be read."},
      {ERROR_CANTWRITE, "The configuration registry key could not be written."},
      {ERROR_REGISTRY_CORRUPT,
       "The structure of one of the files containing registry data is corrupt, or the system's memory image of the "
       "file is corrupt, or the file could not be recovered because the alternate copy or log was absent or corrupt."},
      {ERROR_REGISTRY_IO_FAILED,
       "An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, or write out, "
       "or flush, one of the files that contain the system's image of the registry."},
      {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
      {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service."},
      {ERROR_NO_ASSOCIATION, "No application is associated with the specified file for this operation."},
      {DWORD(E_OUTOFMEMORY), "Not enough storage is available to complete this operation."},
      {DWORD(E_NOINTERFACE), "No such interface supported"},
      {DWORD(REGDB_E_CLASSNOTREG), "Class not registered"},
      {DWORD(CO_E_CLASSSTRING), "Invalid class string"},
      {DWORD(MK_E_SYNTAX), "Invalid syntax"},
      {DWORD(CO_E_SERVER_EXEC_FAILURE), "Server execution failed"},
      {DWORD(RPC_E_DISCONNECTED), "The object invoked has disconnected from its clients."},
      {DWORD(RPC_E_INVALID_DATA), "The received data is invalid."},
      {DWORD(RPC_E_TIMEOUT), "This operation returned because the timeout period expired."},
      {DWORD(DISP_E_UNKNOWNNAME), "Unknown name."},
      {DWORD(DISP_E_TYPEMISMATCH), "Type mismatch."},
      {DWORD(DISP_E_EXCEPTION), "Exception occurred."},
      {DWORD(DISP_E_BADPARAMCOUNT), "Invalid number of parameters."},
      {ERROR_NOT_FOUND, "Element not found."},
      {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
      {ERROR_CANCELLED, "The operation was canceled by the user."},
      {ERROR_FILE_CORRUPT, "The file or directory is corrupted and unreadable."},
      {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
      {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
      {ERROR_PRINTER_DRIVER_ALREADY_INSTALLED, "The specified printer driver is already installed."},
      {ERROR_UNKNOWN_PORT, "The specified port is unknown."},
      {ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
      {ERROR_UNKNOWN_PRINTPROCESSOR, "The print processor is unknown."},
      {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
      {ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
      {ERROR_INVALID_PRINTER_COMMAND, "The printer command is invalid."},
      {ERROR_INVALID_DATATYPE, "The specified datatype is invalid."},
      {ERROR_INVALID_ENVIRONMENT, "The environment specified is invalid."},
      {ERROR_INVALID_PRINTER_STATE, "The state of the printer is invalid."},
      {ERROR_UNKNOWN_PRINT_MONITOR, "The specified print monitor is unknown."},
      {ERROR_PRINTER_DRIVER_IN_USE, "The specified printer driver is currently in use."},
      {ERROR_SPOOL_FILE_NOT_FOUND, "The spool file was not found."},
      {ERROR_PRINT_MONITOR_ALREADY_INSTALLED, "The specified print monitor has already been installed."},
      {ERROR_INVALID_PRINT_MONITOR, "The specified print monitor does not have the required functions."},
      {ERROR_PRINT_MONITOR_IN_USE, "The specified print monitor is currently in use."},
      {ERROR_PRINTER_HAS_JOBS_QUEUED,
       "The requested operation is not allowed when there are jobs queued to the printer."},
      {ERROR_PRINTER_NOT_FOUND, "The printer driver was not found."},
  };
  return texts;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) {
  lastError = code;
  lastReason.clear();
}

DWORD SetLastErrorFromErrno(int err) {
  DWORD code;
  switch (err) {
    case 0: code = ERROR_SUCCESS; break;
    case ENOENT: code = ERROR_FILE_NOT_FOUND; break;
    case ENOTDIR: code = ERROR_PATH_NOT_FOUND; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: code = ERROR_ACCESS_DENIED; break;
    case EBADF: code = ERROR_INVALID_HANDLE; break;
    case ENOMEM: code = ERROR_NOT_ENOUGH_MEMORY; break;
    case EEXIST: code = ERROR_ALREADY_EXISTS; break;
    case EINVAL: code = ERROR_INVALID_PARAMETER; break;
    case EPIPE: code = ERROR_NO_DATA; break;
    case ENOSPC: code = ERROR_DISK_FULL; break;
    case ENAMETOOLONG: code = ERROR_FILENAME_EXCED_RANGE; break;
    case ENOTEMPTY: code = ERROR_DIR_NOT_EMPTY; break;
    case EMFILE:
    case ENFILE: code = ERROR_TOO_MANY_OPEN_FILES; break;
    case EAGAIN:
    case EBUSY: code = ERROR_BUSY; break;
    case ETIMEDOUT: code = ERROR_TIMEOUT; break;
    case ENOSYS:
    case ENOTSUP: code = ERROR_NOT_SUPPORTED; break;
    case ESRCH: code = ERROR_INVALID_PARAMETER; break;
    default: code = ERROR_GEN_FAILURE; break;
  }
  SetLastError(code);
  return code;
}

std::string ErrorText(DWORD code) {
  auto it = Texts().find(code);
  if (it == Texts().end()) return {};
  return std::string(it->second) + "\r\n";
}

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text = ErrorText(messageId);
  if (text.empty()) {
    SetLastError(ERROR_NOT_FOUND);  // Windows: ERROR_MR_MID_NOT_FOUND
    return 0;
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (block == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(block, text.c_str(), text.size() + 1);
    *reinterpret_cast<char**>(buffer) = block;
    return static_cast<DWORD>(text.size());
  }
  if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

void* LocalFree(void* mem) {
  std::free(mem);
  return nullptr;
}

}  // namespace win

namespace platform {

std::string ErrorLine(win::DWORD code) {
  std::string text = win::ErrorText(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "Error " + std::to_string(code) + "." : text;
}

void SetLastErrorWithReason(win::DWORD code, std::string reason) {
  win::SetLastError(code);
  win::lastReason = std::move(reason);
}

std::string LastErrorLine() { return win::lastReason.empty() ? ErrorLine(win::lastError) : win::lastReason; }

}  // namespace platform
