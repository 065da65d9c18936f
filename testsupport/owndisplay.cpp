// The test process's own X server.
#include "testsupport/owndisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

namespace {

// How long the server may take to say its number (it says it once it
// accepts connections).
constexpr int kStartMilliseconds = 30000;

// The server's program on PATH, or "".
std::string findXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start);
    candidate = (candidate.empty() ? "." : candidate) + "/Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Reads the server's display number from the pipe: "" when it ended or
// stayed silent.
std::string readNumber(int fd) {
  std::string text;
  while (text.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kStartMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "";
    char buffer[32];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    text.append(buffer, static_cast<size_t>(n));
  }
  text.erase(text.find('\n'));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return "";
  return text;
}

}  // namespace

bool ownDisplayWanted() {
  const char* wanted = std::getenv(kOwnDisplayVariable);
  return wanted && std::strcmp(wanted, "1") == 0;
}

bool startOwnDisplay(std::string* error) {
  const std::string xvfb = findXvfb();
  if (xvfb.empty()) {
    *error = "no Xvfb on PATH";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  // Everything the child needs is made before the fork.
  const std::string writeEnd = std::to_string(fds[1]);
  std::vector<std::string> args = {xvfb,          "-displayfd", writeEnd,    "-screen", "0",
                                   "1024x768x24", "-noreset",   "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    *error = std::string("no fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    // The server goes with the thread that started it, however that ends,
    // and takes its lock and socket files with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::fcntl(fds[1], F_SETFD, 0);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  const std::string number = readNumber(fds[0]);
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    *error = xvfb + " gave no display number";
    return false;
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace testsupport
