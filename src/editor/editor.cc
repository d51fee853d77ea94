#include "editor/editor.h"

#include <memory>

#include "editor/editor_input.h"
#include "editor/editor_screen.h"
#include "screen/interruption.h"

namespace fmwiden {
namespace {

// A console of plain lines shows no cells. The editor leaves them alone there, so that the
// banner it already wrote stays in them and is not written a second time.
void ClearShownScreen(Console& console) {
  if (console.KeepsScreen()) console.ClearScreen();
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

void RedrawChannels(const ConversionSettings& settings, TextScreen& screen,
                    const Catalogue& catalogue) {
  for (int c = 1; c <= kTargetCount; ++c) {
    DrawField(screen, settings, kChannelField, c, FieldLook::kNormal, catalogue);
  }
}

EditorOutcome EditUntilDone(ConversionSettings& settings, TextScreen& screen, Services& services) {
  EditorState state;
  while (true) {
    // The end of the input leaves the editor as ESC does.
    Key key = services.keyboard.ReadKey().value_or(Key{.scan = scan::kEsc});
    DrawField(screen, settings, state.field, state.column, FieldLook::kNormal, services.catalogue);
    EditorOutcome outcome = ApplyEditorKey(state, settings, key);
    if (outcome == EditorOutcome::kCancelled) return outcome;
    // A channel change may have taken the targets after it out of use.
    if (state.field == kChannelField) RedrawChannels(settings, screen, services.catalogue);
    DrawField(screen, settings, state.field, state.column, FieldLook::kSelected,
              services.catalogue);
    if (outcome == EditorOutcome::kConfirmed) return outcome;
  }
}

}  // namespace

EditResult EditSettings(ConversionSettings& settings, Services& services) {
  Console& console = services.console;
  ClearStrayExtendedFm(settings);
  settings.fileSpec = FullFileSpec(settings, services);
  // The screen needs 80 x 24 cells at least; drawn on fewer it would be garbled. Keys typed at a
  // terminal that shows no screen at all would be typed blind.
  if (!console.FitsFullScreen()) return EditResult::kScreenTooSmall;
  if (!console.KeepsScreen() && !services.keyboard.FromScript()) return EditResult::kNoScreen;

  // A screen that nobody sees, for a script's keys; on the heap, as it would take most of a small
  // stack.
  const auto unseen = console.KeepsScreen() ? nullptr : std::make_unique<TextScreen>();
  TextScreen& screen = unseen ? *unseen : console.Screen();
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
  if (outcome == EditorOutcome::kCancelled) return EditResult::kCancelled;
  MarkKilledSsgParts(settings);
  return EditResult::kEdited;
}

}  // namespace fmwiden
