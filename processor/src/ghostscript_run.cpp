// One Ghostscript run: the main thread waits for Ghostscript and then for
// the threads that empty its output pipes; the reader cuts the standard
// output into page files and hands them to the page thread, which runs the
// page routine while Ghostscript renders the next page; the writer feeds a
// job on standard input to it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ghostscript_temp_folder.h"
#include "page_files.h"
#include "page_worker.h"
#include "platform/child_output_buffer.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/page_memory.h"
#include "platform/printable_text.h"
#include "platform/process.h"
#include "platform/thread_scheduling.h"
#include "processor/child_process.h"
#include "processor/ghostscript.h"
#include "processor/page_bitmap_sink.h"
#include "support/file_list.h"
#include "support/support_log.h"
#include "text_compare.h"

using namespace win;

namespace {

constexpr DWORD kBlockSize = 4096;
// Pages are megabytes: the reader takes whatever the pipe holds at once.
constexpr DWORD kPageReadBlock = 1 << 20;
// Ghostscript's page output leaves in blocks of this size instead of 4 KB:
// a system call and a wake-up of the reader each.
constexpr std::size_t kOutputBufferBytes = 256 * 1024;
constexpr DWORD kInputIdleTimeout = 30000;
constexpr DWORD kThreadFailed = static_cast<DWORD>(-1);

// A job on standard input: the thread owns both handles and closes them.
struct StdinCopyJob {
  HANDLE source;
  HANDLE target;
};

constexpr DWORD kStopCheckInterval = 250;
constexpr std::size_t kErrorOutputKept = 4096;

constexpr std::size_t kErrorHeadKept = 16384;

// A pipe of Ghostscript's and where its text goes; its beginning and end
// are kept for a failed run's log and reason.
struct PipeDrain {
  HANDLE pipe;
  std::string* head;
  std::string* tail;
};

// Empties a pipe of Ghostscript's until its end, so that Ghostscript never
// blocks on a full pipe that nobody reads; what it says goes to the debug log.
DWORD DrainPipeThread(LPVOID parameter) {
  try {
    const auto* drain = static_cast<const PipeDrain*>(parameter);
    char block[kBlockSize];
    DWORD got = 0;
    while (ReadFile(drain->pipe, block, sizeof block, &got, nullptr) && got > 0) {
      LogMessage(0, "%.*s", static_cast<int>(got), block);
      if (drain->head != nullptr && drain->head->size() < kErrorHeadKept)
        drain->head->append(block, std::min<std::size_t>(got, kErrorHeadKept - drain->head->size()));
      if (drain->tail == nullptr) continue;
      drain->tail->append(block, got);
      if (drain->tail->size() > kErrorOutputKept) drain->tail->erase(0, drain->tail->size() - kErrorOutputKept);
    }
  } catch (...) {
    return kThreadFailed;
  }
  return 0;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE body, LPVOID parameter) {
  HANDLE thread = CreateThread(nullptr, 0, body, parameter, 0, nullptr);
  if (thread == nullptr) LogLastError(SUPPORT_SOURCE, __LINE__, 2);
  return thread;
}

// The thread's exit code once it has ended (kThreadFailed when it never ran).
DWORD WaitAndClose(HANDLE thread) {
  if (thread == nullptr) return kThreadFailed;
  WaitForSingleObject(thread, INFINITE);
  DWORD exitCode = kThreadFailed;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
  return exitCode;
}

}  // namespace

bool CGhostscript::Start() {
  if (m_startTried) return m_process != nullptr;
  m_startTried = true;
  m_lastRunSucceeded = false;
  std::string commandLine;
  auto temp = std::make_unique<GhostscriptTempFolder>();
  if (temp->Path().empty()) {
    LogMessage(2, "[GhostScript] Could not create a temporary folder for the run.\r\n");
    return false;
  }
  if (!WriteArgumentFile(GSDataDir.c_str(), commandLine)) return false;
  LogMessage(0, "[GhostScript] Started in %s\r\n", temp->Path().c_str());
  auto process = std::make_unique<CProcess>();
  std::string environment = temp->Environment();
  if (GSOutputMethod == STDOUT) platform::AddChildOutputBuffer(environment, kOutputBufferBytes);
  process->SetStartFolderAndEnvironment(temp->Path(), std::move(environment));
  // A Ghostscript left without the processor would render for nobody, or
  // loop for ever on a job that never ends.
  process->SetEndsWithStarter();
  if (!process->CreateChildProcess(commandLine.c_str(), false, CProcess::kShowHidden, true)) {
    LogMessage(2, "Could not launch %s\r\n", commandLine.c_str());
    return false;
  }
  m_process = process.release();
  m_tempFolder = std::move(temp);
  // The job goes in at once, so that Ghostscript reads and renders it while
  // the page threads are not there yet; its output waits in the pipe.
  if (EqualsNoCase(GSInputFile, "-_"))
    StartStdinWriter();
  else
    CloseHandle(m_process->TakeParentInput());  // nothing more comes on its input
  return true;
}

void CGhostscript::Stop() {
  if (m_process != nullptr) {
    HANDLE process = m_process->GetProcessHandle();
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }
  EndRun();
}

void CGhostscript::EndRun() {
  delete m_process;
  m_process = nullptr;
  m_tempFolder.reset();  // after Ghostscript has ended: it worked in there
  m_startTried = false;
}

void CGhostscript::Run(PageCallback callback, PageBitmapCallback inMemory) {
  m_pageCallback = std::move(callback);
  m_pageBitmapCallback = std::move(inMemory);
  m_failureReason.clear();
  if (Start())
    m_lastRunSucceeded = WaitForRun();
  else
    m_failureReason = "Ghostscript could not be started.";
  EndRun();
}

bool CGhostscript::WaitForRun() {
  HANDLE process = m_process->GetProcessHandle();
  WaitForInputIdle(process, kInputIdleTimeout);
  m_errorHead.clear();
  m_errorOutput.clear();
  m_pagesFinished = 0;
  m_outputFailure.clear();
  PipeDrain errorPipe{m_process->GetParentError(), &m_errorHead, &m_errorOutput};
  PipeDrain outputPipe{m_process->GetParentOutput(), nullptr, nullptr};
  HANDLE errorDrain = StartThread(DrainPipeThread, &errorPipe);
  HANDLE reader = GSOutputMethod == STDOUT ? StartThread(StdoutReaderThread, this)
                                           : StartThread(DrainPipeThread, &outputPipe);
  // Without a thread on each of its output pipes Ghostscript could block for ever.
  if (errorDrain == nullptr || reader == nullptr) TerminateProcess(process, 1);

  WaitForGhostscript(process);
  // Our copies of the child's ends go, so that the pipes end with Ghostscript.
  m_process->CloseChildEnds();
  const bool readerDone = WaitAndClose(reader) == 0;
  WaitAndClose(errorDrain);
  DWORD exitCode = 1;
  GetExitCodeProcess(process, &exitCode);
  if (exitCode != 0) LogErrorOutput();
  if (GSOutputMethod == FILEOUT) m_pagesFinished = CountOutputFiles();
  const bool succeeded = readerDone && exitCode == 0;
  if (!succeeded) m_failureReason = DescribeFailure(exitCode);
  return succeeded;
}

int CGhostscript::CountOutputFiles() const {
  CFileList files(GSDataDir.c_str(), GSTempFile.c_str());
  return files.GetCount();
}

// The page Ghostscript was at, and why it stopped there: its own error line
// ("Error: /undefined in foo"), else what became of its output, else its
// exit code.
std::string CGhostscript::DescribeFailure(DWORD exitCode) const {
  const std::string page = std::to_string(m_pagesFinished + 1);
  if (!m_outputFailure.empty()) return m_outputFailure;
  std::string error;
  for (const std::string* text : {&m_errorHead, &m_errorOutput}) {
    for (std::size_t at = text->find("Error: /"); at != std::string::npos && error.empty();
         at = text->find("Error: /", at + 1))
      if (at == 0 || (*text)[at - 1] == '\n') error = text->substr(at + 7, text->find_first_of("\r\n", at) - at - 7);
  }
  if (error.rfind("/VMerror", 0) == 0) return "Page " + page + " is too large for the memory.";
  if (!error.empty()) return "PostScript error " + error + " on page " + page + ".";
  if (exitCode != 0)
    return "Ghostscript ended on page " + page + " with exit code " + std::to_string(static_cast<int>(exitCode)) + ".";
  return "Ghostscript's output ended inside page " + page + ".";
}

void CGhostscript::WaitForGhostscript(HANDLE process) {
  if (!StopRequested) {
    WaitForSingleObject(process, INFINITE);
    return;
  }
  while (WaitForSingleObject(process, kStopCheckInterval) == WAIT_TIMEOUT) {
    if (!StopRequested()) continue;
    LogMessage(1, "[GhostScript] Stopped before the end of the job.\r\n");
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    return;
  }
}

// Ghostscript's own words on a failed run go into the log, line by line.
void CGhostscript::LogErrorOutput() const {
  std::size_t start = 0;
  while (start < m_errorOutput.size()) {
    std::size_t end = m_errorOutput.find('\n', start);
    if (end == std::string::npos) end = m_errorOutput.size();
    std::string line = platform::PrintableText(std::string_view(m_errorOutput).substr(start, end - start));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Ghostscript says this of every run from our argument file: it is no
    // sign of the failure.
    const bool routine = line.find("GenericResourceDir") != std::string::npos;
    if (!line.empty()) LogMessage(routine ? 0 : 2, "[GhostScript] %s\r\n", line.c_str());
    start = end + 1;
  }
}

void CGhostscript::StartStdinWriter() {
  HANDLE source = JobInput != nullptr ? DuplicateHandleSameProcess(JobInput) : GetStdHandle(STD_INPUT_HANDLE);
  auto job = std::make_unique<StdinCopyJob>(StdinCopyJob{source, m_process->TakeParentInput()});
  // Not waited for: it may sit on an input that never ends after Ghostscript has gone.
  HANDLE writer = StartThread(StdinWriterThread, job.get());
  if (writer == nullptr) {
    CloseHandle(job->target);  // Ghostscript sees the end of its input
    if (job->source != nullptr && job->source != INVALID_HANDLE_VALUE) CloseHandle(job->source);
    return;
  }
  job.release();
  CloseHandle(writer);
}

DWORD CGhostscript::StdinWriterThread(LPVOID parameter) {
  if (parameter == nullptr) {
    WriteLog("GS object pointer is null.\r\n");
    return kThreadFailed;
  }
  std::unique_ptr<StdinCopyJob> job(static_cast<StdinCopyJob*>(parameter));
  try {
    BYTE block[kBlockSize];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(job->source, block, sizeof block, &got, nullptr) || got == 0) break;
      DWORD offset = 0;
      while (offset < got) {
        DWORD written = 0;
        if (!WriteFile(job->target, block + offset, got - offset, &written, nullptr) || written == 0) break;
        offset += written;
      }
      if (offset < got) break;
    }
  } catch (...) {
    // The handles are closed below all the same.
  }
  CloseHandle(job->target);
  if (job->source != nullptr && job->source != INVALID_HANDLE_VALUE) CloseHandle(job->source);
  return 0;
}

DWORD CGhostscript::StdoutReaderThread(LPVOID parameter) {
  if (parameter == nullptr) {
    WriteLog("GS object pointer is null.\r\n");
    return kThreadFailed;
  }
  auto* driver = static_cast<CGhostscript*>(parameter);
  // Woken at every block Ghostscript writes, the reader would take its
  // processor from it thousands of times a job for a few kilobytes each.
  platform::ScheduleCurrentThreadAsBatch();
  DWORD result = kThreadFailed;
  try {
    result = driver->ReadPages();
  } catch (...) {
    LogMessage(2, "[GhostScript] The page reader stopped on an exception.\r\n");
  }
  // A reader that stops early must not leave Ghostscript blocked on its output.
  if (result != 0) driver->StopAndDrain();
  return result;
}

DWORD CGhostscript::ReadPages() {
  const bool bmpPages = StartsWithNoCase(GSDevice, "bmp");
  // Nobody but the page routine looks at a page file, which it removes once
  // loaded: a BMP page can go to it in memory instead.
  const bool inMemory = bmpPages && m_pageBitmapCallback;
  // Declared before the sink: every page handed on is through the routine
  // before the reader ends.
  // The memory of the pages in hand at once is made ready while Ghostscript
  // starts up: on this machine fresh memory costs far more than filling it.
  const std::size_t pageBytes = ExpectedPageBytes;
  PageWorker worker(
      [this](HandedPage& page) {
        if (page.bitmap)
          m_pageBitmapCallback(std::move(page.bitmap));
        else if (m_pageCallback)
          m_pageCallback(page.path.c_str());
      },
      [pageBytes] { platform::PreparePageMemory(pageBytes, PageWorker::kPagesInMemory); });
  PageFileSink files(GSDataDir, GSOutputFile, [&worker](const char* path) { worker.Hand(HandedPage{path, {}}); });
  PageBitmapSink bitmaps([&worker](PageBitmap page) { worker.Hand(HandedPage{{}, std::move(page)}); },
                         [&worker] { worker.WaitForPageMemory(); });
  PageSink& sink = inMemory ? static_cast<PageSink&>(bitmaps) : files;
  PageStream stream(bmpPages ? PageStream::Layout::kBmpSequence : PageStream::Layout::kSingleFile, sink);
  HANDLE output = m_process->GetParentOutput();
  std::vector<BYTE> block(kPageReadBlock);
  for (;;) {
    // A page's pixel rows go straight into its bitmap where it has one.
    size_t room = kPageReadBlock;
    BYTE* direct = stream.Room(room);
    DWORD got = 0;
    if (!ReadFile(output, direct != nullptr ? direct : block.data(),
                  direct != nullptr ? static_cast<DWORD>(room) : kPageReadBlock, &got, nullptr) ||
        got == 0)
      break;
    if (direct != nullptr) {
      stream.Filled(got);
    } else if (!stream.Write(block.data(), got)) {
      m_pagesFinished = stream.GetPagesDelivered();
      const std::string page = std::to_string(stream.GetFailedPage());
      const DWORD storeError = inMemory ? bitmaps.LastError() : files.LastError();
      switch (stream.GetFailure()) {
        case PageStream::Failure::kNotBmp:
          LogMessage(2, "[GhostScript] The output of page %d is not a BMP file.\r\n", stream.GetFailedPage());
          m_outputFailure = "Ghostscript's output of page " + page + " is no page image.";
          break;
        case PageStream::Failure::kTooLarge: m_outputFailure = "Page " + page + " is too large for the memory."; break;
        case PageStream::Failure::kCannotStore:
          m_outputFailure = storeError == ERROR_NOT_ENOUGH_MEMORY
                                ? "Page " + page + " is too large for the memory."
                                : "Page " + page + " could not be stored: " + platform::ErrorLine(storeError);
          break;
        default: break;
      }
      return kThreadFailed;
    }
  }
  stream.Finish();
  m_pagesFinished = stream.GetPagesDelivered();
  if (stream.GetFailure() == PageStream::Failure::kIncomplete) {
    LogMessage(2, "[GhostScript] The output ended inside page %d.\r\n", stream.GetFailedPage());
    return kThreadFailed;
  }
  worker.Finish();  // the last page's routine may still fail
  return 0;
}

void CGhostscript::StopAndDrain() {
  TerminateProcess(m_process->GetProcessHandle(), 1);
  PipeDrain output{m_process->GetParentOutput(), nullptr, nullptr};
  DrainPipeThread(&output);
}
