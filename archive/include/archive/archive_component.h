// The long-running operations of the archive tool: each reports its status
// and progress to whoever listens and can be aborted from another thread.
#pragma once
#include <atomic>
#include <functional>
#include <string>

namespace rumbo {

class CArchiveComponent {
 public:
  virtual ~CArchiveComponent() = default;

  std::function<void(const std::string& text)> OnStatus;
  std::function<void(int position, int count)> OnProgress;

  // Runs the operation; its errors propagate to the caller.
  void Execute() { DoExecute(); }
  void Abort() { aborted_ = true; }
  bool Aborted() const { return aborted_; }

 protected:
  virtual void DoExecute() = 0;
  void Status(const std::string& text) {
    if (OnStatus) OnStatus(text);
  }
  void Progress(int position, int count) {
    if (OnProgress) OnProgress(position, count);
  }

 private:
  std::atomic<bool> aborted_{false};
};

}  // namespace rumbo
