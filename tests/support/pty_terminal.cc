#include "support/pty_terminal.h"

#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

namespace fmwiden::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

// An OSC sequence that no terminal acts on: its arrival tells that everything before it came.
constexpr std::string_view kSyncMark = "\x1b]7799;fmwiden-sync\x07";

EnvironmentChanges ChangesFor(const PtyRun& run) {
  EnvironmentChanges changes = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"},
                                {"NO_COLOR", std::nullopt}, {"RES", std::nullopt},
                                {"LC_ALL", std::nullopt},   {"LC_CTYPE", std::nullopt},
                                {"LANGUAGE", std::nullopt}, {"LC_MESSAGES", std::nullopt}};
  for (const auto& [name, value] : run.environment) changes[name] = value;
  return changes;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
    bytes.remove_prefix(static_cast<size_t>(count));
  }
}

// The text of a terminal's output: a wide character is placed with a cursor move after it, so
// that the characters of a message stand together only once the sequences are gone.
std::string WithoutEscapeSequences(std::string_view output) {
  std::string text;
  for (size_t at = 0; at < output.size();) {
    if (output[at] != '\x1b' || at + 1 == output.size()) {
      text += output[at++];
      continue;
    }
    const char kind = output[at + 1];
    at += 2;
    if (kind == '[') {  // CSI: parameters, then a final byte from 40h to 7Eh
      while (at < output.size() && (output[at] < 0x40 || output[at] > 0x7E)) ++at;
      ++at;
    } else if (kind == ']') {  // OSC: up to BEL or ST
      while (at < output.size() && output[at] != '\x07' && output[at] != '\x1b') ++at;
      at += at < output.size() && output[at] == '\x1b' ? 2 : 1;
    }
  }
  return text;
}

int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

winsize WindowSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return size;
}

// A new pseudo-terminal by POSIX's own calls (openpty and forkpty are the BSDs' and glibc's, in
// headers of their own): its master side, and its slave side opened without becoming anybody's
// controlling terminal. modes and size, when given, are the slave's.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
};
PseudoTerminal OpenPseudoTerminal(const termios* modes, const winsize* size) {
  PseudoTerminal pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.master < 0) throw std::runtime_error("posix_openpt failed");
  const char* name =
      grantpt(pty.master) == 0 && unlockpt(pty.master) == 0 ? ptsname(pty.master) : nullptr;
  if (name != nullptr) pty.slave = open(name, O_RDWR | O_NOCTTY);
  if (pty.slave < 0 || (modes != nullptr && tcsetattr(pty.slave, TCSANOW, modes) != 0) ||
      (size != nullptr && ioctl(pty.slave, TIOCSWINSZ, size) != 0)) {
    if (pty.slave >= 0) close(pty.slave);
    close(pty.master);
    throw std::runtime_error("the pseudo-terminal's slave side cannot be opened");
  }
  return pty;
}

// In a child: a session of its own whose controlling terminal is slave, on standard input, output
// and error (what login_tty does).
void TakeTerminal(int slave) {
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(127);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (dup2(slave, fd) < 0) _exit(127);
  }
  if (slave > STDERR_FILENO) close(slave);
}

// The modes of a fresh pseudo-terminal, given to the program's own explicitly: read back from its
// terminal once the program runs, they might already be the program's.
termios FreshModes() {
  const auto [master, slave] = OpenPseudoTerminal(nullptr, nullptr);
  termios modes{};
  int got = tcgetattr(slave, &modes);
  close(slave);
  close(master);
  if (got != 0) throw std::runtime_error("tcgetattr failed");
  return modes;
}

}  // namespace

// The stand-in shell of a background run, in the child on the terminal: it starts the program
// in a process group of its own, keeps the foreground itself, tells of each stop on `stops` (the
// program's pid first), and on a byte from `control` gives the program the foreground and
// continues it. It ends with the program's exit code.
[[noreturn]] void RunAsShell(ChildCommand& command, int stops, int control) {
  pid_t job = fork();
  if (job < 0) _exit(127);
  if (job == 0) {
    setpgid(0, 0);
    close(stops);
    close(control);
    command.Exec();
  }
  setpgid(job, job);
  ssize_t ignored = write(stops, &job, sizeof job);
  while (true) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(127);
    }
    if (!WIFSTOPPED(status)) _exit(ExitCodeOf(status));
    ignored = write(stops, "S", 1);
    char fg = 0;
    if (read(control, &fg, 1) != 1) _exit(127);
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
  }
  (void)ignored;
}

PtyTerminal::PtyTerminal(const PtyRun& run) : screen_(run.columns, run.rows) {
  ChildCommand command(run.program, run.arguments, ChangesFor(run));
  winsize size = WindowSize(run.columns, run.rows);
  startModes_ = FreshModes();
  int stops[2] = {-1, -1};
  int control[2] = {-1, -1};
  if (run.background && (!OpenPipe(stops) || !OpenPipe(control))) {
    throw std::runtime_error("pipe failed");
  }
  const PseudoTerminal pty = OpenPseudoTerminal(&startModes_, &size);
  fcntl(pty.master, F_SETFD, FD_CLOEXEC);
  pid_ = fork();
  if (pid_ < 0) {
    close(pty.slave);
    close(pty.master);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    close(pty.master);
    TakeTerminal(pty.slave);
    if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) _exit(127);
    if (!run.outputFile.empty()) {
      int output = open(run.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (output < 0 || dup2(output, STDOUT_FILENO) < 0) _exit(127);
      close(output);
    }
    if (run.background) {
      close(stops[0]);
      close(control[1]);
      RunAsShell(command, stops[1], control[0]);
    }
    command.Exec();
  }
  close(pty.slave);
  master_ = pty.master;
  if (run.background) {
    close(stops[1]);
    close(control[0]);
    jobStops_ = stops[0];
    jobControl_ = control[1];
    if (read(jobStops_, &job_, sizeof job_) != static_cast<ssize_t>(sizeof job_)) {
      throw std::runtime_error("the stand-in shell did not start the program");
    }
  }
}

bool PtyTerminal::WaitForJobStop() {
  auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    pollfd request{jobStops_, POLLIN, 0};
    if (poll(&request, 1, 0) > 0) {
      char stop = 0;
      if (read(jobStops_, &stop, 1) != 1) return false;  // the shell ended: so did the program
      for (pollfd output{master_, POLLIN, 0}; poll(&output, 1, 0) > 0 && Pump(0);) {
      }
      return true;
    }
    Pump(10);
  }
  return false;
}

void PtyTerminal::BringToForeground() {
  WriteAll(jobControl_, "F");
}

PtyTerminal::~PtyTerminal() {
  if (job_ > 0 && !exitCode_) kill(-job_, SIGKILL);
  if (jobStops_ >= 0) close(jobStops_);
  if (jobControl_ >= 0) close(jobControl_);
  if (!exitCode_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
}

termios PtyTerminal::Modes() const {
  termios modes{};
  if (tcgetattr(master_, &modes) != 0) throw std::runtime_error("tcgetattr failed");
  return modes;
}

bool PtyTerminal::ModesRestored() const {
  const termios now = Modes();
  return now.c_iflag == startModes_.c_iflag && now.c_oflag == startModes_.c_oflag &&
         now.c_lflag == startModes_.c_lflag && now.c_cflag == startModes_.c_cflag &&
         now.c_cc[VMIN] == startModes_.c_cc[VMIN] && now.c_cc[VTIME] == startModes_.c_cc[VTIME];
}

void PtyTerminal::Send(std::string_view bytes) {
  WriteAll(master_, bytes);
}

bool PtyTerminal::Pump(int timeoutMs) {
  if (closed_) return false;
  pollfd request{master_, POLLIN, 0};
  int ready = poll(&request, 1, timeoutMs);
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return ready == 0;
  char buffer[4096];
  ssize_t count = read(master_, buffer, sizeof buffer);
  if (count > 0) {
    screen_.Feed(std::string_view(buffer, static_cast<size_t>(count)));
    return true;
  }
  if (count < 0 && errno == EINTR) return true;
  closed_ = true;  // EIO: every slave side is closed
  return false;
}

bool PtyTerminal::WaitForText(std::string_view text) {
  auto deadline = Clock::now() + kDeadline;
  while (!screen_.Shows(text)) {
    if (Clock::now() >= deadline || !Pump(MillisecondsUntil(deadline))) return screen_.Shows(text);
  }
  return true;
}

bool PtyTerminal::WaitForOutput(std::string_view text, size_t count) {
  return WaitUntil([&] { return TimesWritten(text) >= count; });
}

size_t PtyTerminal::TimesWritten(std::string_view text) const {
  const std::string written = WithoutEscapeSequences(screen_.received());
  size_t times = 0;
  for (size_t at = written.find(text); at != std::string::npos; at = written.find(text, at + 1)) {
    ++times;
  }
  return times;
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& condition) {
  auto deadline = Clock::now() + kDeadline;
  while (!condition()) {
    if (Clock::now() >= deadline || !Pump(10)) return condition();
  }
  return true;
}

void PtyTerminal::Signal(int signalNumber) {
  kill(pid_, signalNumber);
}

bool PtyTerminal::WaitForStop() {
  auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (got == pid_ && WIFSTOPPED(status)) {
      // Everything it wrote before it stopped is waiting to be read.
      for (pollfd request{master_, POLLIN, 0}; poll(&request, 1, 0) > 0 && Pump(0);) {
      }
      return true;
    }
    if (got == pid_) {  // it ended instead
      exitCode_ = ExitCodeOf(status);
      return false;
    }
    Pump(10);
  }
  return false;
}

void PtyTerminal::Resize(int columns, int rows) {
  winsize size = WindowSize(columns, rows);
  screen_.Resize(columns, rows);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

void PtyTerminal::BlankScreen() {
  screen_.Feed("\x1b[H\x1b[2J");
}

bool PtyTerminal::WaitUntilTypedAhead(int count) {
  int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw std::runtime_error("the terminal's other side cannot be opened");
  auto deadline = Clock::now() + kDeadline;
  int waiting = 0;
  while ((ioctl(slave, FIONREAD, &waiting) != 0 || waiting < count) && Clock::now() < deadline) {
    Pump(10);
  }
  close(slave);
  return waiting >= count;
}

int PtyTerminal::WaitForExit() {
  if (exitCode_) return *exitCode_;
  auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline && Pump(MillisecondsUntil(deadline))) {
  }
  if (!closed_) kill(pid_, SIGKILL);  // hung: the test fails on its exit code
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  exitCode_ = ExitCodeOf(status);
  return *exitCode_;
}

PtyPair::PtyPair(int columns, int rows) : screen_(columns, rows) {
  const winsize size = WindowSize(columns, rows);
  const PseudoTerminal pty = OpenPseudoTerminal(nullptr, &size);
  master_ = pty.master;
  slave_ = pty.slave;
}

PtyPair::~PtyPair() {
  close(slave_);
  close(master_);
}

void PtyPair::Send(std::string_view bytes) {
  WriteAll(master_, bytes);
}

void PtyPair::Sync() {
  WriteAll(slave_, kSyncMark);
  std::string pending;
  auto deadline = Clock::now() + kDeadline;
  while (true) {
    size_t mark = pending.find(kSyncMark);
    if (mark != std::string::npos) {
      screen_.Feed(std::string_view(pending).substr(0, mark));
      return;
    }
    pollfd request{master_, POLLIN, 0};
    if (Clock::now() >= deadline || poll(&request, 1, MillisecondsUntil(deadline)) <= 0) {
      throw std::runtime_error("the pseudo-terminal's output did not arrive");
    }
    char buffer[4096];
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) pending.append(buffer, static_cast<size_t>(count));
  }
}

}  // namespace fmwiden::testing
