#include "platform/web/page_console.h"

namespace fmwiden {

PageConsole::PageConsole() : model_(Charset::kUtf8), writer_(lines_) {
  model_.SetObserver(&writer_);
}

void PageConsole::ClearScreen() {
  model_.Clear();
  writer_.EndOpenLine();
}

void PageConsole::GotoXY(int column, int row) {
  model_.MoveTo(column, row);
  writer_.EndOpenLine();
}

std::optional<Key> AnsweringKeyboard::ReadKey() {
  if (next_ < answers_.size()) return Key{answers_[next_++] ? scan::kY : scan::kN};
  if (!askedBeyond_) askedBeyond_ = console_.Lines();
  return Key{scan::kN};
}

}  // namespace fmwiden
