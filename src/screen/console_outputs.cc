/*
 * Wires the console model to a renderer or line writers and keeps them in step. What model_.Write
 * places reaches them through the single observer chosen in the constructor. Clear and MoveTo
 * report nothing to that observer, so the methods here tell the renderer and line writers
 * themselves.
 */
#include "screen/console_outputs.h"

namespace fmwiden {

// The model told to both places at once.
class ConsoleOutputs::BothWriters final : public ConsoleObserver {
 public:
  BothWriters(ConsoleObserver& screen, ConsoleObserver& transcript)
      : screen_(screen), transcript_(transcript) {}
  void CharacterPlaced(const PlacedCharacter& placed) override {
    screen_.CharacterPlaced(placed);
    transcript_.CharacterPlaced(placed);
  }
  void LineFeed() override {
    screen_.LineFeed();
    transcript_.LineFeed();
  }
  void Scrolled() override {
    screen_.Scrolled();
    transcript_.Scrolled();
  }

 private:
  ConsoleObserver& screen_;
  ConsoleObserver& transcript_;
};

ConsoleOutputs::ConsoleOutputs(Charset charset, Screen screen, int rows, bool noColour,
                               bool transcript)
    : model_(charset) {
  ConsoleObserver* screenObserver = nullptr;
  if (screen == Screen::kFull) {
    renderer_ = std::make_unique<ScreenRenderer>(model_.cells(), charset, noColour, rows);
    screenObserver = renderer_.get();
  } else if (screen == Screen::kLines) {
    screenLineWriter_ = std::make_unique<LineWriter>(screenLines_);
    screenObserver = screenLineWriter_.get();
  }
  if (transcript) transcriptWriter_ = std::make_unique<LineWriter>(transcript_);
  // The model holds one observer, so two receivers need the forwarding object. With neither, it
  // gets nullptr and reports to nobody.
  if (screenObserver && transcriptWriter_) {
    bothWriters_ = std::make_unique<BothWriters>(*screenObserver, *transcriptWriter_);
    model_.SetObserver(bothWriters_.get());
  } else {
    model_.SetObserver(screenObserver ? screenObserver : transcriptWriter_.get());
  }
}

// Defined here because destroying bothWriters_ needs the complete BothWriters, which the header
// just declares.
ConsoleOutputs::~ConsoleOutputs() = default;

void ConsoleOutputs::Clear() {
  model_.Clear();
  if (renderer_) renderer_->Clear();
  EndOpenLines();
}

void ConsoleOutputs::MoveTo(int column, int row) {
  model_.MoveTo(column, row);
  if (renderer_) renderer_->Claim();
  // Text after a move does not continue the line before it, so the open lines end even if the
  // cursor stays where it was.
  EndOpenLines();
}

void ConsoleOutputs::Write(const Text& text) {
  // Claim must precede the model's write, during which the renderer is already told of characters;
  // Present follows once the whole text is in the cells.
  if (renderer_) renderer_->Claim();
  model_.Write(text);
  if (renderer_) renderer_->Present();
}

void ConsoleOutputs::EndOpenLines() {
  if (screenLineWriter_) screenLineWriter_->EndOpenLine();
  if (transcriptWriter_) transcriptWriter_->EndOpenLine();
}

void ConsoleOutputs::PlaceCursor() {
  if (renderer_) renderer_->PlaceCursor(model_.column(), model_.row());
}

}  // namespace fmwiden
