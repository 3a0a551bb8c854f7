// The Ghostscript driver: finds the installed Ghostscript, writes its
// argument file, starts it and, when it writes its pages to its standard
// output, cuts that stream into one page file per page and hands each file
// to the page routine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"
#include "processor/page_bitmap.h"

class CProcess;
class GhostscriptTempFolder;

class CGhostscript {
 public:
  // GSOutputMethod
  static constexpr int32_t FILEOUT = 0;  // Ghostscript writes its output files itself
  static constexpr int32_t STDOUT = 1;   // pages come through Ghostscript's standard output

  // Called with the path of each finished page file, on a page thread of its
  // own while Ghostscript renders on: one page at a time, in page order.
  using PageCallback = std::function<void(const char* path)>;
  // Called instead with each finished page's bitmap when the pages are kept
  // in memory (a BMP device's pages in the standard-output method): no page
  // file is written. The page after next waits until this one's bitmap is
  // dropped.
  using PageBitmapCallback = std::function<void(PageBitmap page)>;

  // Fills the fields and looks Ghostscript up in the registry; GSPath stays
  // empty when none is installed.
  CGhostscript(const char* dataFolder, const char* preferredVersion);
  virtual ~CGhostscript();
  CGhostscript(const CGhostscript&) = delete;
  CGhostscript& operator=(const CGhostscript&) = delete;

  // Writes "HeskWrite.cfg" into the data folder and builds the command line.
  bool WriteArgumentFile(const char* dataFolder, std::string& commandLine);
  // Starts Ghostscript ahead of Run (standard-output method only: it writes
  // nothing but its output pipe, which waits until Run reads it), so that it
  // starts up while the job flow still opens the printers. False when it
  // could not be started; Run then tries no further.
  bool Start();
  // Ends a started Ghostscript unread and waits for it; nothing was handed on.
  void Stop();
  // One complete Ghostscript run (started here unless Start did); returns
  // when Ghostscript has ended and every page has been handed on: to
  // `inMemory`, when given, where a page can be kept in memory.
  void Run(PageCallback callback, PageBitmapCallback inMemory = nullptr);
  // Whether the last run started Ghostscript, Ghostscript ended with exit
  // code 0 and, in the standard-output method, its whole output was cut into
  // pages.
  bool LastRunSucceeded() const { return m_lastRunSucceeded; }
  // Why the last run failed, in words for the job's error: the page
  // Ghostscript stopped at with its own error, or what became of its output;
  // empty after a run that succeeded.
  const std::string& FailureReason() const { return m_failureReason; }
  void Dump() const;

  // Thread bodies. The reader takes the driver; the writer takes a job that
  // owns its two handles, so it never needs the run's process object.
  static win::DWORD StdoutReaderThread(win::LPVOID driver);
  static win::DWORD StdinWriterThread(win::LPVOID job);

  std::string GSVersion;
  std::string GSPath;  // ends in a separator
  std::string GSLibPath;
  std::string GSExecutable = "gs";
  std::string GSDevice = "bmp256";
  std::string GSPaperSize = "letter";  // the paper of pages that do not set their own (GhostscriptPaperName)
  std::string GSOutputFile = "_qo_%04d.tm_";
  std::string GSTempFile = "_qo_????.tm_.*";
  std::string GSInputFile = "-_";  // "-_": the job comes on the processor's standard input
  std::string GSDataDir;
  int32_t GSResolution = 300;
  int32_t GSOutputMethod = STDOUT;
  // The bytes of one page's buffers as the job's paper gives them (0: not
  // known): page memory for two pages is made ready while Ghostscript starts.
  std::size_t ExpectedPageBytes = 0;

  // Where a job on standard input is read from: null is the processor's own
  // standard input. The run reads from its own reference to it.
  win::HANDLE JobInput = nullptr;
  // Asked a few times a second while Ghostscript runs; true ends Ghostscript
  // (the job was cancelled). None: the run is never stopped.
  std::function<bool()> StopRequested;

 private:
  bool ReadInstallation(const char* keyPath, const char* version);
  std::string ArgumentFileText() const;
  std::string BuildCommandLine(const std::string& argumentFile, const std::string& dataFolder) const;
  bool WaitForRun();
  void EndRun();
  void StartStdinWriter();
  win::DWORD ReadPages();
  void StopAndDrain();

  void WaitForGhostscript(win::HANDLE process);
  void LogErrorOutput() const;
  std::string DescribeFailure(win::DWORD exitCode) const;
  int CountOutputFiles() const;

  CProcess* m_process = nullptr;  // a started Ghostscript
  std::unique_ptr<GhostscriptTempFolder> m_tempFolder;  // its working folder
  bool m_startTried = false;  // since the last run ended
  PageCallback m_pageCallback;
  PageBitmapCallback m_pageBitmapCallback;
  bool m_lastRunSucceeded = false;
  // What Ghostscript wrote to its standard error: the beginning (where its
  // error line is) and the end.
  std::string m_errorHead;
  std::string m_errorOutput;
  int m_pagesFinished = 0;       // pages of the run that Ghostscript completed
  std::string m_outputFailure;   // what went wrong with its page output
  std::string m_failureReason;
};

// Ghostscript's name of a paper code (DMPAPER_*), so that a document that
// does not set its page size is rendered on the job's paper; "letter" for a
// paper Ghostscript has no name for.
std::string GhostscriptPaperName(int paperCode);
