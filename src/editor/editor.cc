#include "editor/editor.h"

#include "editor/editor_input.h"
#include "editor/editor_screen.h"
#include "messages/exit_status.h"
#include "messages/messages.h"

namespace fmwiden {
namespace {

constexpr std::string_view kScreenTooSmall =
    "\r\n\r\n\x1b[5;37m   画面が小さすぎます（８０×２５文字以上が必要です）\x1b[m";

// A console of plain lines shows no cells. The editor leaves them alone there, so that the
// banner it already wrote stays in them and is not written a second time.
void ClearShownScreen(Console& console) {
  if (console.KeepsScreen()) console.ClearScreen();
}

void ShowFileNameLine(const ConversionSettings& settings, Console& console) {
  ClearShownScreen(console);
  ShowBanner(console);
  console.GotoXY(0, 4);
  console.PutString(FilenameLine(settings.fileSpec));
}

[[noreturn]] void CancelEditing(const ConversionSettings& settings, Console& console) {
  ShowFileNameLine(settings, console);
  console.PutString(NotConvertedMessage());
  EndProgram(kExitNotConverted);
}

// The screen needs all of its 80 x 25 cells; drawn on fewer it would be garbled.
[[noreturn]] void RefuseSmallScreen(const ConversionSettings& settings, Console& console) {
  ShowFileNameLine(settings, console);
  console.PutString(Sjis(kScreenTooSmall) + NotConvertedMessage());
  EndProgram(kExitNotConverted);
}

void RedrawChannels(const ConversionSettings& settings, TextScreen& screen) {
  for (int c = 1; c <= kTargetCount; ++c) {
    DrawField(screen, settings, kChannelField, c, FieldLook::kNormal);
  }
}

}  // namespace

void EditSettings(ConversionSettings& settings, Services& services) {
  Console& console = services.console;
  ClearStrayExtendedFm(settings);
  settings.fileSpec = FullFileSpec(settings, services);
  if (!console.FitsFullScreen()) RefuseSmallScreen(settings, console);

  TextScreen unseen;
  TextScreen& screen = console.KeepsScreen() ? console.Screen() : unseen;
  ClearShownScreen(console);
  OpenEditorScreen(screen, settings, services);

  EditorState state;
  while (true) {
    // The end of the input leaves the editor as ESC does.
    Key key = services.keyboard.ReadKey().value_or(Key{.scan = scan::kEsc});
    DrawField(screen, settings, state.field, state.column, FieldLook::kNormal);
    EditorOutcome outcome = ApplyEditorKey(state, settings, key);
    if (outcome == EditorOutcome::kCancelled) CancelEditing(settings, console);
    // A channel change may have taken the targets after it out of use.
    if (state.field == kChannelField) RedrawChannels(settings, screen);
    DrawField(screen, settings, state.field, state.column, FieldLook::kSelected);
    if (outcome == EditorOutcome::kConfirmed) {
      MarkKilledSsgParts(settings);
      ClearShownScreen(console);
      return;
    }
  }
}

}  // namespace fmwiden
