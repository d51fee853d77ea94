#include "platform/posix/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/environment.h"
#include "platform/posix/breaks.h"
#include "screen/line_writer.h"
#include "screen/screen_renderer.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

// Shown instead of the screen while the terminal is too small for it.
constexpr std::string_view kNeedsLargerTerminal = "８０×２４文字以上が必要です";

bool TermShowsScreen(const std::vector<std::string>& environment) {
  auto term = EnvironmentValue(environment, "TERM");
  return term && !term->empty() && *term != "dumb";
}

struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
  bool Fits() const { return columns >= kScreenColumns && rows >= kLeastRows; }
};

// A terminal that reports no size is taken to have the screen's.
TerminalSize SizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

}  // namespace

// The screen or the lines on the terminal, and the lines for the output beside them.
class TerminalConsole::BothWriters final : public ConsoleObserver {
 public:
  BothWriters(ConsoleObserver& terminal, ConsoleObserver& transcript)
      : terminal_(terminal), transcript_(transcript) {}
  void CharacterPlaced(const PlacedCharacter& placed) override {
    terminal_.CharacterPlaced(placed);
    transcript_.CharacterPlaced(placed);
  }
  void LineFeed() override {
    terminal_.LineFeed();
    transcript_.LineFeed();
  }
  void Scrolled() override {
    terminal_.Scrolled();
    transcript_.Scrolled();
  }

 private:
  ConsoleObserver& terminal_;
  ConsoleObserver& transcript_;
};

TerminalSettings TerminalSettingsFor(const std::vector<std::string>& environment, Charset charset,
                                     int outputFd) {
  TerminalSettings settings;
  settings.charset = charset;
  settings.plainScreen = !TermShowsScreen(environment);
  settings.plainOutput = isatty(outputFd) != 1 || settings.plainScreen;
  auto noColour = EnvironmentValue(environment, "NO_COLOR");
  settings.noColour = noColour && !noColour->empty();
  return settings;
}

int OpenScreenTerminal(int inputFd, int outputFd) {
  if (isatty(outputFd) == 1 || isatty(inputFd) != 1) return -1;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // A job started in the background with its output redirected is left to its log: it would
  // draw over whatever the user does meanwhile.
  if (fd >= 0 && tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return -1;
  }
  return fd;
}

TerminalConsole::TerminalConsole(int inputFd, int outputFd, TerminalSettings settings)
    : outputFd_(outputFd), model_(settings.charset), keys_(inputFd) {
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
    TerminalSize size = SizeOf(screenFd_);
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
  keys_.EnterKeyModeInForeground();
}

TerminalConsole::~TerminalConsole() {
  Restore();
}

void TerminalConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  keys_.Restore();
  GiveTerminalBack();
  if (terminalLineWriter_) terminalLineWriter_->EndOpenLine();
  Flush(false);
  if (renderer_) KeepScreenRestore(screenFd_, "");  // nothing left to put right
}

void TerminalConsole::GiveTerminalBack() {
  if (renderer_) {
    if (state_ == ScreenState::kShown) renderer_->LeaveScreen();
    if (state_ == ScreenState::kNotice) renderer_->output() += "\x1b[m\r\n";
    renderer_->output() += kShowCursor;
  }
  state_ = ScreenState::kGivenBack;
}

void TerminalConsole::ClearScreen() {
  model_.Clear();
  if (renderer_) renderer_->Clear();
  EndOpenLines();
}

void TerminalConsole::HideCursor() {
  cursorHidden_ = true;
  if (renderer_ && state_ == ScreenState::kShown) renderer_->output() += kHideCursor;
}

void TerminalConsole::ShowCursor() {
  cursorHidden_ = false;
  if (renderer_ && state_ == ScreenState::kShown) renderer_->output() += kShowCursor;
}

void TerminalConsole::GotoXY(int column, int row) {
  model_.MoveTo(column, row);
  if (renderer_) renderer_->Claim();
  EndOpenLines();
}

void TerminalConsole::EndOpenLines() {
  if (terminalLineWriter_) terminalLineWriter_->EndOpenLine();
  if (transcriptWriter_) transcriptWriter_->EndOpenLine();
}

void TerminalConsole::PutString(const Text& text) {
  ThrowIfBreakRequested();
  if (TerminalEventsPending()) TakeUpTerminalEvents(false);
  if (renderer_) renderer_->Claim();
  model_.Write(text);
  if (renderer_) renderer_->Present();
  Flush(true);
}

void TerminalConsole::Present() {
  ThrowIfBreakRequested();
  if (TerminalEventsPending()) TakeUpTerminalEvents(false);
  if (renderer_) renderer_->Present();
}

void TerminalConsole::Redraw() {
  if (!renderer_ || restored_) return;
  TakeScreenAgain();
  Flush(true);
}

void TerminalConsole::SetSpareRow(int row) {
  if (!renderer_) return;
  if (renderer_->SetSpareRow(row) && state_ == ScreenState::kShown) renderer_->Redraw();
}

std::optional<Key> TerminalConsole::ReadKey() {
  ThrowIfBreakRequested();
  TakeUpTerminalEvents(true);
  while (true) {
    if (renderer_) renderer_->Present();
    Flush(true);
    std::optional<Key> key = keys_.ReadKey([&] { TakeUpTerminalEvents(true); });
    if (!key || key->scan != scan::kRedraw) return key;
    Redraw();
  }
}

void TerminalConsole::TakeUpTerminalEvents(bool atKeyWait) {
  while (true) {
    TerminalEvents events = TakeTerminalEvents();
    bool noticeShown = state_ == ScreenState::kNotice;
    if (events.stop) {
      Stop();
    } else if (events.resumed) {
      // Stopped from outside: the terminal may have been someone else's meanwhile.
      keys_.TakeTerminalAgain();
      TakeScreenAgain();
    } else if (events.resized) {
      TakeScreenAgain();
    }
    // What was typed while the notice stood there answers nothing either.
    if (noticeShown && state_ == ScreenState::kShown) keys_.TakeTerminalAgain();
    Flush(false);
    if (TerminalEventsPending()) continue;
    // A person at a terminal too small for the screen cannot answer what they do not see.
    if (!atKeyWait || state_ != ScreenState::kNotice || keys_.FromScript()) return;
    if (!keys_.WaitForTerminalEvent()) return;
  }
}

void TerminalConsole::Stop() {
  keys_.Restore();
  if (terminalLineWriter_) terminalLineWriter_->BreakOpenLine();
  GiveTerminalBack();
  Flush(false);
  StopProcess();
  TakeTerminalEvents();  // the return itself, and any change of size meanwhile, are seen to here
  keys_.TakeTerminalAgain();
  TakeScreenAgain();
  if (terminalLineWriter_) terminalLineWriter_->RepeatOpenLine();
}

void TerminalConsole::TakeScreenAgain() {
  if (!renderer_) {
    state_ = ScreenState::kShown;
    return;
  }
  TerminalSize size = SizeOf(screenFd_);
  renderer_->SetRows(size.rows);
  fitsFullScreen_ = size.Fits();
  if (size.Fits()) {
    if (cursorHidden_) renderer_->output() += kHideCursor;
    renderer_->Redraw();
    state_ = ScreenState::kShown;
  } else {
    std::string notice(kNeedsLargerTerminal);
    renderer_->ShowNotice(model_.charset() == Charset::kUtf8 ? SjisToUtf8(Sjis(notice).Bytes())
                                                             : Sjis(notice).Bytes());
    state_ = ScreenState::kNotice;
  }
}

void TerminalConsole::Flush(bool mayThrow) {
  if (renderer_) {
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

void TerminalConsole::Write(int fd, std::string& output, bool& broken, bool mayThrow) {
  size_t written = 0;
  while (!broken && written < output.size()) {
    ssize_t count = write(fd, output.data() + written, output.size() - written);
    if (count > 0) {
      written += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      if (mayThrow && BreakRequested()) {
        output.erase(0, written);
        ThrowIfBreakRequested();
      }
    } else if (count < 0 && errno == EAGAIN) {
      pollfd request{fd, POLLOUT, 0};
      poll(&request, 1, -1);
    } else {
      broken = true;  // a closed pipe or a terminal gone: the rest cannot be shown
    }
  }
  output.clear();
}

}  // namespace fmwiden
