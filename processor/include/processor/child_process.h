// A child process, optionally with its standard input, output and error
// connected to pipes whose other ends the processor keeps.
#pragma once
#include <string>

#include "platform/process.h"
#include "platform/types.h"

class CProcess {
 public:
  // Show modes of CreateChildProcess.
  static constexpr int kShowNone = 0;
  static constexpr int kShowMinimizedNoActivate = 1;
  static constexpr int kShowHidden = 2;

  CProcess() = default;
  // Closes the process and thread handles, then every pipe end.
  ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // Starts the command (split into arguments by Windows' rules, no shell);
  // without noPipes the child's standard handles are pipes. Non-zero on
  // success; 0 for an empty command or when this object already holds a process.
  win::BOOL CreateChildProcess(const char* commandLine, bool noPipes, int show, bool asUser);
  void GetProcessInformation(win::PROCESS_INFORMATION* information) const;
  // The folder and environment block (NAME=VALUE\0...\0) of the next start;
  // empty: the processor's own.
  void SetStartFolderAndEnvironment(std::string folder, std::string environment);
  // The next start's child ends with the thread that starts it (a child
  // whose work is lost without the processor).
  void SetEndsWithStarter();
  // Closes every open pipe end: error, output and input pairs, in that order.
  void ClosePipes();

  // Closes the processor's copies of the child's ends, so that the parent
  // ends see the end of the stream once the child has gone.
  void CloseChildEnds();
  // Hands the write end of the child's input over to the caller, who closes it.
  win::HANDLE TakeParentInput();
  win::HANDLE GetParentOutput() const { return m_parentOutput; }
  win::HANDLE GetParentError() const { return m_parentError; }
  win::HANDLE GetProcessHandle() const { return m_processInformation.hProcess; }

 private:
  bool CreatePipes();
  bool StartAsProcessUser(char* commandLine, bool withPipes, win::STARTUPINFOA& startup);
  void* Environment();
  const char* StartFolder() const;

  win::HANDLE m_childInput = win::INVALID_HANDLE_VALUE;
  win::HANDLE m_parentInput = win::INVALID_HANDLE_VALUE;
  win::HANDLE m_parentOutput = win::INVALID_HANDLE_VALUE;
  win::HANDLE m_childOutput = win::INVALID_HANDLE_VALUE;
  win::HANDLE m_parentError = win::INVALID_HANDLE_VALUE;
  win::HANDLE m_childError = win::INVALID_HANDLE_VALUE;
  win::PROCESS_INFORMATION m_processInformation{};
  std::string m_startFolder;
  std::string m_environment;
  win::DWORD m_creationFlags = 0;
};
