#include "driver/run_ends.h"

#include <string_view>

#include "driver/exit_status.h"
#include "messages/messages.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

constexpr std::string_view kBadOutputDirectory =
    "\x1b[5m   出力ディレクトリ指定が変です・・・\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kNoMatch = "\x1b[5m   ファイルがみつかりません・・・\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kScreenTooSmall =
    "\r\n\r\n\x1b[5;37m   画面が小さすぎます（８０×２４文字以上が必要です）\x1b[m";
constexpr std::string_view kNoScreen =
    "\r\n\r\n\x1b[5;37m   エディタの画面を表示できる端末がありません\x1b[m";

}  // namespace

int EndForOption(OptionOutcome outcome, Console& console) {
  switch (outcome) {
    case OptionOutcome::kUsage:
      ShowUsage(console);
      return kExitUsage;
    case OptionOutcome::kVersion:
      return kExitVersion;
    case OptionOutcome::kBadOutputDirectory:
      ShowFreshMessageScreen(console);
      console.PutString(Sjis(kBadOutputDirectory));
      return kExitBadOutputDir;
    case OptionOutcome::kApplied:
      break;
  }
  return kExitOk;
}

int EndForEditor(EditResult result, const ConversionSettings& settings, Console& console) {
  // A console of plain lines keeps the banner it already shows.
  if (console.KeepsScreen()) console.ClearScreen();
  ShowBanner(console);
  console.GotoXY(0, 4);
  console.PutString(FilenameLine(settings.fileSpec));
  std::string_view why = result == EditResult::kScreenTooSmall ? kScreenTooSmall
                         : result == EditResult::kNoScreen     ? kNoScreen
                                                               : "";
  console.PutString(Sjis(why) + NotConvertedMessage());
  return kExitNotConverted;
}

std::string EditorEndReason(EditResult result) {
  switch (result) {
    case EditResult::kCancelled:
      return "the editor was left with ESC";
    case EditResult::kScreenTooSmall:
      return "the terminal is too small for the editor (80 x 24 at least)";
    case EditResult::kNoScreen:
      return "no terminal to show the editor on";
    case EditResult::kEdited:
      break;
  }
  return {};
}

int EndForNoMatch(bool showMessages, Console& console) {
  if (showMessages) {
    ShowFreshMessageScreen(console);
    console.PutString(Sjis(kNoMatch));
  }
  return kExitNoMatch;
}

}  // namespace fmwiden
