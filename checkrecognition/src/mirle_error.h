// The library's error codes, their messages and the process-wide last error
// code that MirleGetLastErrorMessage reports.
#pragma once
#include <stdexcept>

namespace mirle {

enum MirleErrorCode : int {
  kNoError = 0,
  kMemoryError = 1,
  kSetEnvironmentError = 2,
  kWendLibNotFound = 3,
  kSaffelLibNotFound = 4,
  kUnknownLibraryFunction = 5,
  kCheckDataError = 6,
  kCopyMicrLineImageError = 7,
  kNetworkConfigNotFound = 8,
  kNetworkClassifyingError = 9,
  kOcrEngineError = 10,
  kTypeCastError = 11,
  kGenericError = 12,
};

// The message of a code; codes outside the table give "generic error".
const char* MirleErrorMessage(int code);

// The code of the last MirleException; 0 until one is raised. Never reset.
int LastMirleErrorCode();

// Records a code as the last error code (its low 7 bits).
void RecordMirleError(MirleErrorCode code);

// Constructing one records its code as the last error code.
class MirleException : public std::runtime_error {
 public:
  explicit MirleException(MirleErrorCode code);
  MirleErrorCode Code() const { return code_; }

 private:
  MirleErrorCode code_;
};

}  // namespace mirle
