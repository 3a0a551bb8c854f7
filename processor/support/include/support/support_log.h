// The console programs' log: every line is appended by opening the file
// without sharing, appending under a byte-range lock and closing it again, so
// that several processes can write to one file. A writer waits for the file
// while others write; a line that cannot get it is held back and written
// ahead of the next one, never dropped unseen. The file is cut to its newest
// half when it reaches its size limit.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

// The process-wide log state.
void SetLogFileName(const char* path);  // at most 260 characters are kept
const char* GetLogFileName();
void SetLogThreshold(int32_t level);
int32_t GetLogThreshold();
void SetLogSizeLimit(uint32_t bytes);  // 524288 unless a test changes it
// How long a writer waits for a holder that keeps the log without writing to
// it, before its line is held back for later (5000 unless a test changes it).
void SetLogLockPatience(uint32_t milliseconds);
// The last line this process wrote (or meant to write) to its log, without
// its line end; empty before the first.
std::string LastLogLine();

// One line with the date and time prefix, whatever the threshold.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same when level >= threshold; otherwise nothing at all.
void LogMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The calling thread's last error with its system text, when level >= threshold.
void LogLastError(const char* sourceName, int line, int32_t level);

// The text after the last path separator, or the whole text.
const char* ExtractFileName(const char* path);
// Appends text at the end of the open file under a lock of its range.
void AppendToLogFile(win::HANDLE file, const char* text);
// Cuts the log file to its newest half when it has reached the limit.
int TrimLogFile();

// This source file's name, for messages that end in a source position.
#define SUPPORT_SOURCE ExtractFileName(__FILE__)
