/*
 * Tests the memo-backed string list and the execute view. TMemoLines reads and edits a
 * QPlainTextEdit's text as a list of lines. TExecuteView is built on a form and a
 * TExecuteSettings, and is checked for its percent display, for how Cancel reaches an
 * IExecuteTask, and for the default output file name. Each test builds its own form and view. The
 * file-name test changes the global format settings and restores them at its end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"
#include "vcl/execute_form.h"
#include "vcl/memo_lines.h"
#include "vcl/text.h"

namespace {

using namespace vcl;

TEST(MemoLines, ReadAndChangeTheMemosLinesAsAStringList) {
  QPlainTextEdit memo;
  TMemoLines lines(memo);
  EXPECT_EQ(lines.Count(), 0);
  lines.Add("");  // one empty line is a line, though the memo shows nothing
  EXPECT_EQ(lines.Count(), 1);
  lines.Add("b");
  lines.Insert(0, "a");
  lines.Put(1, "x");
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"a", "x", "b"}));
  // Text ends every line with CR LF, the last one too, while the memo itself holds the lines
  // joined by bare LF, as the check after Delete shows.
  EXPECT_EQ(lines.Text(), "a\r\nx\r\nb\r\n");
  lines.Delete(1);
  EXPECT_EQ(vcl::FromQt(memo.toPlainText()), "a\nb");
  // After the delete two lines remain, so index 2 is past the end and Get raises EListError;
  // Insert at 3 is refused as well.
  EXPECT_THROW(lines.Get(2), delphi::EListError);
  EXPECT_THROW(lines.Insert(3, "z"), delphi::EListError);
  // SetText splits on both CR LF and bare LF, and a trailing line break adds no empty last line.
  lines.SetText("one\r\ntwo\nthree\r\n");
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"one", "two", "three"}));
  memo.setPlainText("typed");  // what a person types counts
  EXPECT_EQ(lines.ToVector(), std::vector<std::string>{"typed"});
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
}

// Every test here uses the same fixed list of names and differs only in the design.
TExecuteSettings Settings(TExecuteDesign design) {
  TExecuteSettings s;
  s.design = design;
  s.names = {"status", "bar", "progress", "output", "save", "print", "ok", "cancel", "group",
             "infoGroup", "info", "statusGroup", "start", "stop", "Cancel", "done", "help"};
  return s;
}

// The test sets Running directly, Run does nothing, and each Abort only counts, so the test can
// see how often the view tried to stop the task.
struct FakeTask : IExecuteTask {
  bool running = true;
  int aborts = 0;
  bool Running() const override { return running; }
  void Run() override {}
  void Abort() override { ++aborts; }
};

TEST(ExecuteView, ProgressShowsTheRoundedPercentAndStartsTheBarOverAtZeroOrOne) {
  TForm form("TExecuteForm");
  TExecuteView view(form, Settings(TExecuteDesign::Folding));
  const struct {
    int position, max;
    int percent;
    const char* text;
  } cases[] = {{100, 200, 50, "50%"}, {1, 400, 0, "0%"}, {1, 200, 1, "1%"}, {7, 0, 1, "1%"}, {7, -5, 1, "1%"}};
  for (const auto& c : cases) {
    view.ShowProgress(c.position, c.max);
    EXPECT_EQ(view.Bar().value(), c.percent) << c.position << "/" << c.max;
    EXPECT_EQ(FromQt(view.ProgressLabel().text()), c.text) << c.position << "/" << c.max;
  }
  // A different range is set first, so the next check shows that ShowProgress at position 0 puts
  // the bar back on 0..100.
  view.Bar().setRange(0, 10);
  view.ShowProgress(0, 200);
  EXPECT_EQ(view.Bar().maximum(), 100);
}

TEST(ExecuteView, CancelStopsARunningTaskUnlessItMayNotBeStopped) {
  TForm form("TExecuteForm");
  TExecuteView view(form, Settings(TExecuteDesign::Folding));
  EXPECT_FALSE(view.Cancel());  // no task: the form's own cancel
  FakeTask task;
  view.SetTask(&task);
  // Stopping a running task clears a modal result already set, so the form stays open while the
  // task ends.
  form.SetModalResult(mrCancel);
  EXPECT_TRUE(view.Cancel());
  EXPECT_TRUE(view.StoppedByUser());
  EXPECT_EQ(task.aborts, 1);
  EXPECT_EQ(form.ModalResult(), mrNone);
  // After RunStarting and with eoCannotStop, Cancel still returns true, but no Abort reaches the
  // task and StoppedByUser stays false.
  view.RunStarting();
  view.Options = eoCannotStop;
  EXPECT_TRUE(view.Cancel());  // kept open, but the run goes on
  EXPECT_EQ(task.aborts, 1);
  EXPECT_FALSE(view.StoppedByUser());
  // Once the task reports it is not running, Cancel returns false, as it does with no task.
  task.running = false;
  EXPECT_FALSE(view.Cancel());
}

TEST(ExecuteView, TheDefaultOutputNameStampsDateAndTimeInEitherStyle) {
  TForm form("TExecuteForm", "Build a/b");
  delphi::TFormatSettings& fs = delphi::FormatSettings();
  const delphi::TFormatSettings saved = fs;
  fs.DateSeparator = '.';
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.TimeSeparator = ':';
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  const delphi::TDateTime when = delphi::EncodeDateTime(2026, 12, 13, 18, 5, 9);
  TExecuteSettings settings = Settings(TExecuteDesign::Folding);
  // The default stamp keeps the caption with '/' turned into '_', then adds the date and the long
  // time with every separator replaced by '_'.
  EXPECT_EQ(TExecuteView(form, settings).DefaultOutputFileName(when), "Build a_b_13_12_2026_18_05_09");
  settings.stamp = TOutputStamp::LettersAndDigits;
  // LettersAndDigits drops the separators and uses the short time format, so the seconds are left
  // out.
  EXPECT_EQ(TExecuteView(form, settings).DefaultOutputFileName(when), "Build a_b_13122026_1805");
  fs = saved;
}

}  // namespace
