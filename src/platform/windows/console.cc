#include "platform/windows/console.h"

#include "platform/environment.h"
#include "platform/shared/breaks.h"
#include "platform/windows/breaks.h"
#include "platform/windows/wide_text.h"
#include "screen/line_writer.h"
#include "screen/screen_renderer.h"

namespace fmwiden {
namespace {

bool NoColour(const std::vector<std::string>& environment) {
  auto noColour = ExactEnvValue(environment, "NO_COLOR");
  return noColour && !noColour->empty();
}

struct WindowSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// A console that reports no size is taken to have the screen's.
WindowSize SizeOf(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return {};
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return {};
  return {columns, rows};
}

}  // namespace

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output,
                               const std::vector<std::string>& environment)
    : output_(output), model_(Charset::kUtf8), keys_(input) {
  DWORD mode = 0;
  outputIsConsole_ = output_ != INVALID_HANDLE_VALUE && GetConsoleMode(output_, &mode) != 0;
  bool sequences = false;
  if (outputIsConsole_) {
    savedOutputMode_ = mode;
    sequences = SetConsoleMode(output_, mode | ENABLE_PROCESSED_OUTPUT |
                                            ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  if (keys_.console() && outputIsConsole_) {
    KeepConsoleModes(keys_.handle(), keys_.savedMode(), output_, savedOutputMode_);
  }
  WindowSize size = outputIsConsole_ ? SizeOf(output_) : WindowSize{};
  fitsFullScreen_ =
      !outputIsConsole_ || (size.columns >= kScreenColumns && size.rows >= kLeastRows);
  if (sequences && size.columns >= kScreenColumns) {
    renderer_ = std::make_unique<ScreenRenderer>(model_.cells(), Charset::kUtf8,
                                                 NoColour(environment), size.rows);
    model_.SetObserver(renderer_.get());
  } else {
    lineWriter_ = std::make_unique<LineWriter>(lineOutput_);
    model_.SetObserver(lineWriter_.get());
  }
}

WindowsConsole::~WindowsConsole() {
  Restore();
}

void WindowsConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  keys_.Restore();
  if (renderer_) {
    renderer_->LeaveScreen();
    renderer_->output() += kShowCursor;
  }
  if (lineWriter_) lineWriter_->EndOpenLine();
  Flush();
  if (outputIsConsole_) SetConsoleMode(output_, savedOutputMode_);
  ForgetConsoleModes();
}

void WindowsConsole::ClearScreen() {
  model_.Clear();
  if (renderer_) renderer_->Clear();
  if (lineWriter_) lineWriter_->EndOpenLine();
}

void WindowsConsole::HideCursor() {
  if (renderer_) renderer_->output() += kHideCursor;
}

void WindowsConsole::ShowCursor() {
  if (renderer_) renderer_->output() += kShowCursor;
}

void WindowsConsole::GotoXY(int column, int row) {
  model_.MoveTo(column, row);
  if (renderer_) renderer_->Claim();
  if (lineWriter_) lineWriter_->EndOpenLine();
}

void WindowsConsole::PutString(const Text& text) {
  ThrowIfBreakRequested();
  if (renderer_) renderer_->Claim();
  model_.Write(text);
  if (renderer_) renderer_->Present();
  Flush();
}

void WindowsConsole::Present() {
  ThrowIfBreakRequested();
  if (renderer_) renderer_->Present();
}

void WindowsConsole::Redraw() {
  if (!renderer_ || restored_) return;
  renderer_->Redraw();
  Flush();
}

void WindowsConsole::SetSpareRow(int row) {
  if (renderer_ && renderer_->SetSpareRow(row)) renderer_->Redraw();
}

std::optional<Key> WindowsConsole::ReadKey() {
  ThrowIfBreakRequested();
  while (true) {
    if (renderer_) renderer_->Present();
    Flush();
    std::optional<Key> key = keys_.ReadKey();
    if (!key || key->scan != scan::kRedraw) return key;
    Redraw();
  }
}

void WindowsConsole::Flush() {
  std::string& output = renderer_ ? renderer_->output() : lineOutput_;
  if (renderer_) renderer_->PlaceCursor(model_.column(), model_.row());
  if (!output.empty() && !outputBroken_) Write(output);
  output.clear();
}

// The console takes UTF-16, whatever its code page; a redirected output gets the UTF-8 bytes.
void WindowsConsole::Write(const std::string& output) {
  if (outputIsConsole_) {
    std::wstring wide = WideFromUtf8(output);
    size_t written = 0;
    while (written < wide.size()) {
      DWORD count = 0;
      if (!WriteConsoleW(output_, wide.data() + written, static_cast<DWORD>(wide.size() - written),
                         &count, nullptr) ||
          count == 0) {
        outputBroken_ = true;
        return;
      }
      written += count;
    }
    return;
  }
  size_t written = 0;
  while (written < output.size()) {
    DWORD count = 0;
    if (!WriteFile(output_, output.data() + written, static_cast<DWORD>(output.size() - written),
                   &count, nullptr) ||
        count == 0) {
      outputBroken_ = true;  // a closed pipe: the rest cannot be shown
      return;
    }
    written += count;
  }
}

}  // namespace fmwiden
