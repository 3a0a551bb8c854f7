// How long a process of the platform waits for the print service, and each
// of its requests for an answer.
#include <algorithm>

#include "platform/platform_settings.h"
#include "platform/print_handover.h"
#include "platform/print_service_outage.h"

namespace platform::print_service {

std::chrono::seconds WaitTime() {
  static const std::chrono::seconds wait = std::min<std::chrono::seconds>(
      std::chrono::seconds(
          PlatformNumber("PrintServiceWaitTime").value_or(static_cast<win::DWORD>(kDefaultWaitTime.count()))),
      kLongestWaitTime);
  return wait;
}

std::chrono::milliseconds AnswerTimeout() {
  if (!InWaitingCall() && IncomingJob().empty()) return kLongestAnswer;
  return LeftToWait();
}

}  // namespace platform::print_service
