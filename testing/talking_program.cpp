#include "testing/talking_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

TalkingProgram::TalkingProgram(const std::vector<std::string>& argv, const platform::LinuxAccount* account,
                               const std::vector<std::string>& environment) {
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    std::string why;
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    if (account != nullptr && (!platform::BecomeAccount(*account, why) || ::chdir("/") != 0)) _exit(125);
    ::execvpe(args[0], args.data(), account != nullptr ? env.data() : environ);
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (child < 0) {
    ::close(in[1]);
    ::close(out[0]);
    return;
  }
  pid_ = child;
  commands_ = ::fdopen(in[1], "w");
  answers_ = ::fdopen(out[0], "r");
}

TalkingProgram::~TalkingProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    End();
  }
}

std::string TalkingProgram::Ask(const std::string& command) {
  if (commands_ == nullptr || answers_ == nullptr) return "";
  std::fprintf(commands_, "%s\n", command.c_str());
  std::fflush(commands_);
  char line[512] = "";
  if (!std::fgets(line, sizeof line, answers_)) return "";
  std::string answer = line;
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

int TalkingProgram::End() {
  if (commands_ != nullptr) std::fclose(commands_), commands_ = nullptr;
  if (answers_ != nullptr) std::fclose(answers_), answers_ = nullptr;
  const pid_t pid = pid_;
  pid_ = -1;
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
