// The job's facts for the processor (JobInfoRegistryValues): written for
// every job under HKEY_CURRENT_USER\SOFTWARE\Ulmer\HeskPort.
#pragma once
#include "hesk_port_record.h"
#include "port_spooler_job.h"

// Registry failures are ignored: the processor then reads what it finds.
void WriteJobInfo(const HeskPortRecord& record, const SpoolerJobFacts& facts);
