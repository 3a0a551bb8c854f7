// The port's programs as child processes: the program gets the job through
// its standard input and the monitor drains its console output; the
// follow-up program runs without pipes.
#pragma once
#include <string>

#include "hesk_port_record.h"
#include "port_command_line.h"

// Output mode 4: the program finds the write end of the extra pipe as this
// descriptor ("%h" of its arguments says so), and the monitor drains the
// pipe with the program's console output.
constexpr int kExtraPipeDescriptor = 3;
// Creates the job's extra pipe: the program's write end and the monitor's
// own duplicate of the read end. A failure is logged ("open printer pipe
// failed" or "Duplicate printer pipe handle failed.") and gives false with
// the Windows error set.
bool CreateExtraPipe(HeskPortRecord& record);

// Starts the record's command line (program) or follow-up command line and
// keeps its process information (the follow-up program's apart, as the
// program may still run); false with the Windows error set. The program gets
// the extra pipe when the job has one.
bool StartPortProcess(HeskPortRecord& record, PortProgram which);

// Reads whatever waits in the child's standard output and error (and writes
// it to the port's output file when there is one), under the job's drain
// mutex. Whether anything was read.
bool DrainChildOutput(HeskPortRecord& record);

// Whether the child still runs. Once it has ended, the bytes still waiting
// in its input pipe are read off and dropped, so that a write into the pipe
// can complete.
bool IsChildRunning(HeskPortRecord& record);

// The last line of the program's console output that is not blank (its
// standard output and error as drained), or empty.
std::string LastOutputLine(const HeskPortRecord& record);
// Why the program failed its job: empty when it ended with exit code 0;
// otherwise its last line of output, or how it ended.
std::string ProgramFailure(HeskPortRecord& record);
// The reason for a program that ended before the job did.
std::string EarlyEndReason(HeskPortRecord& record);

bool IsOpen(win::HANDLE h);
// Closes an open handle and marks it invalid.
void CloseIfOpen(win::HANDLE& h);
