#include "editor/editor.h"

#include "editor/editor_input.h"
#include "editor/editor_screen.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "screen/interruption.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

constexpr std::string_view kScreenTooSmall =
    "\r\n\r\n\x1b[5;37m   画面が小さすぎます（８０×２４文字以上が必要です）\x1b[m";
constexpr std::string_view kNoScreen =
    "\r\n\r\n\x1b[5;37m   エディタの画面を表示できる端末がありません\x1b[m";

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

// The screen needs 80 x 24 cells at least; drawn on fewer it would be garbled. Keys typed at a
// terminal that shows no screen at all would be typed blind.
[[noreturn]] void RefuseEditing(std::string_view why, const ConversionSettings& settings,
                                Console& console) {
  ShowFileNameLine(settings, console);
  console.PutString(Sjis(why) + NotConvertedMessage());
  EndProgram(kExitNotConverted);
}

// While the editor's screen is shown, a terminal of 24 rows may leave out its spare row.
class SpareRowWhileEditing {
 public:
  explicit SpareRowWhileEditing(Console& console) : console_(console) {
    console_.SetSpareRow(kEditorSpareRow);
  }
  ~SpareRowWhileEditing() { console_.SetSpareRow(-1); }
  SpareRowWhileEditing(const SpareRowWhileEditing&) = delete;
  SpareRowWhileEditing& operator=(const SpareRowWhileEditing&) = delete;

 private:
  Console& console_;
};

void RedrawChannels(const ConversionSettings& settings, TextScreen& screen) {
  for (int c = 1; c <= kTargetCount; ++c) {
    DrawField(screen, settings, kChannelField, c, FieldLook::kNormal);
  }
}

EditorOutcome EditUntilDone(ConversionSettings& settings, TextScreen& screen, Services& services) {
  EditorState state;
  while (true) {
    // The end of the input leaves the editor as ESC does.
    Key key = services.keyboard.ReadKey().value_or(Key{.scan = scan::kEsc});
    DrawField(screen, settings, state.field, state.column, FieldLook::kNormal);
    EditorOutcome outcome = ApplyEditorKey(state, settings, key);
    if (outcome == EditorOutcome::kCancelled) return outcome;
    // A channel change may have taken the targets after it out of use.
    if (state.field == kChannelField) RedrawChannels(settings, screen);
    DrawField(screen, settings, state.field, state.column, FieldLook::kSelected);
    if (outcome == EditorOutcome::kConfirmed) return outcome;
  }
}

}  // namespace

void EditSettings(ConversionSettings& settings, Services& services) {
  Console& console = services.console;
  ClearStrayExtendedFm(settings);
  settings.fileSpec = FullFileSpec(settings, services);
  if (!console.FitsFullScreen()) RefuseEditing(kScreenTooSmall, settings, console);
  if (!console.KeepsScreen() && !services.keyboard.FromScript()) {
    RefuseEditing(kNoScreen, settings, console);
  }

  TextScreen unseen;
  TextScreen& screen = console.KeepsScreen() ? console.Screen() : unseen;
  ClearShownScreen(console);
  EditorOutcome outcome = EditorOutcome::kEditing;
  {
    SpareRowWhileEditing spareRow(console);
    try {
      OpenEditorScreen(screen, settings, services);
      outcome = EditUntilDone(settings, screen, services);
    } catch (const Interruption&) {
      // Ctrl+C leaves no editor's frame behind for the shell's prompt to land in.
      ClearShownScreen(console);
      throw;
    }
    ClearShownScreen(console);
  }
  if (outcome == EditorOutcome::kCancelled) CancelEditing(settings, console);
  MarkKilledSsgParts(settings);
}

}  // namespace fmwiden
