// A port program for the monitor's tests. It records what it gets in
// $SPARLO_ROOT/fake-processor/: "<pid>.args" (the arguments after the program
// name, each ended by a zero byte), "<pid>.in" (its standard input) and a line
// "start <pid>" / "end <pid>" in "events.log". Options up to "--":
//   --stdout TEXT / --stderr TEXT  writes TEXT there first
//   --die-after N                  ends with exit code 3 after N bytes of input
//   --close-input-and-wait FIFO    closes its input, then waits for a byte from FIFO
//   --exit N                       the exit code after the whole input
//   --killed                       is killed by SIGKILL where it would end
//   --no-input                     reads no input (a follow-up program has no pipe)
//   --release FIFO                 (with --no-input) writes a byte into FIFO, when it is open
//                                  for reading, before it ends
//   --extra HEX                    writes 256 KiB into the descriptor numbered HEX (output
//                                  mode 4's "%h") and notes "written N" or "failed" in "<pid>.extra"
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_folder;

void Append(const std::string& path, const char* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) break;
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
}

void Event(const char* what) {
  std::string line = std::string(what) + " " + std::to_string(::getpid()) + "\n";
  Append(g_folder + "/events.log", line.data(), line.size());
}

std::string Own(const char* suffix) { return g_folder + "/" + std::to_string(::getpid()) + suffix; }

void Write(int fd, const char* text) { (void)!::write(fd, text, std::strlen(text)); }

// More than a pipe holds: it gets through only while the other end is read.
void WriteExtra(int fd) {
  static char block[256 * 1024];
  std::memset(block, 'x', sizeof block);
  size_t done = 0;
  while (done < sizeof block) {
    ssize_t n = fd >= 0 ? ::write(fd, block + done, sizeof block - done) : -1;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const std::string note = done == sizeof block ? "written " + std::to_string(done) : std::string("failed");
  Append(Own(".extra"), note.data(), note.size());
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = std::getenv("SPARLO_ROOT");
  if (root == nullptr) return 100;
  g_folder = std::string(root) + "/fake-processor";
  ::mkdir(g_folder.c_str(), 0755);
  Event("start");
  std::string args;
  for (int i = 1; i < argc; ++i) args.append(argv[i], std::strlen(argv[i]) + 1);
  Append(Own(".args"), args.data(), args.size());
  Append(Own(".in"), "", 0);

  long dieAfter = -1;
  int exitCode = 0;
  const char* waitFifo = nullptr;
  const char* releaseFifo = nullptr;
  bool readInput = true, killed = false;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--no-input") == 0) readInput = false;
    if (std::strcmp(argv[i], "--killed") == 0) killed = true;
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "--stdout") == 0)
      Write(1, argv[++i]);
    else if (std::strcmp(argv[i], "--stderr") == 0)
      Write(2, argv[++i]);
    else if (std::strcmp(argv[i], "--die-after") == 0)
      dieAfter = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--close-input-and-wait") == 0)
      waitFifo = argv[++i];
    else if (std::strcmp(argv[i], "--release") == 0)
      releaseFifo = argv[++i];
    else if (std::strcmp(argv[i], "--exit") == 0)
      exitCode = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--extra") == 0)
      WriteExtra(static_cast<int>(std::strtol(argv[++i], nullptr, 16)));
  }

  if (waitFifo != nullptr) {
    ::close(0);
    int fd = ::open(waitFifo, O_RDONLY);
    char c;
    if (fd >= 0) (void)!::read(fd, &c, 1), ::close(fd);
    Event("end");
    return exitCode;
  }
  if (!readInput) {
    if (releaseFifo != nullptr) {
      int fd = ::open(releaseFifo, O_WRONLY | O_NONBLOCK);  // nobody waiting: nothing to release
      if (fd >= 0) Write(fd, "x"), ::close(fd);
    }
    Event("end");
    return exitCode;
  }
  char buffer[65536];
  long total = 0;
  for (;;) {
    size_t want = sizeof buffer;
    if (dieAfter >= 0 && static_cast<long>(want) > dieAfter - total) want = static_cast<size_t>(dieAfter - total);
    if (want == 0) break;
    ssize_t n = ::read(0, buffer, want);
    if (n <= 0) break;
    Append(Own(".in"), buffer, static_cast<size_t>(n));
    total += n;
  }
  Event("end");
  if (killed) ::raise(SIGKILL);
  return dieAfter >= 0 ? 3 : exitCode;
}
