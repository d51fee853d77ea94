// What one key does in the editor: the selection moves, a value changes within its bounds, a
// channel choice steps along its cycle, or the editing ends. Pure rules on the editor state and
// the settings; editor.cc draws and reads the keys.
#pragma once

#include "editor/editor_screen.h"
#include "screen/keyboard.h"
#include "settings/conversion_settings.h"

namespace fmwiden {

struct EditorState {
  EditorField field = kChannelField;
  // The target (1 to 3) in the channel, delay, detune and volume fields; the voice map entry + 1
  // (1 to 22) in the voice map.
  int column = 1;
  bool operator==(const EditorState&) const = default;
};

enum class EditorOutcome : unsigned char {
  kEditing,    // go on with the next key
  kConfirmed,  // Return, or ESC where ESC does not cancel
  kCancelled,  // ESC where it cancels: the file is abandoned
};

// Applies one key, the channel order rule included: a target left without a source takes the
// targets after it out of use too.
EditorOutcome ApplyEditorKey(EditorState& state, ConversionSettings& settings, const Key& key);

// Options may leave `extendedFm` set on a target that copies no SSG part; the editor clears it,
// so that what it shows is what will be converted.
void ClearStrayExtendedFm(ConversionSettings& settings);

// Sets `ssgKilled` afresh: an SSG part is silenced when some target copies it in its kill form.
void MarkKilledSsgParts(ConversionSettings& settings);

}  // namespace fmwiden
