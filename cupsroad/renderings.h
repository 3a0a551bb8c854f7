// The runs of the queue's jobs as root keeps them, in a folder of root alone
// in the scheduler's cache folder (roots_cache_folder.h): each job's run is
// a lock its keeper holds for as long as it lives, whose file says whether
// the run renders in the queue or apart from it; a run apart that ended
// leaves its end (run_end.h) for the job's next run. Nothing a user does
// stands in the way: the files are root's, and whether a run lives is its
// lock, which only a living keeper holds.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "run_end.h"

namespace cups_road {

// The folder's name in the scheduler's cache folder.
constexpr const char* kRenderingsFolder = "tovik-sparlo-renderings";

class Renderings {
 public:
  // Opens the folder in `cacheFolder`, making it when missing. Throws
  // std::runtime_error with the reason.
  explicit Renderings(const std::string& cacheFolder);
  ~Renderings();
  Renderings(const Renderings&) = delete;
  Renderings& operator=(const Renderings&) = delete;

  enum class Taken {
    Yes,    // the run is this process's (and its children's) now
    Apart,  // another run of the job renders apart from the queue
    Busy,   // another run of the job still ends
  };
  // Takes the run of job `id` (`uuid`), waiting up to `wait` for an earlier
  // run of it that is not apart (which meanwhile sees that the next run
  // waits: NextRunWaits); `lock` is the lock's descriptor (inherited: the
  // run lives as long as a process holds it).
  Taken TakeRun(int id, const std::string& uuid, std::chrono::milliseconds wait, int& lock);
  // The run whose lock `lock` is renders apart from the queue now.
  static void MarkApart(int lock, const std::string& uuid);
  // Ends the run whose lock `lock` is (its file goes).
  void EndRun(int id, int lock);
  // Whether a later run of job `id` waits for the run to end: the scheduler
  // runs the job again (it stopped it to run it again).
  bool NextRunWaits(int id) const;
  // Whether a keeper keeps a run of the job `id` (`uuid`).
  bool Runs(int id, const std::string& uuid) const;
  // Waits up to `wait` until no keeper keeps a run of any job (the queue is
  // gone, say: its keepers end their runs); whether none is left.
  bool WaitForRunsToEnd(std::chrono::milliseconds wait) const;

  // Keeps the end of a run apart for the job's next run; throws
  // std::runtime_error.
  void KeepEnd(int id, const RunEnd& end);
  // Whether a run of job `id` (`uuid`) kept an end for its next run.
  bool HasEnd(int id, const std::string& uuid) const;
  // The end a run of job `id` (`uuid`) kept, taken from the folder.
  std::optional<RunEnd> TakeEnd(int id, const std::string& uuid);
  // The folder's descriptor.
  int Folder() const { return folder_; }

  // Ends older than the scheduler keeps its jobs' files go.
  void PruneEnds();

 private:
  std::optional<RunEnd> ReadEnd(int id, const std::string& uuid) const;
  std::vector<std::string> Names(const char* suffix) const;

  std::string path_;
  int folder_ = -1;
};

}  // namespace cups_road
