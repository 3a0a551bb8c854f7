// A stand-in for the statistics library: records every call that writes a
// row, one line each, in <machine root>/statistics-calls.txt (a job booked
// late ends with "|at" and its time), and answers job number 7 (or 0
// when the user name is "fail"); while <machine root>/refused-page holds a
// page number, the rows of that page and those after it fail (-1).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int RefusedPage() {
  const char* root = std::getenv("SPARLO_ROOT");
  int page = 0;
  if (FILE* f = root ? std::fopen((std::string(root) + "/refused-page").c_str(), "r") : nullptr) {
    if (std::fscanf(f, "%d", &page) != 1) page = 0;
    std::fclose(f);
  }
  return page;
}

void Record(const std::string& line) {
  const char* root = std::getenv("SPARLO_ROOT");
  if (root == nullptr) return;
  std::string path = std::string(root) + "/statistics-calls.txt";
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t SaveUsageStatistics(
    const char* dataSource, const char* reserved, const char* password, const char* userName,
    const char* printerName, const char* outputFormat, int32_t pages, int32_t savings, int32_t check) {
  char line[2048];
  std::snprintf(line, sizeof line, "job|%s|%s|%s|%s|%s|%s|%d|%d|%d", dataSource, reserved, password, userName,
                printerName, outputFormat, pages, savings, check);
  Record(line);
  return std::strcmp(userName, "fail") == 0 ? 0 : 7;
}

// A booking's key is noted in <machine root>/statistics-keys.txt: one
// noted already is answered with its number and not recorded again.
extern "C" __attribute__((visibility("default"))) int32_t SaveUsageStatisticsOnce(
    const char* dataSource, const char* reserved, const char* password, const char* userName,
    const char* printerName, const char* outputFormat, int32_t pages, int32_t savings, int32_t check,
    int64_t printTime, const char* bookingKey) {
  const char* root = std::getenv("SPARLO_ROOT");
  const std::string keys = std::string(root ? root : ".") + "/statistics-keys.txt";
  std::string noted;
  if (FILE* f = std::fopen(keys.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, f)) noted += line;
    std::fclose(f);
  }
  if (noted.find(std::string(bookingKey) + "\n") != std::string::npos) return 7;
  char line[2048];
  std::snprintf(line, sizeof line, "job|%s|%s|%s|%s|%s|%s|%d|%d|%d", dataSource, reserved, password, userName,
                printerName, outputFormat, pages, savings, check);
  std::string recorded = line;
  if (printTime != 0) recorded += "|at " + std::to_string(static_cast<long long>(printTime));
  Record(recorded);
  if (std::strcmp(userName, "fail") == 0) return 0;
  if (FILE* f = std::fopen(keys.c_str(), "a")) {
    std::fprintf(f, "%s\n", bookingKey);
    std::fclose(f);
  }
  return 7;
}

extern "C" __attribute__((visibility("default"))) int32_t SaveUsageDetails(
    const char* dataSource, const char*, const char* password, int32_t job, int32_t page, int32_t c0, int32_t c1,
    int32_t m0, int32_t m1, int32_t y0, int32_t y1, int32_t k0, int32_t k1) {
  char line[2048];
  std::snprintf(line, sizeof line, "page|%s|%s|%d|%d|%d,%d,%d,%d,%d,%d,%d,%d", dataSource, password, job, page, c0, c1,
                m0, m1, y0, y1, k0, k1);
  const int refused = RefusedPage();
  if (refused > 0 && page >= refused) return -1;
  Record(line);
  return 0;
}
