/*
 * Turns a run that stops before its songs are converted into what the user sees and the exit code
 * handed back to the caller. The End functions draw on the console they are given, with words
 * looked up in the catalogue by their Japanese original. EditorEndReason only builds a string, so
 * it needs neither.
 */
#include "driver/run_ends.h"

#include <string_view>

#include "driver/exit_status.h"
#include "messages/messages.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

// A message in the message area: blinking, with the empty lines after it.
Text Blinking(const Catalogue& catalogue, std::string_view original) {
  // ESC[5m starts the blinking and ESC[m resets the attributes, so text printed later does not
  // inherit it.
  return Sjis("\x1b[5m   ") + catalogue.Say(original) + Sjis("\x1b[m\r\n\r\n\r\n");
}

// Why the editor could not be shown, before the words for a file left unconverted.
Text EditorReason(const Catalogue& catalogue, std::string_view original) {
  // The reset closes the reason itself, because EndForEditor appends the not-converted message
  // directly after it.
  return Sjis("\r\n\r\n\x1b[5;37m   ") + catalogue.Say(original) + Sjis("\x1b[m");
}

}  // namespace

int EndForOption(OptionOutcome outcome, Console& console, const Catalogue& catalogue) {
  switch (outcome) {
    case OptionOutcome::kUsage:
      ShowUsage(console);
      return kExitUsage;
    case OptionOutcome::kVersion:
      return kExitVersion;
    case OptionOutcome::kBadOutputDirectory:
      ShowFreshMessageScreen(console);
      console.PutString(Blinking(catalogue, "出力ディレクトリ指定が変です・・・"));
      return kExitBadOutputDir;
    case OptionOutcome::kApplied:
      // Nothing to show: kApplied leaves the switch and gives kExitOk.
      break;
  }
  return kExitOk;
}

int EndForEditor(EditResult result, const ConversionSettings& settings, Console& console,
                 const Catalogue& catalogue) {
  // A console of plain lines keeps the banner it already shows.
  if (console.KeepsScreen()) console.ClearScreen();
  ShowBanner(console);
  // An explicit position, so the filename line does not depend on where the banner left the
  // cursor.
  console.GotoXY(0, 4);
  console.PutString(FilenameLine(settings.fileSpec));
  // Stays empty for kCancelled, which then shows the not-converted message alone.
  Text why;
  if (result == EditResult::kScreenTooSmall) {
    why = EditorReason(catalogue, "画面が小さすぎます（８０×２４文字以上が必要です）");
  } else if (result == EditResult::kNoScreen) {
    why = EditorReason(catalogue, "エディタの画面を表示できる端末がありません");
  }
  console.PutString(why + NotConvertedMessage(catalogue));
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
      // No reason to give: kEdited yields the empty string.
      break;
  }
  return {};
}

int EndForNoMatch(bool showMessages, Console& console, const Catalogue& catalogue) {
  // Only the text depends on showMessages; with messages off the caller still gets kExitNoMatch.
  if (showMessages) {
    ShowFreshMessageScreen(console);
    console.PutString(Blinking(catalogue, "ファイルがみつかりません・・・"));
  }
  return kExitNoMatch;
}

}  // namespace fmwiden
