#include "platform/posix/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <utility>

#include "platform/environment.h"
#include "platform/posix/breaks.h"
#include "platform/posix/terminal_events.h"
#include "platform/shared/breaks.h"
#include "screen/interruption.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

bool TermShowsScreen(const std::vector<std::string>& environment) {
  auto term = ExactEnvValue(environment, "TERM");
  return term && !term->empty() && *term != "dumb";
}

}  // namespace

TerminalSettings TerminalSettingsFor(const std::vector<std::string>& environment, Charset charset,
                                     int outputFd) {
  TerminalSettings settings;
  settings.charset = charset;
  settings.plainScreen = !TermShowsScreen(environment);
  settings.plainOutput = isatty(outputFd) != 1 || settings.plainScreen;
  settings.noColour = AsksForNoColour(environment);
  return settings;
}

int OpenScreenTerminal(int inputFd, int outputFd) {
  if (isatty(outputFd) == 1 || isatty(inputFd) != 1) return -1;
  // Also in the background: the console draws on it only once the run is in the foreground.
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

PosixConsole::ScreenChoice PosixConsole::ChooseScreen(int outputFd,
                                                      const TerminalSettings& settings) {
  ScreenChoice choice;
  bool showsScreen = !settings.plainOutput;
  if (isatty(outputFd) == 1) {
    choice.fd = outputFd;
  } else if (settings.screenFd >= 0 && isatty(settings.screenFd) == 1) {
    choice.fd = settings.screenFd;
    showsScreen = !settings.plainScreen;
  }
  if (choice.fd < 0) return choice;
  const TerminalSize size = TerminalSizeOf(choice.fd);
  choice.fits = size.Fits();
  choice.rows = size.rows;
  const bool full = showsScreen && size.columns >= kScreenColumns;
  choice.screen = full ? ConsoleOutputs::Screen::kFull : ConsoleOutputs::Screen::kLines;
  return choice;
}

PosixConsole::PosixConsole(int inputFd, int outputFd, TerminalSettings settings)
    : PosixConsole(inputFd, outputFd, settings, ChooseScreen(outputFd, settings)) {}

PosixConsole::PosixConsole(int inputFd, int outputFd, TerminalSettings& settings,
                           const ScreenChoice& choice)
    : SystemConsole(settings.charset, choice, settings.noColour, isatty(outputFd) != 1, inputFd),
      outputFd_(outputFd),
      tooSmallNotice_(std::move(settings.tooSmallNotice)),
      screenFd_(choice.fd) {
  // A job started in the background draws over nothing the user does meanwhile.
  if (screenFd_ >= 0 && !InForeground()) state_ = ScreenState::kBackground;
  keys_.EnterKeyModeInForeground();
}

// A terminal that is not the controlling one (tcgetpgrp fails) has no background to wait in.
bool PosixConsole::InForeground() const {
  const pid_t group = tcgetpgrp(screenFd_);
  return group < 0 || group == getpgrp();
}

PosixConsole::~PosixConsole() {
  Restore();
}

void PosixConsole::Released() {
  if (renderer()) KeepScreenRestore(screenFd_, "");
}

void PosixConsole::GiveTerminalBack() {
  // Nothing was drawn that could be put back.
  if (state_ == ScreenState::kBackground) return;
  if (renderer()) {
    if (state_ == ScreenState::kShown) renderer()->LeaveScreen();
    if (state_ == ScreenState::kNotice) renderer()->output() += "\x1b[m\r\n";
    renderer()->output() += kShowCursor;
  }
  state_ = ScreenState::kGivenBack;
}

void PosixConsole::AnswerEvents() {
  if (TerminalSignalsPending()) AnswerTerminalEvents(false);
}

void PosixConsole::BeforeKeyWait() {
  if (state_ == ScreenState::kBackground) WaitForForeground();
  AnswerTerminalEvents(true);
}

std::optional<Key> PosixConsole::WaitForKey() {
  return keys_.ReadKey([&] { AnswerTerminalEvents(true); });
}

void PosixConsole::Flush(bool mayThrow) {
  if (state_ == ScreenState::kBackground && !restored_) {
    if (InForeground()) {
      keys_.TakeTerminalAgain();
      TakeScreenAgain();
    } else if (renderer()) {
      renderer()->output().clear();  // drawn whole once the run is in the foreground
    }
  }
  // In the background the lines wait for the foreground; the output takes its own.
  if (state_ != ScreenState::kBackground && screenFd_ >= 0) {
    if (renderer() && state_ == ScreenState::kShown) {
      outputs_.PlaceCursor();
      KeepScreenRestore(screenFd_, std::string(kShowCursor) + renderer()->FreshLineBytes());
    }
    Write(screenFd_, outputs_.ScreenBytes(), screenBroken_, mayThrow);
  }
  if (outputs_.KeepsTranscript()) {
    Write(outputFd_, outputs_.TranscriptBytes(), transcriptBroken_, mayThrow);
  }
}

void PosixConsole::Write(int fd, std::string& output, bool& broken, bool mayThrow) {
  if (!broken && !output.empty()) {
    const size_t written = WriteUnlessBreak(fd, output);
    if (written < output.size() && BreakRequested()) {
      if (mayThrow) {
        output.erase(0, written);
        ThrowIfBreakRequested();
      }
      // Ending, and the descriptor takes no more now (a full pipe, a terminal held with Ctrl+S):
      // what is left would only keep the run from ending.
    } else if (written < output.size() && errno == EPIPE && mayThrow) {
      // The reader has gone (fmwiden ... | head): the run ends quietly, as the signal that is
      // ignored here would end it.
      broken = true;
      output.clear();
      throw Interruption{SIGPIPE, true};
    } else if (written < output.size()) {
      broken = true;  // a closed pipe or a terminal gone: the rest cannot be shown
    }
  }
  output.clear();
}

}  // namespace fmwiden
