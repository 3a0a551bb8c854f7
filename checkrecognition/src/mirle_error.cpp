/*
 * Maps error codes to their messages and keeps the process-wide last error code, which each
 * MirleException sets while it is constructed.
 */
#include "mirle_error.h"

#include <array>

namespace mirle {
namespace {

constexpr std::array<const char*, 13> kMessages = {
    "no error",
    "memory error",
    "set environment error",
    "WendLib not found",
    "SaffelLib not found",
    "Call an unknown library function",
    "Error while trying to get check data",
    "Error while trying to copy micrline image",
    "Neural Network config file not found",
    "Neural Network classifying error",
    "OCR Engine error",
    "Mirle type cast error",
    "generic error",
};

int lastErrorCode = kNoError;

}  // namespace

const char* MirleErrorMessage(int code) {
  // A code below zero or from the table's size up falls back to the "generic error" text, so
  // kMessages must follow MirleErrorCode's order.
  return code >= 0 && code < int(kMessages.size()) ? kMessages[code] : kMessages[kGenericError];
}

int LastMirleErrorCode() { return lastErrorCode; }

// Only the low 7 bits are kept; every code in the enum lies below 128 and passes unchanged.
void RecordMirleError(MirleErrorCode code) { lastErrorCode = code & 0x7F; }

MirleException::MirleException(MirleErrorCode code) : std::runtime_error(MirleErrorMessage(code)), code_(code) {
  RecordMirleError(code);
}

}  // namespace mirle
