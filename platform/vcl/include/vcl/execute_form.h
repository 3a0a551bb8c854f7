// The execute forms of both framework generations: a window that runs a
// long operation on the user-interface thread and shows its status, a percent
// bar and its output lines. Two designs: the folding one starts by itself and
// keeps its output area folded away until there is output; the one with
// buttons has Start, Stop and Done and an information line. Each generation's
// dialog form owns a TExecuteView built on itself, names its controls and
// feeds it its component's notifications.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "delphi/date_time.h"
#include "vcl/form.h"
#include "vcl/memo_lines.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace vcl {

// The options byte of the execute forms.
inline constexpr std::uint8_t eoRunOnShow = 1, eoCannotStop = 2, eoKeepOutput = 4, eoCloseWhenDone = 8;

enum class TExecuteDesign { Folding, Buttons };

// The control names of a generation's design; the Buttons design's stop
// button carries its own caption ("Stop" or "Cancel").
struct TExecuteNames {
  const char* status;
  const char* bar;
  const char* progress;
  const char* output;
  const char* save;
  const char* print;
  // Folding design.
  const char* ok;
  const char* cancel;
  const char* outputGroup;
  // Buttons design.
  const char* infoGroup;
  const char* info;
  const char* statusGroup;
  const char* start;
  const char* stop;
  const char* stopCaption;
  const char* done;
  const char* help;
};

// How the default file name of saved output writes the date and the time.
enum class TOutputStamp {
  SeparatorsToUnderscore,  // the locale's date and time separators become "_"
  LettersAndDigits,        // everything but ASCII letters and digits is dropped
};

struct TExecuteSettings {
  TExecuteDesign design = TExecuteDesign::Folding;
  TExecuteNames names{};
  // The folded output opens with its first line, or only when the run ends.
  bool unfoldOnOutput = true;
  // An abort raised by the run closes the form as well.
  bool abortCloses = false;
  TOutputStamp stamp = TOutputStamp::SeparatorsToUnderscore;
};

// The operation the form runs, as the form sees it.
class IExecuteTask {
 public:
  virtual bool Running() const = 0;
  // Runs the operation to its end; raises what it raises.
  virtual void Run() = 0;
  virtual void Abort() = 0;

 protected:
  ~IExecuteTask() = default;
};

class TExecuteView {
 public:
  // Builds the design's controls on form and sizes it.
  TExecuteView(TForm& form, const TExecuteSettings& settings);
  ~TExecuteView();

  std::uint8_t Options = 0;
  void SetTask(IExecuteTask* task) { task_ = task; }
  IExecuteTask* Task() const { return task_; }
  bool StoppedByUser() const { return stopped_; }
  bool Failed() const { return failed_; }
  void ClearFailed() { failed_ = false; }

  // The run protocol.
  // After the form has been shown: runs the task when eoRunOnShow is set and
  // closes the form when the run leaves no output or eoCloseWhenDone is set.
  // A raising run closes the form only without output (or for an abort,
  // when the settings say so), marks the view failed and raises on.
  void AfterShow();
  // Cancel, Escape or Stop: a running task is asked to stop and the form
  // stays open (true); otherwise false, and the form's own cancel goes on.
  bool Cancel();
  void Start();  // the Start button: runs the task when there is one

  // The task's notifications.
  void RunStarting();  // resets the display, clears the stopped flag, sets the buttons
  void RunEnded();
  void ShowStatus(const std::string& text);
  // 100 * position / max rounded; nothing unless max > 0. Processes messages
  // when the display changed.
  void ShowProgress(std::int32_t position, std::int32_t max);
  void AddOutput(const std::string& line);

  // Empties status, bar and percent, the output unless eoKeepOutput, and
  // puts the design's buttons back; processes messages.
  void ResetDisplay();
  TMemoLines& Output() { return *lines_; }
  // Writes the output lines to path, each ended by CR LF.
  void SaveOutputTo(const std::string& path);
  // The form's caption, "_", the date, "_", the time (a "/" of the caption
  // becomes "_": the name must stay one file name).
  std::string DefaultOutputFileName(delphi::TDateTime now) const;

  // The Folding design's output area.
  bool Folded() const { return folded_; }
  void SetFolded(bool folded);
  // The Buttons design's information line; setting it processes messages.
  std::string Info() const;
  void SetInfo(const std::string& text);

  TForm& Form() const { return form_; }
  QLabel& StatusLabel() const { return *status_; }
  QProgressBar& Bar() const { return *bar_; }
  QLabel& ProgressLabel() const { return *progress_; }
  QPlainTextEdit& Memo() const { return *memo_; }
  // Folding: OK and Cancel; Buttons: Start, Stop, Done and Help.
  TButton* Button(const char* name) const;
  TButton& SaveButton() const { return *save_; }
  TButton& PrintButton() const { return *print_; }
  // Whether printing the output, or help, can work: while one answers false
  // its button (Print; the Buttons design's Help) is not offered. Checked
  // when set and at the start of every run; unset, the button is offered.
  void SetCanPrint(std::function<bool()> canPrint);
  void SetCanHelp(std::function<bool()> canHelp);

 private:
  void BuildFolding();
  void BuildButtons();
  void OfferButtons();
  // The Buttons design's row: its shown buttons side by side from the left.
  void ArrangeButtonRow();
  void CloseForm();
  void SetBusyCursor(bool busy);

  TForm& form_;
  TExecuteSettings settings_;
  IExecuteTask* task_ = nullptr;
  bool stopped_ = false;
  bool failed_ = false;
  bool folded_ = false;
  int fullHeight_ = 0;
  QLabel* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* progress_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  std::unique_ptr<TMemoLines> lines_;
  QGroupBox* outputGroup_ = nullptr;
  QLabel* info_ = nullptr;
  TButton* save_ = nullptr;
  TButton* print_ = nullptr;
  std::function<bool()> canPrint_, canHelp_;
};

}  // namespace vcl
