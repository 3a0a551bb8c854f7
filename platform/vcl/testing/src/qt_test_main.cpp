// The main of the Qt tests: the offscreen platform and a private runtime
// folder are set before anything else (test discovery runs this too), then
// one QApplication with the form font. The tests drive the forms themselves,
// so forms wait for them instead of taking unattended answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <string>

#include "vcl/application.h"
#include "vcl/message_box.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string runtime = QDir::tempPath().toStdString() + "/sparlo-qt-XXXXXX";
  const bool privateRuntime = mkdtemp(runtime.data()) != nullptr;
  if (privateRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  int result;
  {
    QApplication app(argc, argv);
    vcl::SetFormFont();
    vcl::SetAttended(true);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (privateRuntime) QDir(QString::fromStdString(runtime)).removeRecursively();
  return result;
}
