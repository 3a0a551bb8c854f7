// The job's temporary file, whose name the program gets behind /File.
#pragma once
#include "hesk_port_record.h"

// Output mode 3: "_hesk_tmp_%03d.$" with the first free number (1 to 999),
// created exclusively in the default user's temporary folder before Windows
// 6.0, else in the monitor's common documents folder.
bool CreateJobTempFile(HeskPortRecord& record);
// Temporary-file use: a unique "$" file in the monitor's temporary folder
// (created empty), else "<folder>_hesk_tmp_007.$".
void NameJobTempFile(HeskPortRecord& record);
// Deletes the job's temporary file when it exists; `failure` is the log
// line's format (port name, file name) when it cannot be removed.
void DeleteJobTempFile(HeskPortRecord& record, const char* failure);
