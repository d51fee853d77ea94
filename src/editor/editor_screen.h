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

// The ten choices of a target's channel, indexed by `source` + 3 when `extendedFm` is set, each
// 12 cells wide, so that a new label covers the old one exactly: the first, a word, translated
// and centred between blanks, then the channels' names, which stay as they are.
inline constexpr std::string_view kNoChannelLabel = "変換しない";
inline constexpr std::array<std::string_view, 9> ChannelNames = {
    "  Ｆ Ｍ １  ", "  Ｆ Ｍ ２  ", "  Ｆ Ｍ ３  ", "  ＳＳＧ１  ", "  ＳＳＧ２  ",
    "  ＳＳＧ３  ", " SSG1(kill) ", " SSG2(kill) ", " SSG3(kill) ",
};

// No and yes: 6 cells each, translated and centred, between blanks or, as the current choice,
// between [ and ].
inline constexpr std::string_view kNoLabel = "しない";
inline constexpr std::string_view kYesLabel = "す  る";

// Writes the value of one field. `column` is the target (1 to 3: FM4 to FM6) for the channel,
// delay, detune and volume fields, the voice map entry + 1 (1 to 22) for the voice map, and is
// not used by the two yes/no fields. Words come from `catalogue`.
void DrawField(TextScreen& screen, const ConversionSettings& settings, EditorField field,
               int column, FieldLook look, const Catalogue& catalogue);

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
