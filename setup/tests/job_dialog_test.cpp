// The per-job dialog of an installed system: a job through the virtual
// printer with ShowDialog on starts the installed Sparlo with "/dialog"
// (offscreen, answered by a UI script and the message-box answers), and the
// job is printed with what the dialog chose, or cancelled when the dialog
// cancelled it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"
#include "usage_rows.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

constexpr const char* kSettings = "SOFTWARE\\Ulmer\\Sparlo";

// Printer, savings level, output format and pages of each recorded job.
std::string RecordedJobs() {
  return setup_tests::Rows(setup_tests::CommonDocumentsFolder() + "Sparlo.sdf",
                           "select p.PrinterName, h.SparSetting, h.PrintOutFormatID, h.NumOfPages from UsageHistory h "
                           "join Printer p on p.PrinterID = h.PrinterID order by h.JobID");
}

// A number under the user's settings key, -1 when it cannot be read.
int StoredNumber(const char* name) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kSettings, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS) return -1;
  win::DWORD value = 0, size = sizeof value, type = 0;
  const bool read = win::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<win::BYTE*>(&value), &size) ==
                        win::ERROR_SUCCESS &&
                    type == win::REG_DWORD;
  win::RegCloseKey(key);
  return read ? int(value) : -1;
}

std::size_t FilesIn(const fs::path& folder) {
  std::size_t n = 0;
  if (fs::exists(folder))
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

class JobDialogTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing_support::RunProgram({BinPath("sparlo-install")}), 0);
    ASSERT_EQ(testing_support::RunProgram({BinPath("spool"), "add-printer", "Second", "--folder",
                                           root / "Printers/Second/"}),
              0);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "ShowDialog", 1);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "SavingsPercentage", 50);
    const std::string runtime = root / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    document = WriteFile(root / "doc.ps",
                         "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
                         "0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto -200 0 rlineto fill showpage\n");
  }
  void TearDown() override { unsetenv("SPARLO_UI_SCRIPT"); }

  // Prints the document with the dialog driven by `script` (none: the
  // message-box answers alone); the spooler's exit status.
  int Print(const std::string& script) {
    if (script.empty()) {
      unsetenv("SPARLO_UI_SCRIPT");
    } else {
      setenv("SPARLO_UI_SCRIPT", WriteFile(root / "dialog.script", "wait TPelnorConfigMainForm\n" + script).c_str(), 1);
    }
    const int status = testing_support::RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", "--pages", "1", document},
                                                   "", root / "spool.out", true);
    output = ReadFile(root / "spool.out");
    return status;
  }

  std::string document, output;
};

TEST_F(JobDialogTest, TheJobPrintsWithWhatTheDialogChoseAndACancelledDialogDropsIt) {
  // Level and target printer chosen in the dialog.
  ASSERT_EQ(Print("set TrackBarInkLevel 40\nset ComboBoxPrinters Second\nclick btnOK\n"), 0) << output;
  EXPECT_EQ(FilesIn(root / "Printers/Second"), 1u);
  EXPECT_EQ(FilesIn(root / "Printers/Sparlo PDF"), 0u);
  // PDF output chosen in the dialog: Ghostscript writes the file, nothing is printed.
  ASSERT_EQ(Print("set TrackBarInkLevel 30\nclick checkBoxPrintToPdf\nclick btnOK\n"), 0) << output;
  EXPECT_EQ(FilesIn(root / "Printers/Second"), 1u);
  EXPECT_EQ(RecordedJobs(), "Second|40|1|1\nPDF & Images|30|2|1\n");

  // Cancel, then Yes to "Do you really want to cancel the print job?": the
  // job leaves the queue as cancelled.
  WriteFile(root / "msgbox/answers", "IDCANCEL\nIDYES\n");
  EXPECT_EQ(Print(""), 2) << output;
  EXPECT_NE(output.find(" was cancelled."), std::string::npos) << output;
  ASSERT_EQ(testing_support::RunProgram({BinPath("spool"), "jobs"}, "", root / "jobs.out"), 0);
  EXPECT_EQ(ReadFile(root / "jobs.out"), "");
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 1);
  EXPECT_EQ(FilesIn(root / "Printers/Second"), 1u);
  EXPECT_EQ(RecordedJobs(), "Second|40|1|1\nPDF & Images|30|2|1\n");
}

TEST_F(JobDialogTest, WithoutADisplayTheDialogEndsAtOnceAndTheJobPrintsWithTheStoredSettings) {
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "TargetPrinterName", "Second");
  unsetenv("QT_QPA_PLATFORM");
  const char* display = getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const int status = Print("");
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(FilesIn(root / "Printers/Second"), 1u);
  EXPECT_EQ(RecordedJobs(), "Second|50|1|1\n");
}

}  // namespace
