// The capture backend of the tests' print service: a queue whose device URI
// is "capture:FOLDER" has each job written into FOLDER/job-<id>/ as
//   args         the job id, user, title, copies and options, a line each
//   environment  what the scheduler told the backend (KEY=VALUE lines) and
//                who ran it (uid=, gid=)
//   document     the document as the device would have received it
// The folder appears whole, once the job is written. Two files in FOLDER
// steer it: "fail" ("CODE message") makes each job fail with that exit code
// and "ERROR: message"; a FIFO "hold" makes the backend write the job id into
// it and then wait until the FIFO "release" has been written and closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const char* const kReported[] = {"DEVICE_URI", "PRINTER",      "PRINTER_INFO", "PRINTER_LOCATION", "PPD",
                                 "CONTENT_TYPE", "FINAL_CONTENT_TYPE", "CUPS_SERVER", "IPP_PORT", "USER",
                                 "CUPS_FILETYPE", "SPARLO_SYSTEM_RECORD"};

bool WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string ReadAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

bool IsFifo(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Tells the test which job waits, and waits for its word.
void Hold(const std::string& folder, const std::string& job) {
  int hold = ::open((folder + "/hold").c_str(), O_WRONLY | O_CLOEXEC);
  if (hold < 0) return;
  const std::string line = job + "\n";
  (void)!::write(hold, line.data(), line.size());
  ::close(hold);
  int release = ::open((folder + "/release").c_str(), O_RDONLY | O_CLOEXEC);
  if (release < 0) return;
  char buffer[64];
  while (::read(release, buffer, sizeof buffer) > 0) {
  }
  ::close(release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    std::printf("direct capture \"Unknown\" \"Capture\"\n");
    return 0;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "ERROR: usage: capture job-id user title copies options [file]\n");
    return 1;
  }
  const char* uri = std::getenv("DEVICE_URI");
  if (uri == nullptr || std::string(uri).rfind("capture:", 0) != 0) {
    std::fprintf(stderr, "ERROR: no capture folder in DEVICE_URI\n");
    return 1;
  }
  const std::string folder = std::string(uri).substr(8);
  const std::string job = argv[1];

  std::string document;
  if (argc == 7) {
    std::ifstream in(argv[6], std::ios::binary);
    document = ReadAll(in);
  } else {
    document = ReadAll(std::cin);
  }
  if (IsFifo(folder + "/hold")) Hold(folder, job);

  std::ifstream failure(folder + "/fail");
  if (failure) {
    int code = 1;
    std::string message;
    failure >> code;
    std::getline(failure >> std::ws, message);
    std::fprintf(stderr, "ERROR: %s\n", message.c_str());
    return code;
  }

  const std::string partial = folder + "/.job-" + job, whole = folder + "/job-" + job;
  if (::mkdir(partial.c_str(), 0755) != 0) {
    std::fprintf(stderr, "ERROR: cannot create %s\n", partial.c_str());
    return 1;
  }
  std::ostringstream args, environment;
  for (int i = 1; i <= 5; ++i) args << argv[i] << "\n";
  for (const char* name : kReported)
    if (const char* value = std::getenv(name)) environment << name << "=" << value << "\n";
  environment << "uid=" << ::getuid() << "\ngid=" << ::getgid() << "\n";
  if (!WriteWhole(partial + "/args", args.str()) || !WriteWhole(partial + "/environment", environment.str()) ||
      !WriteWhole(partial + "/document", document) || ::rename(partial.c_str(), whole.c_str()) != 0) {
    std::fprintf(stderr, "ERROR: cannot write the job into %s\n", folder.c_str());
    return 1;
  }
  std::fprintf(stderr, "INFO: job %s captured\n", job.c_str());
  return 0;
}
