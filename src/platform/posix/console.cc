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
#include "platform/shared/both_writers.h"
#include "platform/shared/breaks.h"
#include "screen/interruption.h"
#include "screen/line_writer.h"
#include "screen/screen_renderer.h"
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
  auto noColour = ExactEnvValue(environment, "NO_COLOR");
  settings.noColour = noColour && !noColour->empty();
  return settings;
}

int OpenScreenTerminal(int inputFd, int outputFd) {
  if (isatty(outputFd) == 1 || isatty(inputFd) != 1) return -1;
  // Also in the background: the console draws on it only once the run is in the foreground.
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

PosixConsole::PosixConsole(int inputFd, int outputFd, TerminalSettings settings)
    : outputFd_(outputFd),
      tooSmallNotice_(std::move(settings.tooSmallNotice)),
      model_(settings.charset),
      keys_(inputFd) {
  bool outputIsTerminal = isatty(outputFd) == 1;
  bool showsScreen = !settings.plainOutput;
  if (outputIsTerminal) {
    screenFd_ = outputFd;
  } else if (settings.screenFd >= 0 && isatty(settings.screenFd) == 1) {
    screenFd_ = settings.screenFd;
    showsScreen = !settings.plainScreen;
  }
  ConsoleObserver* terminalObserver = nullptr;
  if (screenFd_ >= 0) {
    TerminalSize size = TerminalSizeOf(screenFd_);
    fitsFullScreen_ = size.Fits();
    if (showsScreen && size.columns >= kScreenColumns) {
      renderer_ = std::make_unique<ScreenRenderer>(model_.cells(), settings.charset,
                                                   settings.noColour, size.rows);
      terminalObserver = renderer_.get();
    } else {
      terminalLineWriter_ = std::make_unique<LineWriter>(terminalLines_);
      terminalObserver = terminalLineWriter_.get();
    }
  }
  if (!outputIsTerminal) transcriptWriter_ = std::make_unique<LineWriter>(transcript_);
  if (terminalObserver && transcriptWriter_) {
    bothWriters_ = std::make_unique<BothWriters>(*terminalObserver, *transcriptWriter_);
    model_.SetObserver(bothWriters_.get());
  } else {
    model_.SetObserver(terminalObserver ? terminalObserver : transcriptWriter_.get());
  }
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

void PosixConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  keys_.Restore();
  GiveTerminalBack();
  if (terminalLineWriter_) terminalLineWriter_->EndOpenLine();
  Flush(false);
  if (renderer_) KeepScreenRestore(screenFd_, "");  // nothing left to put right
}

void PosixConsole::GiveTerminalBack() {
  // Nothing was drawn that could be put back.
  if (state_ == ScreenState::kBackground) return;
  if (renderer_) {
    if (state_ == ScreenState::kShown) renderer_->LeaveScreen();
    if (state_ == ScreenState::kNotice) renderer_->output() += "\x1b[m\r\n";
    renderer_->output() += kShowCursor;
  }
  state_ = ScreenState::kGivenBack;
}

void PosixConsole::ClearScreen() {
  model_.Clear();
  if (renderer_) renderer_->Clear();
  EndOpenLines();
}

void PosixConsole::HideCursor() {
  cursorHidden_ = true;
  if (renderer_ && state_ == ScreenState::kShown) renderer_->output() += kHideCursor;
}

void PosixConsole::ShowCursor() {
  cursorHidden_ = false;
  if (renderer_ && state_ == ScreenState::kShown) renderer_->output() += kShowCursor;
}

void PosixConsole::GotoXY(int column, int row) {
  model_.MoveTo(column, row);
  if (renderer_) renderer_->Claim();
  EndOpenLines();
}

void PosixConsole::EndOpenLines() {
  if (terminalLineWriter_) terminalLineWriter_->EndOpenLine();
  if (transcriptWriter_) transcriptWriter_->EndOpenLine();
}

void PosixConsole::PutString(const Text& text) {
  ThrowIfBreakRequested();
  if (TerminalSignalsPending()) AnswerTerminalEvents(false);
  if (renderer_) renderer_->Claim();
  model_.Write(text);
  if (renderer_) renderer_->Present();
  Flush(true);
}

void PosixConsole::Present() {
  ThrowIfBreakRequested();
  if (TerminalSignalsPending()) AnswerTerminalEvents(false);
  if (renderer_) renderer_->Present();
}

void PosixConsole::Redraw() {
  if (!renderer_ || restored_) return;
  TakeScreenAgain();
  Flush(true);
}

void PosixConsole::SetSpareRow(int row) {
  if (!renderer_) return;
  if (renderer_->SetSpareRow(row) && state_ == ScreenState::kShown) renderer_->Redraw();
}

std::optional<Key> PosixConsole::ReadKey() {
  ThrowIfBreakRequested();
  // Keys are read at the terminal: the question must stand there first.
  if (state_ == ScreenState::kBackground) WaitForForeground();
  AnswerTerminalEvents(true);
  while (true) {
    if (renderer_) renderer_->Present();
    Flush(true);
    std::optional<Key> key = keys_.ReadKey([&] { AnswerTerminalEvents(true); });
    if (!key || key->scan != scan::kRedraw) return key;
    Redraw();
  }
}

void PosixConsole::Flush(bool mayThrow) {
  if (state_ == ScreenState::kBackground && !restored_) {
    if (InForeground()) {
      keys_.TakeTerminalAgain();
      TakeScreenAgain();
    } else if (renderer_) {
      renderer_->output().clear();  // drawn whole once the run is in the foreground
    }
  }
  if (state_ == ScreenState::kBackground) {
    // The lines wait for the foreground; the output takes its own.
  } else if (renderer_) {
    if (state_ == ScreenState::kShown) {
      renderer_->PlaceCursor(model_.column(), model_.row());
      KeepScreenRestore(screenFd_, std::string(kShowCursor) + renderer_->FreshLineBytes());
    }
    Write(screenFd_, renderer_->output(), screenBroken_, mayThrow);
  } else if (screenFd_ >= 0) {
    Write(screenFd_, terminalLines_, screenBroken_, mayThrow);
  }
  if (transcriptWriter_) Write(outputFd_, transcript_, transcriptBroken_, mayThrow);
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
