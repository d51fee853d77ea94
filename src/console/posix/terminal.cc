/*
 * Text goes through the console model, whose observer, a ScreenRenderer or a LineWriter as the
 * constructor chose, turns it into bytes in a buffer. Flush sends that buffer to the output;
 * PutString, ReadKey and Restore call it, while the other operations leave their bytes waiting. A
 * break request surfaces as an exception at the start of PutString, Present and ReadKey, or inside
 * a write that a signal interrupted.
 */
#include "console/posix/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console/line_writer.h"
#include "console/posix/break_signal.h"
#include "console/screen_renderer.h"

namespace fmwiden {
namespace {

std::optional<std::string_view> EnvironmentValue(const std::vector<std::string>& environment,
                                                 std::string_view name) {
  // The character after the name must be the equals sign, so a search for TERM passes over
  // TERMINFO=x. The first match wins, and the view returned points into the environment's own
  // string.
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// A terminal that reports no size is taken to have the screen's.
TerminalSize SizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

}  // namespace

TerminalSettings TerminalSettingsFor(const std::vector<std::string>& environment, Charset charset,
                                     int outputFd) {
  TerminalSettings settings;
  settings.charset = charset;
  auto term = EnvironmentValue(environment, "TERM");
  settings.plainOutput = isatty(outputFd) != 1 || !term || term->empty() || *term == "dumb";
  auto noColour = EnvironmentValue(environment, "NO_COLOR");
  settings.noColour = noColour && !noColour->empty();
  return settings;
}

TerminalConsole::TerminalConsole(int inputFd, int outputFd, TerminalSettings settings)
    : outputFd_(outputFd), model_(settings.charset), keys_(inputFd) {
  bool terminal = isatty(outputFd) == 1;
  TerminalSize size = terminal ? SizeOf(outputFd) : TerminalSize{};
  // Width alone decides about the renderer, but both measures count here: a 100 x 20 terminal can
  // be drawn on in screen mode and still does not fit the full screen.
  fitsFullScreen_ = !terminal || (size.columns >= kScreenColumns && size.rows >= kScreenRows);
  if (terminal && !settings.plainOutput && size.columns >= kScreenColumns) {
    renderer_ = std::make_unique<ScreenRenderer>(model_.cells(), settings.charset,
                                                 settings.noColour, size.rows);
    model_.SetObserver(renderer_.get());
  } else {
    lineWriter_ = std::make_unique<LineWriter>(lineOutput_);
    model_.SetObserver(lineWriter_.get());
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
  if (renderer_) renderer_->output() += "\x1b[m\x1b[?25h";
  // Must not throw, since the destructor comes through here: an interrupted write is simply tried
  // again.
  Flush(false);
}

void TerminalConsole::ClearScreen() {
  model_.Clear();
  if (renderer_) renderer_->Clear();
  if (lineWriter_) lineWriter_->EndOpenLine();
}

void TerminalConsole::HideCursor() {
  if (renderer_) renderer_->output() += "\x1b[?25l";
}

void TerminalConsole::ShowCursor() {
  if (renderer_) renderer_->output() += "\x1b[?25h";
}

void TerminalConsole::GotoXY(int column, int row) {
  model_.MoveTo(column, row);
  if (renderer_) renderer_->Claim();
  if (lineWriter_) lineWriter_->EndOpenLine();
}

void TerminalConsole::PutString(const Text& text) {
  ThrowIfBreakRequested();
  // Claim clears the terminal to match a blank model, so it comes before Write puts characters
  // into the model.
  if (renderer_) renderer_->Claim();
  model_.Write(text);
  if (renderer_) renderer_->Present();
  Flush(true);
}

void TerminalConsole::Present() {
  ThrowIfBreakRequested();
  if (renderer_) renderer_->Present();
}

std::optional<Key> TerminalConsole::ReadKey() {
  ThrowIfBreakRequested();
  if (renderer_) renderer_->Present();
  Flush(true);
  return keys_.ReadKey();
}

void TerminalConsole::Flush(bool mayThrow) {
  std::string& output = renderer_ ? renderer_->output() : lineOutput_;
  if (renderer_) renderer_->PlaceCursor(model_.column(), model_.row());
  size_t written = 0;
  while (!outputBroken_ && written < output.size()) {
    ssize_t count = write(outputFd_, output.data() + written, output.size() - written);
    if (count > 0) {
      written += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      if (mayThrow && BreakRequested()) {
        // What was already sent is dropped before the throw, so that the Flush in Restore sends
        // the remainder and no byte twice.
        output.erase(0, written);
        ThrowIfBreakRequested();
      }
    } else if (count < 0 && errno == EAGAIN) {
      // A non-blocking output that is full is waited for, without a time limit, rather than
      // retried in a busy loop.
      pollfd request{outputFd_, POLLOUT, 0};
      poll(&request, 1, -1);
    } else {
      outputBroken_ = true;  // a closed pipe or a terminal gone: the rest cannot be shown
    }
  }
  // Emptied after a broken output too, so that the buffer does not grow while nothing can be
  // written.
  output.clear();
}

}  // namespace fmwiden
