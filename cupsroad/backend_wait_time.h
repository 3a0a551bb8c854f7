// How long the backend and the keepers of its jobs' runs wait for a print
// service out of reach: the machine's PrintServiceWaitTime, which the
// backend learns from the job program (queue_settings.h) and the keeper
// from the backend; the one clock of an outage (print_service_outage.h)
// asks it here, as the platform's processes ask the registry.
#pragma once
#include <chrono>

namespace cups_road {

void SetWaitTime(std::chrono::seconds wait);

}  // namespace cups_road
