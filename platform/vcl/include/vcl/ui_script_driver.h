// Drives a real program from outside (SPARLO_UI_SCRIPT=FILE): the steps of
// vcl/engines/ui_script.h run on the GUI thread, one after the other, also
// inside modal forms. Forms are found by class name, controls and actions by
// their names ("Form.Control" when a name is not unique). A failing step
// prints "ui-script: line N: ..." and the program exits with 3.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/engines/ui_script.h"

class QWidget;

namespace vcl {

inline constexpr int kUiScriptExitCode = 3;

class TUiScriptDriver {
 public:
  using TFailure = std::function<void(int line, const std::string& message)>;
  // Relative files are taken from `folder`. Without a failure handler a
  // failure prints its line and exits the process with kUiScriptExitCode.
  TUiScriptDriver(std::vector<UiStep> steps, std::string folder, TFailure failure = {});
  ~TUiScriptDriver();
  void Start();
  // Every step has run (or one failed).
  bool Finished() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Starts the driver when SPARLO_UI_SCRIPT names a file (a file that cannot
// be read or parsed fails at once); forms then wait for the script instead
// of taking unattended answers.
void StartUiScriptFromEnvironment();
void StopUiScript();

// Extra fields of `dump` for widgets this layer does not know (charts add
// "series.<name>" and "labels"): each adds (field, value) pairs for a widget
// it knows and answers true.
using TUiDumpFields = std::function<bool(QWidget& widget, std::vector<std::pair<std::string, std::string>>& fields)>;
void AddUiDumpFields(TUiDumpFields fields);

}  // namespace vcl
