// What a console shows, wherever it runs: the console model and the two places it is told to. On
// the screen (the output, or the terminal or console window the keys come from): the renderer in
// screen mode, or the line writer in line mode. For an output that is neither: the plain lines,
// the transcript. Each console (a system's, the page's) picks which there are, writes the bytes
// they gather, and answers its own events (a stop, a change of size, the console's modes).
#pragma once

#include <memory>
#include <string>

#include "screen/console_screen.h"
#include "screen/line_writer.h"
#include "screen/screen_renderer.h"
#include "text/charset.h"

namespace fmwiden {

class ConsoleOutputs {
 public:
  // How the screen is shown: not at all (no screen), as lines, or in screen mode.
  enum class Screen { kNone, kLines, kFull };

  // rows and noColour: of screen mode. transcript: the output takes plain lines besides.
  ConsoleOutputs(Charset charset, Screen screen, int rows, bool noColour, bool transcript);
  ConsoleOutputs(const ConsoleOutputs&) = delete;
  ConsoleOutputs& operator=(const ConsoleOutputs&) = delete;
  ~ConsoleOutputs();

  ConsoleScreen& model() { return model_; }
  // Screen mode only; nullptr otherwise.
  ScreenRenderer* renderer() { return renderer_.get(); }
  // Line mode on the screen only; nullptr otherwise.
  LineWriter* screenLines() { return screenLineWriter_.get(); }
  bool KeepsTranscript() const { return transcriptWriter_ != nullptr; }

  // The bytes gathered for the screen (the renderer's output, or its lines) and for the output.
  std::string& ScreenBytes() { return renderer_ ? renderer_->output() : screenLines_; }
  std::string& TranscriptBytes() { return transcript_; }
  const std::string& TranscriptBytes() const { return transcript_; }

  void Clear();
  void MoveTo(int column, int row);
  void Write(const Text& text);
  // Ends the open line of each line writer: what comes next stands at a place of its own.
  void EndOpenLines();
  // In screen mode, the terminal's cursor where the model's is.
  void PlaceCursor();

 private:
  class BothWriters;

  ConsoleScreen model_;
  std::unique_ptr<ScreenRenderer> renderer_;
  std::string screenLines_;
  std::string transcript_;
  std::unique_ptr<LineWriter> screenLineWriter_;
  std::unique_ptr<LineWriter> transcriptWriter_;
  std::unique_ptr<BothWriters> bothWriters_;
};

}  // namespace fmwiden
