#include "platform/windows/console.h"

#include "platform/environment.h"
#include "platform/shared/both_writers.h"
#include "platform/shared/breaks.h"
#include "platform/windows/breaks.h"
#include "screen/line_writer.h"
#include "screen/screen_renderer.h"

namespace fmwiden {
namespace {

bool NoColour(const std::vector<std::string>& environment) {
  auto noColour = ExactEnvValue(environment, "NO_COLOR");
  return noColour && !noColour->empty();
}

bool IsConsole(HANDLE handle, DWORD* mode = nullptr) {
  DWORD ignored = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, mode != nullptr ? mode : &ignored) != 0;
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

ScreenPlace ScreenPlaceFor(bool inputIsConsole, bool outputIsConsole) {
  if (outputIsConsole) return ScreenPlace::kOutput;
  return inputIsConsole ? ScreenPlace::kConsoleWindow : ScreenPlace::kNone;
}

HANDLE OpenScreenConsole(HANDLE input, HANDLE output) {
  if (ScreenPlaceFor(IsConsole(input), IsConsole(output)) != ScreenPlace::kConsoleWindow) {
    return INVALID_HANDLE_VALUE;
  }
  HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen != INVALID_HANDLE_VALUE && !IsConsole(screen)) {
    CloseHandle(screen);
    return INVALID_HANDLE_VALUE;
  }
  return screen;
}

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output, HANDLE screen,
                               const std::vector<std::string>& environment)
    : model_(Charset::kUtf8), keys_(input) {
  DWORD mode = 0;
  const bool outputIsConsole = IsConsole(output, &mode);
  if (outputIsConsole) {
    screen_ = output;
  } else {
    if (IsConsole(screen, &mode)) screen_ = screen;
    transcriptSink_.emplace(output);
    transcriptText_.emplace(*transcriptSink_, false);
    transcriptWriter_ = std::make_unique<LineWriter>(transcript_);
  }

  ConsoleObserver* screenObserver = nullptr;
  if (screen_ != INVALID_HANDLE_VALUE) {
    savedScreenMode_ = mode;
    screenSink_.emplace(screen_);
    screenText_.emplace(*screenSink_, true);
    const bool sequences = SetConsoleMode(screen_, mode | ENABLE_PROCESSED_OUTPUT |
                                                       ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    if (keys_.console()) KeepConsoleModes(keys_.handle(), keys_.savedMode(), screen_, mode);
    const WindowSize size = SizeOf(screen_);
    fitsFullScreen_ = size.columns >= kScreenColumns && size.rows >= kLeastRows;
    if (sequences && size.columns >= kScreenColumns) {
      renderer_ = std::make_unique<ScreenRenderer>(model_.cells(), Charset::kUtf8,
                                                   NoColour(environment), size.rows);
      screenObserver = renderer_.get();
    } else {
      screenLineWriter_ = std::make_unique<LineWriter>(screenLines_);
      screenObserver = screenLineWriter_.get();
    }
  }
  if (screenObserver && transcriptWriter_) {
    bothWriters_ = std::make_unique<BothWriters>(*screenObserver, *transcriptWriter_);
    model_.SetObserver(bothWriters_.get());
  } else {
    model_.SetObserver(screenObserver ? screenObserver : transcriptWriter_.get());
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
  if (screenLineWriter_) screenLineWriter_->EndOpenLine();
  Flush();
  if (screenText_) screenText_->Finish();
  if (transcriptText_) transcriptText_->Finish();
  if (screen_ != INVALID_HANDLE_VALUE) SetConsoleMode(screen_, savedScreenMode_);
  ForgetConsoleModes();
}

void WindowsConsole::ClearScreen() {
  model_.Clear();
  if (renderer_) renderer_->Clear();
  EndOpenLines();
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
  EndOpenLines();
}

void WindowsConsole::EndOpenLines() {
  if (screenLineWriter_) screenLineWriter_->EndOpenLine();
  if (transcriptWriter_) transcriptWriter_->EndOpenLine();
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

// A console or output that fails (a closed pipe, a console gone) takes nothing more; the other
// goes on.
void WindowsConsole::Flush() {
  if (screenText_) {
    std::string& output = renderer_ ? renderer_->output() : screenLines_;
    if (renderer_) renderer_->PlaceCursor(model_.column(), model_.row());
    screenText_->Write(output);
    output.clear();
  }
  if (transcriptText_) {
    transcriptText_->Write(transcript_);
    transcript_.clear();
  }
}

}  // namespace fmwiden
