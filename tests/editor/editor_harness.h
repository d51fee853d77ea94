// The editor in-process: a scripted console and keyboard, a file system that knows only its
// current directory, and the screen as it stood each time the editor waited for a key. A file
// left unconverted gets the driver's message after the editor, as in the program.
#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "driver/exit_status.h"
#include "driver/run_ends.h"
#include "editor/editor.h"
#include "platform/services.h"
#include "screen/cell_glyph.h"
#include "support/scripted_console.h"

namespace fmwiden::testing {

// The editor asks the file system for nothing but the current directory.
class CurrentDirectoryOnly final : public FileSystem {
 public:
  explicit CurrentDirectoryOnly(std::string cwd) : cwd_(std::move(cwd)) {}
  std::string CurrentDirectory() override { return cwd_; }
  std::vector<std::string> FindFiles(std::string_view, SearchMask) override { return {}; }
  bool IsDirectory(std::string_view) override { return false; }
  std::string ResolvePath(std::string_view path) override { return std::string(path); }
  std::unique_ptr<InputFile> OpenForReading(std::string_view path) override {
    throw FileError(std::string(path), "not here");
  }
  std::unique_ptr<OutputFile> CreateAtomically(std::string_view path, const InputFile*,
                                               std::span<const FileIdentity>) override {
    throw FileError(std::string(path), "not here");
  }
  void KeepBackup(std::string_view path, std::string_view, std::span<const FileIdentity>) override {
    throw FileError(std::string(path), "not here");
  }

 private:
  std::string cwd_;
};

// Keeps a copy of the screen each time a key is read: what the user saw while the editor waited.
class WatchingKeyboard final : public Keyboard {
 public:
  explicit WatchingKeyboard(Console& console) : console_(console) {}
  std::optional<Key> ReadKey() override {
    seen.push_back(console_.Screen());
    return keys.ReadKey();
  }
  bool FromScript() const override { return keys.FromScript(); }
  ScriptedKeyboard keys;
  std::vector<TextScreen> seen;

 private:
  Console& console_;
};

struct EditorRun {
  ScriptedConsole console;
  WatchingKeyboard keyboard{console};
  CurrentDirectoryOnly files{"/home/user/music"};
  std::ostringstream diagnostics;
  Catalogue catalogue;  // the original texts unless a test puts a translation here
  Services services{console, keyboard, files, diagnostics, Charset::kUtf8, catalogue};
  ConversionSettings settings = [] {
    ConversionSettings s;
    s.editorMode = true;
    s.fileSpec = "SONG.KIV";
    return s;
  }();
  std::optional<EditResult> result;  // how the editor ended
  std::optional<int> exitCode;       // when the run ends there, as the driver ends it

  // Runs the editor on these bytes as a terminal sends them; the input ends after them. When the
  // file is left unconverted, the driver's message follows, as in the program.
  void Edit(std::string_view typed = "") {
    if (!typed.empty()) keyboard.keys.AddBytes(typed);
    result = EditSettings(settings, services);
    if (*result != EditResult::kEdited)
      exitCode = EndForEditor(*result, settings, console, catalogue);
  }
  // The screen while the editor waited for its last key.
  const TextScreen& LastSeen() const { return keyboard.seen.back(); }
};

// What `width` cells from (x, y) show, in UTF-8.
inline std::string ShownAt(const TextScreen& screen, int x, int y, int width) {
  std::string text;
  for (int end = x + width; x < end;) {
    CellGlyph glyph = GlyphAt(screen, x, y, Charset::kUtf8);
    text += glyph.bytes;
    x += glyph.cells;
  }
  return text;
}

inline ::testing::AssertionResult HasAttribute(const TextScreen& screen, int x, int y, int width,
                                               uint8_t attribute) {
  for (int i = 0; i < width; ++i) {
    int cell = y * kScreenColumns + x + i;
    uint8_t found = screen.cells[static_cast<size_t>(cell)].attribute;
    if (found != attribute) {
      return ::testing::AssertionFailure()
             << "cell " << cell % kScreenColumns << "," << cell / kScreenColumns << " has "
             << std::hex << int{found} << ", not " << int{attribute};
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace fmwiden::testing
