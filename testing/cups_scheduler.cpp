#include "testing/cups_scheduler.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/cups/destinations.h"
#include "platform/cups/ppd.h"
#include "platform/cups/queues.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// The system's folders the scheduler's filters, drivers and helpers come from.
constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr int kStopSeconds = 30;
// What the scheduler's clients in this process are given while it runs.
constexpr const char* kClientVariables[] = {"CUPS_SERVER", "CUPS_STATEDIR", "HOME"};
// The one file a scheduler writes outside the folders of its configuration:
// started as on demand, it keeps its id at this built-in name while it has
// jobs (the system's service manager starts the machine's scheduler when the
// name appears) and removes it when it has none.
constexpr const char* kSystemCacheFolder = "/var/cache/cups";

std::string UserName(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  throw std::runtime_error("the user " + std::to_string(uid) + " has no name");
}

std::string GroupName(gid_t gid) {
  if (const group* gr = ::getgrgid(gid)) return gr->gr_name;
  throw std::runtime_error("the group " + std::to_string(gid) + " has no name");
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// A policy as the scheduler's stock configuration has it: "default", or
// "authenticated", which has a job's user authenticated for every job
// operation too.
std::string StockPolicy(const std::string& name) {
  const bool authenticated = name == "authenticated";
  const std::string jobs = authenticated ? "    AuthType Default\n" : "";
  const std::string limit = "  </Limit>\n";
  return "<Policy " + name + ">\n"
         "  JobPrivateAccess default\n"
         "  JobPrivateValues default\n"
         "  SubscriptionPrivateAccess default\n"
         "  SubscriptionPrivateValues default\n"
         "  <Limit Create-Job Print-Job Print-URI Validate-Job>\n" + jobs + "    Order deny,allow\n" + limit +
         "  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes "
         "Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job "
         "Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job" +
         (authenticated ? " CUPS-Get-Document" : "") + ">\n" + jobs +
         "    Require user @OWNER @SYSTEM\n"
         "    Order deny,allow\n" + limit +
         (authenticated ? ""
                        : "  <Limit CUPS-Get-Document>\n"
                          "    AuthType Default\n"
                          "    Require user @OWNER @SYSTEM\n"
                          "    Order deny,allow\n" + limit) +
         "  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class "
         "CUPS-Set-Default" + (authenticated ? "" : " CUPS-Get-Devices") + ">\n"
         "    AuthType Default\n"
         "    Require user @SYSTEM\n"
         "    Order deny,allow\n" + limit +
         "  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job "
         "Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer "
         "Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>\n"
         "    AuthType Default\n"
         "    Require user @SYSTEM\n"
         "    Order deny,allow\n" + limit +
         "  <Limit Cancel-Job CUPS-Authenticate-Job>\n" + jobs +
         "    Require user @OWNER @SYSTEM\n"
         "    Order deny,allow\n" + limit +
         "  <Limit All>\n"
         "    Order deny,allow\n" + limit +
         "</Policy>\n";
}

std::string CupsdConf(const std::string& dir) {
  // Beside the loopback port, the scheduler listens on a local socket, where
  // a client is who the socket's credentials say (both are handed over).
  return "Listen " + dir + "/cups.sock\n"
         "LogLevel info\n"
         "MaxLogSize 0\n"
         "Browsing No\n"
         "BrowseLocalProtocols none\n"
         "DefaultShared No\n"
         "WebInterface No\n"
         "ErrorPolicy abort-job\n"
         // Queues keep their own default paper, whatever the machine's is.
         "DefaultPaperSize None\n"
         // Started with its socket handed over, the scheduler counts as
         // started on demand: it must not leave when idle.
         "IdleExitTimeout 0\n"
         "<Location />\n"
         "  Order allow,deny\n"
         "  Allow all\n"
         "</Location>\n"
         // The policies as the scheduler's stock configuration has them (a
         // job's private values and its operations its owner's and the
         // administrators', the printers' administrators'), so that jobs meet
         // here what they meet on users' computers.
         "DefaultAuthType Basic\n" +
         StockPolicy("default") + StockPolicy("authenticated");
}

std::string CupsFilesConf(const std::string& dir) {
  std::string conf = "ServerRoot " + dir + "/etc\n" + "RequestRoot " + dir + "/spool\n" + "TempDir " + dir +
                     "/tmp\n" + "CacheDir " + dir + "/cache\n" + "StateDir " + dir + "/state\n" + "ServerBin " + dir +
                     "/bin\n" + "AccessLog " + dir + "/log/access_log\n" + "ErrorLog " + dir + "/log/error_log\n" +
                     "PageLog " + dir + "/log/page_log\n" + "Printcap " + dir + "/etc/printcap\n" + "FileDevice Yes\n" +
                     // A backend of ours without a record of its machine root beside
                     // it looks for the computer's installation for every user:
                     // here, for one of this folder's, which there never is.
                     "SetEnv SPARLO_SYSTEM_RECORD " + dir + "/no-system-record\n";
  if (::geteuid() == 0) return conf + "SystemGroup root\n";
  // A plain user's scheduler runs everything as that user.
  const std::string group = GroupName(::getegid());
  return conf + "User " + UserName(::geteuid()) + "\nGroup " + group + "\nSystemGroup " + group + "\n";
}

// A loopback socket bound to `port` (0: a free one), which other sockets of
// ours may share. With `reuseAddress` it is bound even while old connections
// on the port are still closing; a reserve goes without: with it another
// program's socket could be bound beside it once the scheduler has gone.
int BoundSocket(int& port, bool reuseAddress) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  if (reuseAddress) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// A loopback socket that listens already: the scheduler takes it over. The
// port's reserve when there is one (a restart), else a new socket on `port`
// when it is not 0, else on a free one.
int ListeningSocket(int& port, int reserve) {
  const int fd = reserve >= 0 ? reserve : BoundSocket(port, true);
  if (fd < 0 || ::listen(fd, 64) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot listen on a loopback port");
  }
  return fd;
}

// The local socket, listening already, that every user may connect to (in
// place of the one a scheduler before left).
int ListeningLocalSocket(const std::string& path) {
  ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) throw std::runtime_error("cannot make a socket at " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0777) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen at " + path);
  }
  return fd;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The lines of the scheduler's log about its jobs, without the debug lines
// it writes as a job fails: how the jobs went, for a test that waited in vain.
std::string JobLines(const std::string& log) {
  std::istringstream lines(log);
  std::string jobs;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("D ", 0) != 0 && line.find(" [Job ") != std::string::npos) jobs += line + "\n";
  return jobs;
}

// Waits for a child to end, at most `seconds`; false when it has not.
bool Reaped(pid_t pid, int seconds) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd wait{pidfd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, seconds * 1000);
    ::close(pidfd);
    if (ready != 1) return false;
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid;
}

// An administrator's requests go to the scheduler's local socket, where it
// knows who asks by the socket's credentials: its stock policies have its
// administrators authenticate.
class AsAdministrator {
 public:
  explicit AsAdministrator(const std::string& socket) : user_(cupsUser()) {
    if (const char* server = std::getenv("CUPS_SERVER")) previous_ = server;
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    cupsSetServer(nullptr);
    // The socket vouches only for the process's own user.
    cupsSetUser(nullptr);
  }
  ~AsAdministrator() {
    ::setenv("CUPS_SERVER", previous_.c_str(), 1);
    cupsSetServer(nullptr);
    cupsSetUser(user_.c_str());
  }
  AsAdministrator(const AsAdministrator&) = delete;
  AsAdministrator& operator=(const AsAdministrator&) = delete;

 private:
  std::string user_, previous_;
};

// An administrator's change of a queue, with the reason they give (the
// queue's printer-state-message) unless `reason` is null.
void ChangeQueue(const std::string& socket, ipp_op_t operation, const std::string& queue, const char* reason,
                 const std::string& failure) {
  AsAdministrator administrator(socket);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  if (http == nullptr) throw std::runtime_error(failure + ": " + cupsLastErrorString());
  ipp_t* request = ippNewRequest(operation);
  const std::string uri = "ipp://localhost/printers/" + queue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (reason != nullptr)
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_TEXT, "printer-state-message", nullptr, reason);
  ippDelete(cupsDoRequest(http, request, "/admin/"));
  httpClose(http);
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) throw std::runtime_error(failure + ": " + cupsLastErrorString());
}

}  // namespace

CupsScheduler::CupsScheduler(bool apart) : apart_(apart) {
  try {
    MakeFolder();
    Launch();
  } catch (...) {
    Stop();
    throw;
  }
}

void CupsScheduler::MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "sparlo-cups-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // Filters run as "lp" under a root scheduler: they must reach its files.
  ::chmod(folder_.c_str(), 0755);
  for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "bin/backend", "capture", "home", "machine-cache"})
    fs::create_directories(folder_ + "/" + sub);
  if (::geteuid() == 0) {
    // A root scheduler's filters run as "lp": they write their temporary
    // files beside the scheduler's, as in the system's own folders.
    if (const group* lp = ::getgrnam("lp")) {
      for (const char* sub : {"spool", "tmp", "cache"}) (void)!::chown((folder_ + "/" + sub).c_str(), 0, lp->gr_gid);
      ::chmod((folder_ + "/spool").c_str(), 0710);
      ::chmod((folder_ + "/tmp").c_str(), 01770);
      ::chmod((folder_ + "/cache").c_str(), 0770);
    }
  }
  for (const char* sub : {"filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"})
    fs::create_directory_symlink(std::string(kSystemServerBin) + "/" + sub, folder_ + "/bin/" + sub);
  InstallBackend(BinPath("cups_capture_backend"), "capture", true);
  Write(folder_ + "/etc/cupsd.conf", CupsdConf(folder_));
  Write(folder_ + "/etc/cups-files.conf", CupsFilesConf(folder_));
}

// The scheduler's files of its jobs: each job's control file and the cache
// of them all (a job's document is written before the job is taken).
std::map<std::string, std::string> CupsScheduler::JobFiles() const {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_ + "/spool", ec))
    if (entry.path().filename().string().rfind('c', 0) == 0) files[entry.path()] = ReadFile(entry.path());
  if (const std::string cache = folder_ + "/cache/job.cache"; fs::exists(cache)) files[cache] = ReadFile(cache);
  return files;
}

void CupsScheduler::Launch() {
  jobFilesAtLaunch_ = JobFiles();
  const int listening = ListeningSocket(port_, std::exchange(reserve_, -1));
  // A second socket holds the port, not listening, while the scheduler is
  // away: its clients are refused as by a stopped one, and no other
  // program's socket (a test's scheduler beside it, a client's outgoing
  // connection) can take the port before it starts again.
  reserve_ = BoundSocket(port_, false);
  const int local = ListeningLocalSocket(Socket());
  const std::string conf = folder_ + "/etc/cupsd.conf", files = folder_ + "/etc/cups-files.conf";
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (!StartsWith(*e, "NOTIFY_SOCKET=") && !StartsWith(*e, "LISTEN_") && !StartsWith(*e, "DBUS_SYSTEM_BUS_ADDRESS="))
      env.emplace_back(*e);
  // No system bus: the scheduler would announce its queues on it.
  env.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder_ + "/no-bus");
  env.push_back("LISTEN_FDS=2");
  env.push_back("LISTEN_PID=                    ");  // the child's id goes here
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* pidSlot = env.back().data() + std::strlen("LISTEN_PID=");
  const char* argv[] = {"cupsd", "-l", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  const std::string machineCache = folder_ + "/machine-cache";

  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec. Apart, it must not
    // outlive the thread that runs it (its parent gone already: it was).
    if (apart_ && (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent))
      ::_exit(127);
    // A root scheduler sees a folder of its own at the machine's cache
    // folder, so that it never writes or removes the machine's scheduler's
    // file there (a plain user's cannot write there at all). Its own mounts
    // never reach the machine's, nor those made later its (see ShowMount).
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) == 0)
      (void)::mount(machineCache.c_str(), kSystemCacheFolder, nullptr, MS_BIND, nullptr);
    // The sockets become descriptors 3 and 4 (copied out of the way first:
    // either may be one; the copies close at exec, or every job's programs
    // would keep the sockets listening after the scheduler has gone).
    const int tcp = ::fcntl(listening, F_DUPFD_CLOEXEC, 10), path = ::fcntl(local, F_DUPFD_CLOEXEC, 10);
    if (tcp < 0 || path < 0 || ::dup2(tcp, 3) != 3 || ::dup2(path, 4) != 4) ::_exit(127);
    char digits[20];
    int n = 0;
    for (pid_t self = ::getpid(); self > 0; self /= 10) digits[n++] = static_cast<char>('0' + self % 10);
    for (int i = 0; i < n; ++i) pidSlot[i] = digits[n - 1 - i];
    pidSlot[n] = '\0';
    ::execve("/usr/sbin/cupsd", const_cast<char* const*>(argv), envp.data());
    ::_exit(127);
  }
  ::close(listening);
  ::close(local);
  if (pid_ < 0) throw std::runtime_error("cannot start cupsd");

  if (!environmentSet_)
    for (const char* name : kClientVariables)
      if (const char* value = std::getenv(name)) savedEnvironment_[name] = value;
  environmentSet_ = true;
  ::setenv("CUPS_SERVER", Server().c_str(), 1);
  // Its administrators are known by the certificate it keeps there for
  // local clients (as the computer's scheduler's in /run/cups).
  ::setenv("CUPS_STATEDIR", (folder_ + "/state").c_str(), 1);
  ::setenv(kPrivatePrintServiceVariable, "1", 1);
  ::setenv("HOME", (folder_ + "/home").c_str(), 1);
  try {
    // The first answer: the scheduler has read its configuration.
    platform::cups::ListDestinations();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the private print service did not start: ") + e.what() + "\n" + ErrorLog());
  }
}

CupsScheduler::~CupsScheduler() { Stop(); }

void CupsScheduler::Restart() {
  Shutdown();
  StartAgain();
}

void CupsScheduler::LimitRequests(const std::string& size) {
  Shutdown();
  Write(folder_ + "/etc/cupsd.conf", CupsdConf(folder_) + "MaxRequestSize " + size + "\n");
  StartAgain();
}

void CupsScheduler::Shutdown() { EndScheduler(); }

void CupsScheduler::StartAgain() {
  if (pid_ <= 0) Launch();
}

void CupsScheduler::Crash(bool devices) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == pid_) children.push_back(std::stoi(name));
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  for (const auto& [path, text] : JobFiles())
    if (!jobFilesAtLaunch_.count(path)) fs::remove(path);
  for (const auto& [path, text] : jobFilesAtLaunch_) {
    const bool made = !fs::exists(path);
    Write(path, text);
    if (made) ::chmod(path.c_str(), 0600);
  }
  if (devices)
    for (pid_t child : children) ::kill(child, SIGKILL);  // never 0 or -1: the ones found
  Launch();
}

void CupsScheduler::StopQueue(const std::string& queue, const std::string& reason) const {
  ChangeQueue(Socket(), IPP_OP_PAUSE_PRINTER, queue, reason.c_str(), "cannot stop " + queue);
}

void CupsScheduler::StartQueue(const std::string& queue) const {
  ChangeQueue(Socket(), IPP_OP_RESUME_PRINTER, queue, nullptr, "cannot start " + queue);
}

void CupsScheduler::RejectJobs(const std::string& queue, const std::string& reason) const {
  ChangeQueue(Socket(), IPP_OP_CUPS_REJECT_JOBS, queue, reason.c_str(), "cannot make " + queue + " reject jobs");
}

void CupsScheduler::DeleteQueue(const std::string& queue) const {
  AsAdministrator administrator(Socket());
  platform::cups::DeleteQueue(queue);
}

void CupsScheduler::EndScheduler() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!Reaped(pid_, kStopSeconds)) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
}

void CupsScheduler::Stop() {
  if (folder_.empty()) return;
  for (const char* name : kClientVariables) {
    if (!environmentSet_) break;
    auto saved = savedEnvironment_.find(name);
    if (saved != savedEnvironment_.end())
      ::setenv(name, saved->second.c_str(), 1);
    else
      ::unsetenv(name);
  }
  if (environmentSet_) ::unsetenv(kPrivatePrintServiceVariable);
  environmentSet_ = false;
  EndScheduler();
  if (reserve_ >= 0) ::close(reserve_);
  reserve_ = -1;
  const char* keep = std::getenv("SPARLO_KEEP_CUPS");
  std::error_code ec;
  if (keep == nullptr || *keep == '\0' || *keep == '0') fs::remove_all(folder_, ec);
  folder_.clear();
}

std::string CupsScheduler::Server() const { return "127.0.0.1:" + std::to_string(port_); }

std::string CupsScheduler::Socket() const { return folder_ + "/cups.sock"; }

std::string CupsScheduler::BackendFolder() const { return folder_ + "/bin/backend"; }

std::string CupsScheduler::ErrorLog() const { return ReadFile(folder_ + "/log/error_log"); }

std::string CupsScheduler::JobLog() const { return JobLines(ErrorLog()); }

void CupsScheduler::InstallBackend(const std::string& program, const std::string& scheme, bool asRoot) const {
  const std::string target = BackendFolder() + "/" + scheme;
  std::error_code ec;
  fs::copy_file(program, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw std::runtime_error("cannot install the backend " + program + ": " + ec.message());
  ::chmod(target.c_str(), asRoot && ::geteuid() == 0 ? 0700 : 0755);
}

std::string CupsScheduler::CaptureFolder(const std::string& queue) const { return folder_ + "/capture/" + queue; }

void CupsScheduler::AddCaptureQueue(const std::string& name, const CaptureQueueOptions& options) const {
  const std::string folder = CaptureFolder(name);
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0755);
  platform::cups::QueueSpec queue;
  queue.name = name;
  queue.info = options.info.empty() ? name : options.info;
  queue.deviceUri = "capture:" + folder;
  queue.ppd = platform::cups::PostScriptPpd("Capture Printer", options.device);
  queue.enabled = options.enabled;
  AsAdministrator administrator(Socket());
  platform::cups::AddQueue(queue);
  if (options.isDefault) platform::cups::SetDefaultQueue(name);
}

void CupsScheduler::AddRawQueue(const std::string& name, const std::string& deviceUri) const {
  const std::string scheme = deviceUri.substr(0, deviceUri.find(':'));
  if (!fs::exists(BackendFolder() + "/" + scheme)) InstallBackend(BinPath("cups_capture_backend"), scheme, true);
  platform::cups::QueueSpec queue;
  queue.name = name;
  queue.info = name;
  queue.deviceUri = deviceUri;
  AsAdministrator administrator(Socket());
  platform::cups::AddQueue(queue);
}

std::map<int, CapturedJob> CupsScheduler::CapturedJobs(const std::string& queue) const {
  std::map<int, CapturedJob> jobs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CaptureFolder(queue), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("job-", 0) != 0) continue;
    const std::string dir = entry.path().string();
    CapturedJob job;
    std::istringstream args(ReadFile(dir + "/args"));
    std::string id, copies;
    std::getline(args, id);
    std::getline(args, job.user);
    std::getline(args, job.title);
    std::getline(args, copies);
    std::getline(args, job.options);
    job.id = std::atoi(id.c_str());
    job.copies = std::atoi(copies.c_str());
    std::istringstream environment(ReadFile(dir + "/environment"));
    for (std::string line; std::getline(environment, line);)
      if (auto equals = line.find('='); equals != std::string::npos)
        job.environment[line.substr(0, equals)] = line.substr(equals + 1);
    job.document = ReadFile(dir + "/document");
    jobs[job.id] = job;
  }
  return jobs;
}

void CupsScheduler::FailCaptures(const std::string& queue, int exitCode, const std::string& message) const {
  const std::string path = CaptureFolder(queue) + "/fail";
  if (exitCode == 0) {
    ::unlink(path.c_str());
    return;
  }
  Write(path, std::to_string(exitCode) + " " + message + "\n");
  ::chmod(path.c_str(), 0644);
}

void CupsScheduler::HoldCaptures(const std::string& queue) const {
  for (const char* fifo : {"/hold", "/release"}) {
    const std::string path = CaptureFolder(queue) + fifo;
    if (::mkfifo(path.c_str(), 0666) != 0 && errno != EEXIST) throw std::runtime_error("cannot make " + path);
    ::chmod(path.c_str(), 0666);
  }
}

int CupsScheduler::HeldJob(const std::string& queue) const {
  const std::string path = CaptureFolder(queue) + "/hold";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("the queue " + queue + " does not hold its jobs");
  // The read end wakes when the backend has written the job id and closed.
  std::string text;
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, kPatienceMilliseconds) != 1) {
      ::close(fd);
      throw std::runtime_error("no job of " + queue + " reached its device within " +
                               std::to_string(kPatience.count() / 60000) +
                               " minutes; the print service's log of its jobs:\n" + JobLog());
    }
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 || text.find('\n') != std::string::npos) break;
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
  }
  ::close(fd);
  return std::atoi(text.c_str());
}

void CupsScheduler::ShowMount(const std::string& mountPoint) const {
  const std::string itsMounts = "/proc/" + std::to_string(pid_) + "/ns/mnt";
  struct stat mine {}, its {};
  if (::stat("/proc/self/ns/mnt", &mine) != 0 || ::stat(itsMounts.c_str(), &its) != 0)
    throw std::runtime_error("the print service's mounts cannot be told apart from the test's");
  if (mine.st_ino == its.st_ino) return;  // it sees the test's own
  // A copy of the mount, attached where the scheduler sees the folder: the
  // same file system in both.
  const int tree = ::open_tree(AT_FDCWD, mountPoint.c_str(), OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC);
  const int mounts = ::open(itsMounts.c_str(), O_RDONLY | O_CLOEXEC);
  pid_t child = -1;
  if (tree >= 0 && mounts >= 0 && (child = ::fork()) == 0)
    ::_exit(::setns(mounts, CLONE_NEWNS) == 0 &&
                    ::move_mount(tree, "", AT_FDCWD, mountPoint.c_str(), MOVE_MOUNT_F_EMPTY_PATH) == 0
                ? 0
                : 1);
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  if (tree >= 0) ::close(tree);
  if (mounts >= 0) ::close(mounts);
  if (status != 0) throw std::runtime_error("the print service cannot be shown the file system at " + mountPoint);
}

void CupsScheduler::Release(const std::string& queue) const {
  const int fd = ::open((CaptureFolder(queue) + "/release").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

}  // namespace testing_support
