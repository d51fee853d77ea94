// The console and keyboard of the page in the browser. The page has no terminal: what a run says
// is kept as the plain lines a pipe would get, for the page to show, and the questions are
// answered with what the user decided beforehand in the page, never by waiting for a key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/console_outputs.h"
#include "screen/keyboard.h"

namespace fmwiden {

// Line mode as for a pipe (screen/line_writer.h), into a text held in memory, in UTF-8.
class PageConsole final : public Console {
 public:
  PageConsole() = default;
  PageConsole(const PageConsole&) = delete;
  PageConsole& operator=(const PageConsole&) = delete;

  void ClearScreen() override { outputs_.Clear(); }
  void HideCursor() override {}
  void ShowCursor() override {}
  void GotoXY(int column, int row) override { outputs_.MoveTo(column, row); }
  void PutString(const Text& text) override { outputs_.Write(text); }
  TextScreen& Screen() override { return outputs_.model().cells(); }
  void Present() override {}
  void Redraw() override {}
  void SetSpareRow(int) override {}
  void Restore() override { outputs_.EndOpenLines(); }
  bool KeepsScreen() const override { return false; }
  bool FitsFullScreen() const override { return true; }

  // Every line written so far, each ended with LF.
  const std::string& Lines() const { return outputs_.TranscriptBytes(); }

 private:
  // The page shows only the lines, as an output that is no terminal takes them.
  ConsoleOutputs outputs_{Charset::kUtf8, ConsoleOutputs::Screen::kNone, 0, false, true};
};

// Answers the questions of a run in order with the answers given (true: Y), and every question
// after them with N, noting that it was asked and what the console showed then: the page puts
// that question to the user and runs the song again with the answer added.
class AnsweringKeyboard final : public Keyboard {
 public:
  AnsweringKeyboard(std::vector<bool> answers, const PageConsole& console)
      : answers_(std::move(answers)), console_(console) {}

  std::optional<Key> ReadKey() override;
  // True when a question came after the last answer given.
  bool AskedBeyondAnswers() const { return askedBeyond_.has_value(); }
  // What the console showed when that question was asked; empty when none was.
  std::string QuestionLines() const { return askedBeyond_.value_or(""); }

 private:
  std::vector<bool> answers_;
  const PageConsole& console_;
  size_t next_ = 0;
  std::optional<std::string> askedBeyond_;  // the console's lines at the question
};

}  // namespace fmwiden
