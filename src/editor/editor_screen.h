// The editor's screen: the frame, the fixed texts, where each setting stands and how each value
// is written, in the normal and the selected look.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "screen/text_screen.h"
#include "settings/conversion_settings.h"

namespace fmwiden {

// Numbered as the user walks them with the up and down keys.
enum EditorField : int {
  kChannelField = 1,
  kDelayField = 2,
  kDetuneField = 3,
  kVolumeField = 4,
  kVoiceMapField = 5,
  kChangeExtensionField = 6,
  kResponseFileField = 7,
};
inline constexpr int kFieldCount = 7;

enum class FieldLook : unsigned char { kNormal, kSelected };

// The ten choices of a target's channel, indexed by `source` + 3 when `extendedFm` is set. Each
// is 12 bytes in Shift-JIS, so a new label covers the old one exactly.
inline constexpr std::array<std::string_view, 10> ChannelLabels = {
    " 変換しない ", "  Ｆ Ｍ １  ", "  Ｆ Ｍ ２  ", "  Ｆ Ｍ ３  ", "  ＳＳＧ１  ",
    "  ＳＳＧ２  ", "  ＳＳＧ３  ", " SSG1(kill) ", " SSG2(kill) ", " SSG3(kill) ",
};

// No and yes, plain and marked as the current choice; 8 bytes each in Shift-JIS.
inline constexpr std::array<std::string_view, 4> YesNoLabels = {
    " しない ",
    " す  る ",
    "[しない]",
    "[す  る]",
};

// Writes the value of one field. `column` is the target (1 to 3: FM4 to FM6) for the channel,
// delay, detune and volume fields, the voice map entry + 1 (1 to 22) for the voice map, and is
// not used by the two yes/no fields.
void DrawField(TextScreen& screen, const ConversionSettings& settings, EditorField field,
               int column, FieldLook look);

// The empty row between the file name and the channels that a terminal of 24 rows leaves out.
inline constexpr int kEditorSpareRow = 3;

// A path (Shift-JIS cell bytes, one cell each) made to fit `width` cells: when it is longer, the
// middle of its directory part gives way to "…", so that the file name stays whole; a name that
// is too long on its own keeps its end, the extension.
std::string FitPathToCells(std::string_view cells, size_t width);

// The full path that the screen and the cancel message show for `fileSpec`.
std::string FullFileSpec(const ConversionSettings& settings, Services& services);

// Draws the whole screen with the channel of FM4 selected. `fileSpec` must already be the full
// path.
void OpenEditorScreen(TextScreen& screen, const ConversionSettings& settings, Services& services);

}  // namespace fmwiden
