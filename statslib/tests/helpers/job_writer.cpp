// Writes jobs with two page rows each through PelnorLib, loading the library
// for every call as PelnorRun does; prints each job number on its own line.
// Usage: statslib_job_writer LIBRARY DATABASE PASSWORD WRITER JOBS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dynlib.h"
#include "statslib/pelnor_lib.h"

namespace {

template <typename Proc, typename Call>
int WithExport(const char* library, const char* name, Call call) {
  win::HMODULE module = win::LoadLibraryA(library);
  if (!module) return -100;
  auto proc = reinterpret_cast<Proc>(win::GetProcAddress(module, name));
  int result = proc ? call(proc) : -100;
  win::FreeLibrary(module);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const char *library = argv[1], *database = argv[2], *password = argv[3];
  const int writer = std::atoi(argv[4]), jobs = std::atoi(argv[5]);
  int failures = 0;
  for (int j = 0; j < jobs; ++j) {
    // The same few names from every writer, in varying case.
    std::string user = (writer % 2 ? "USER " : "user ") + std::to_string(j % 7);
    std::string printer = "Printer " + std::to_string(j % 5) + (writer % 2 ? "'S \"X\"" : "'s \"x\"");
    const char* format = j % 3 == 0 ? "PDF" : "";
    int job = WithExport<SaveUsageStatisticsProc>(library, "SaveUsageStatistics", [&](auto save) {
      return save(database, "", password, user.c_str(), printer.c_str(), format, 2, 25, 0);
    });
    std::printf("%d\n", job);
    std::fflush(stdout);  // a reader may stop the writer once it has seen a number
    if (job <= 0) ++failures;
    for (int page = 1; page <= 2; ++page) {
      int result = WithExport<SaveUsageDetailsProc>(library, "SaveUsageDetails", [&](auto save) {
        return save(database, "", password, job, page, 1, 2, 3, 4, 5, 6, 7, 8);
      });
      if (result != 0) ++failures;
    }
  }
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}
