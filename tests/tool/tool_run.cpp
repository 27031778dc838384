/*
 * Runs a program in a forked child and gathers its exit code and both output streams. Standard
 * input comes from a temporary file, and each output goes to another such file or to a shared
 * pseudo-terminal. The parent drains the terminal first, then waits for the child, and only then
 * reads the files and removes them.
 */
#include "tool_run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Long enough for any case; a hung tool fails instead of stopping the suite.
constexpr unsigned k_time_limit_seconds = 30;

// The process id keeps test programs running side by side apart; within one process the names
// repeat, so runs must not overlap.
std::string temp_path(const char *what) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vozarezaz_tool_" +
         std::to_string(getpid()) + "_" + what;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return text;  // 0 at the end; EIO once the terminal's other side closed
  }
}

[[noreturn]] void exec_child(const tool_invocation &call, const std::string &in_path,
                             const std::string &out_path, const std::string &err_path, int tty) {
  // Opened before chdir, so a relative TMPDIR still resolves from the parent's folder, whereas a
  // relative program path is looked up in the new one.
  const int in = open(in_path.c_str(), O_RDONLY);
  const int out = tty >= 0 && call.stdout_tty ? tty : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = tty >= 0 && call.stderr_tty ? tty : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  if (!call.folder.empty() && chdir(call.folder.c_str()) != 0) _exit(126);
  // Comes before the case's settings so that one of them can set it again. putenv keeps the
  // pointer itself, and call outlives the exec.
  unsetenv("NO_COLOR");
  for (const std::string &setting : call.env) putenv(const_cast<char *>(setting.c_str()));
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(call.program.c_str()));
  for (const std::string &arg : call.args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  // A pending alarm survives execv, so its signal ends a hung tool and run_tool reports the death
  // as a failure.
  alarm(k_time_limit_seconds);
  execv(call.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

tool_result run_tool(const tool_invocation &call) {
  tool_result result;
  const std::string in_path = temp_path("stdin");
  const std::string out_path = temp_path("stdout");
  const std::string err_path = temp_path("stderr");
  std::ofstream(in_path, std::ios::binary) << call.stdin_text;

  int master = -1;
  int slave = -1;
  if (call.stderr_tty || call.stdout_tty) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      result.failure = std::string("no pseudo-terminal: ") + std::strerror(errno);
      return result;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);  // no \r added to line breaks
    tcsetattr(slave, TCSANOW, &raw);
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) exec_child(call, in_path, out_path, err_path, slave);
  // While the parent held this side open, read_all would never see the terminal close and would
  // block for good.
  if (slave >= 0) close(slave);
  if (child < 0) {
    result.failure = std::string("fork failed: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return result;
  }
  // A terminal holds little: read it while the tool writes.
  std::string on_terminal;
  if (master >= 0) on_terminal = read_all(master);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (master >= 0) close(master);
  // With both streams on the terminal, err and out each receive the same mixed text.
  result.err = call.stderr_tty ? on_terminal : read_file(err_path);
  result.out = call.stdout_tty ? on_terminal : read_file(out_path);
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
    // exec_child leaves with 126 when setup fails and 127 when execv does, so a tool ending with
    // either code itself counts as not started.
    if (result.exit_code == 126 || result.exit_code == 127) result.failure = "the tool could not be started";
  } else if (WIFSIGNALED(status)) {
    result.failure = std::string("the tool died of signal ") + strsignal(WTERMSIG(status));
  }
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return result;
}
