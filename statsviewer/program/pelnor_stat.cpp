// PelnorStat: the usage statistics viewer. It takes no arguments.
#include <QApplication>
#include <exception>
#include <string>

#include "framework7/product/tarvo_log.h"
#include "database_failure.h"
#include "main_form.h"
#include "platform/database/interrupt.h"
#include "platform/dynlib.h"
#include "stat_program.h"
#include "vcl/application.h"
#include "vcl/text.h"

int main(int argc, char** argv) {
  char exePath[4096] = {};
  win::GetModuleFileNameA(nullptr, exePath, sizeof exePath);
  statsviewer::TStatProgram program;
  try {
    program = statsviewer::FormStatProgram(exePath);
    if (!vcl::HasDisplay("PelnorStat")) {
      fw7::CTarvoLog::Write(program.UserLogFile, "(PelnorStat) No display: the viewer ends at once.", true);
      return vcl::kNoDisplayExitCode;
    }
    QApplication qt(argc, argv);
    QApplication::setApplicationName(statsviewer::kStatisticsTitle);
    vcl::SetFormFont();
    vcl::TApplication application;  // also runs a UI script when one is asked for
    // The session's end stops a long query at once, so that the window hears of it.
    vcl::SetSessionEndInterrupt(&ado::InterruptAllStatements);
    int result = 0;
    {
      statsviewer::TPelnorStatMainForm form(program);
      form.show();
      result = application.Run();
      form.FormClose();
    }
    return result;
  } catch (const std::exception& e) {
    fw7::CTarvoLog::Write(program.UserLogFile, std::string("(PelnorStat) ") + e.what(), true);
  } catch (...) {
    fw7::CTarvoLog::Write(program.UserLogFile, "(PelnorStat) An unknown error ended the viewer.", true);
  }
  return 1;
}
