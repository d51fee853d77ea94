#include "platform/posix/terminal_events.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/posix/console.h"
#include "platform/posix/key_reader.h"
#include "screen/line_writer.h"
#include "screen/screen_renderer.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;

constexpr int kTerminalSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

void OnTerminalSignal(int signalNumber) {
  if (signalNumber == SIGTSTP) stopRequested = 1;
  if (signalNumber == SIGCONT) resumed = 1;
  if (signalNumber == SIGWINCH) resized = 1;
}

}  // namespace

void InstallTerminalEventHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminalSignal;
  sigemptyset(&action.sa_mask);
  // These interrupt only the key wait, which the wait with the signal mask ends whatever the
  // flags say; every other call goes on as if nothing had come.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kTerminalSignals) sigaction(signalNumber, &action, nullptr);
}

void AddTerminalSignals(sigset_t& set) {
  for (int signalNumber : kTerminalSignals) sigaddset(&set, signalNumber);
}

TerminalSignals TakeTerminalSignals() {
  TerminalSignals signals;
  if (stopRequested) {
    stopRequested = 0;
    signals.stop = true;
  }
  if (resumed) {
    resumed = 0;
    signals.resumed = true;
  }
  if (resized) {
    resized = 0;
    signals.resized = true;
  }
  return signals;
}

bool TerminalSignalsPending() {
  return stopRequested || resumed || resized;
}

void StopProcess() {
  // SIGSTOP rather than SIGTSTP again: it cannot be caught, and it stops the process even where
  // the system would let a second SIGTSTP go by. The whole process group stops, as the terminal
  // stops a job: a shell in it (cd /music && fmwiden ...) stops too, so that the user's shell sees
  // the job stopped, and its fg continues it.
  kill(0, SIGSTOP);
}

bool TerminalSize::Fits() const {
  return columns >= kScreenColumns && rows >= kLeastRows;
}

TerminalSize TerminalSizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {kScreenColumns, kScreenRows};
  }
  return {size.ws_col, size.ws_row};
}

// The console's answer.

void PosixConsole::AnswerTerminalEvents(bool atKeyWait) {
  while (true) {
    TerminalSignals signals = TakeTerminalSignals();
    bool noticeShown = state_ == ScreenState::kNotice;
    if (signals.stop) {
      Stop();
    } else if (signals.resumed) {
      // Stopped from outside: the terminal may have been someone else's meanwhile.
      keys_.TakeTerminalAgain();
      TakeScreenAgain();
    } else if (signals.resized) {
      TakeScreenAgain();
    }
    // What was typed while the notice stood there answers nothing either.
    if (noticeShown && state_ == ScreenState::kShown) keys_.TakeTerminalAgain();
    Flush(false);
    if (TerminalSignalsPending()) continue;
    // A person at a terminal too small for the screen cannot answer what they do not see.
    if (!atKeyWait || state_ != ScreenState::kNotice || keys_.FromScript()) return;
    if (!keys_.WaitForTerminalEvent()) return;
  }
}

void PosixConsole::WaitForForeground() {
  while (!InForeground()) {
    struct sigaction current {};
    sigset_t blocked;
    if (sigaction(SIGTTOU, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGTTOU)) {
      return;
    }
    TakeTerminalSignals();
    // To the process group, as the terminal sends it: a job whose group holds a shell as well
    // stops as a whole, or the user's shell would never see it stopped, and fg would give the
    // terminal to a job that never goes on.
    kill(0, SIGTTOU);
    // Not stopped: an orphaned job, which the system does not stop.
    if (!TakeTerminalSignals().resumed) return;
  }
  keys_.TakeTerminalAgain();
  TakeScreenAgain();
}

void PosixConsole::Stop() {
  keys_.Restore();
  if (terminalLines()) terminalLines()->BreakOpenLine();
  GiveTerminalBack();
  Flush(false);
  StopProcess();
  TakeTerminalSignals();  // the return itself, and any change of size meanwhile, are seen to here
  keys_.TakeTerminalAgain();
  TakeScreenAgain();
  if (terminalLines()) terminalLines()->RepeatOpenLine();
}

void PosixConsole::TakeScreenAgain() {
  if (screenFd_ >= 0 && !InForeground()) {
    state_ = ScreenState::kBackground;  // continued in the background (bg)
    return;
  }
  if (!renderer()) {
    state_ = ScreenState::kShown;
    return;
  }
  TerminalSize size = TerminalSizeOf(screenFd_);
  renderer()->SetRows(size.rows);
  fitsFullScreen_ = size.Fits();
  if (size.Fits()) {
    if (cursorHidden_) renderer()->output() += kHideCursor;
    renderer()->Redraw();
    state_ = ScreenState::kShown;
  } else {
    const std::string notice = Sjis(tooSmallNotice_).Bytes();
    renderer()->ShowNotice(outputs_.model().charset() == Charset::kUtf8 ? SjisToUtf8(notice)
                                                                        : notice);
    state_ = ScreenState::kNotice;
  }
}

// The key reader's share.

void KeyReader::TakeTerminalAgain() {
  if (!terminal_) return;
  EnterKeyMode();
  tcflush(fd_, TCIFLUSH);
  keys_.DropUnread(KeySource::kTerminal);
}

bool KeyReader::WaitForTerminalEvent() {
  keys_.DropUnread(terminal_ ? KeySource::kTerminal : KeySource::kPipe);
  while (true) {
    if (keys_.ended()) return false;
    if (WaitForInput(-1) == Wait::kTerminalEvent) return true;
    ReadAvailable();
    keys_.DropUnread(terminal_ ? KeySource::kTerminal : KeySource::kPipe);  // typed meanwhile
  }
}

}  // namespace fmwiden
