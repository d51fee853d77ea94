/*
 * Turns the conversion settings into the editor's text and puts it at fixed cells of a TextScreen.
 * OpenEditorScreen paints the frame, labels, paths and help once, then sends each setting through
 * DrawField, which also serves to redraw one field. DrawField splits the work: the two yes/no
 * fields go to DrawYesNo, the rest get text and position from ValueOf. Nothing is kept between
 * calls, so a repaint covers the old value only because a field's text keeps its width. Positions
 * count in cells, and Shift-JIS text has one byte per cell, so a string's size() is also its
 * width.
 */
#include "editor/editor_screen.h"

#include <cstdint>
#include <vector>

#include "messages/messages.h"
#include "text/charset.h"
#include "text/number_text.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

constexpr int kValueRowOfChannel = 5;
constexpr int kValueRowOfDelay = 7;
constexpr int kValueRowOfDetune = 9;
constexpr int kValueRowOfVolume = 11;
// The 22 voice map entries stand four to a row, so they fill rows 13 to 18 and leave row 19 empty
// above the next field.
constexpr int kFirstVoiceMapRow = 13;
constexpr int kChangeExtensionRow = 20;
constexpr int kResponseFileRow = 22;
constexpr int kYesColumn = 32;
constexpr int kNoColumn = 52;
constexpr int kPathColumn = 27;
constexpr int kFrameColumn = kScreenColumns - 1;
// Written as raw bytes because FitPathToCells joins it to text that is already in cell bytes; its
// size() is subtracted there as a width.
constexpr std::string_view kEllipsis = "\x81\x63";  // "…" in Shift-JIS: two cells

struct FixedText {
  int column;
  int row;
  std::string_view text;
};

// The labels of the rows, in the order they are drawn.
constexpr std::array<FixedText, 9> kRowLabels = {{
    {7, 2, "フ ァ イ ル 名"},
    {7, 5, "変換チャンネル"},
    {7, 7, "ディレイタイム"},
    {7, 9, "デチューン変化"},
    {7, 11, "ボリューム変化"},
    {6, 13, "SSG→FM 音色変化"},
    {7, 20, "拡 張 子 変 換"},
    {7, 22, "ﾚｽﾎﾟﾝｽﾌｧｲﾙ作成"},
    {5, 23, "（ﾚｽﾎﾟﾝｽﾌｧｲﾙ名"},
}};

// Centred over the bottom edge of the frame: its words in the cells of the original.
constexpr int kHelpRow = 24;
// The untranslated help with ESC is 64 cells, so column 8 leaves 8 cells on either side of an
// 80-column row. Without the 17 cells of the ESC part, 47 remain, and column 16 centres them. A
// change to the wording needs new columns.
constexpr int kHelpColumnWithEscape = 8;
constexpr int kHelpColumnWithoutEscape = 16;

Text HelpLine(bool withEscape, const Catalogue& catalogue) {
  Text help = Sjis(" [Ctrl]+[←][→] : ") + catalogue.Fitted("数値の変更") + Sjis("  ,  [Ret] : ") +
              catalogue.Fitted("確定");
  if (withEscape) help += Sjis("  ,  [ESC] : ") + catalogue.Fitted("中止");
  return help + Sjis(" ");
}

void Put(TextScreen& screen, const Text& text, int x, int y, uint8_t attribute,
         Charset nameEncoding) {
  PutTextAt(screen, SjisForCells(text, nameEncoding), x, y, attribute);
}

// A label in the cells of the original.
void Put(TextScreen& screen, const FixedText& fixed, uint8_t attribute,
         const Catalogue& catalogue) {
  PutTextAt(screen, catalogue.Fitted(fixed.text).Bytes(), fixed.column, fixed.row, attribute);
}

// The column of target c (1 to 3) for the channel field, and for the number fields beside it.
int ChannelColumn(int c) {
  // Gives 31, 46 and 61. The pitch of 15 leaves three blank cells between the 12-cell channel
  // texts.
  return 15 * c + 16;
}
int TargetValueColumn(int c) {
  // Three cells right of the channel column (34, 49, 64), which sets the 6-cell numbers in the
  // middle of the 12-cell channel text.
  return 15 * c + 19;
}

std::string ChannelText(const TargetSettings& target, const Catalogue& catalogue) {
  // SSG1 is source 4, index 4; with the kill form it becomes 7, and ChannelNames[6] is "
  // SSG1(kill) ". The flag must be clear on an FM source: source 1 with it set would also give 4
  // and show as SSG1.
  size_t index = target.source + (target.extendedFm ? 3u : 0u);
  if (index == 0) {
    std::string text(1, ' ');
    text += catalogue.Fitted(kNoChannelLabel, true).Bytes();
    text += ' ';
    return text;
  }
  // A source outside the settings' range has no label; blanks keep the field's width.
  if (index > ChannelNames.size()) return std::string(12, ' ');
  return Sjis(ChannelNames[index - 1]).Bytes();
}

// No or yes, marked as the current choice or not.
std::string YesNoText(bool yes, bool marked, const Catalogue& catalogue) {
  std::string word = catalogue.Fitted(yes ? kYesLabel : kNoLabel, true).Bytes();
  // Brackets and blanks take the same two cells, so a marked answer covers an unmarked one
  // exactly.
  return marked ? "[" + word + "]" : " " + word + " ";
}

std::string DelayText(const TargetSettings& target) {
  // The setting counts steps of 10 ms: 99 is shown as "990 ms".
  return FormatUnsigned(static_cast<uint16_t>(target.delay * 10), 3) + " ms";
}

std::string DetuneText(const TargetSettings& target) {
  // Appended rather than " " + text: GCC 12 at -O3 warns falsely (-Wrestrict) about the latter.
  std::string text = " ";
  // Four characters hold "-128", sign included; with the blanks the text is 6 cells, as wide as
  // the delay above it.
  text += FormatWithSign(target.detune, 4);
  text += ' ';
  return text;
}

std::string VolumeText(const TargetSettings& target) {
  return FormatSigned(target.volume, 3) + " %";
}

std::string VoiceMapText(const ConversionSettings& settings, int entry) {
  // Three cells, four for the arrow with its blanks, and three more make 10, inside the 13-cell
  // pitch that ValueOf uses.
  return FormatSigned(static_cast<int16_t>(entry), 3) + Sjis(" → ").Bytes() +
         FormatSigned(settings.voiceMap[static_cast<size_t>(entry)], 3);
}

struct PlacedValue {
  std::string text;
  int x;
  int y;
};

// The value of a field that has one per target or one per voice map entry, and where it stands.
PlacedValue ValueOf(const ConversionSettings& settings, EditorField field, int column,
                    const Catalogue& catalogue) {
  if (field == kVoiceMapField) {
    // Columns count from 1, entries from 0. Column 22 is entry 21: x = 26 + 13 * 1 = 39, y = 13 +
    // 5 = 18.
    int entry = column - 1;
    return {VoiceMapText(settings, entry), 26 + 13 * (entry % 4), kFirstVoiceMapRow + entry / 4};
  }
  const TargetSettings& target = settings.targets[static_cast<size_t>(column - 1)];
  switch (field) {
    case kChannelField:
      return {ChannelText(target, catalogue), ChannelColumn(column), kValueRowOfChannel};
    case kDelayField:
      return {DelayText(target), TargetValueColumn(column), kValueRowOfDelay};
    case kDetuneField:
      return {DetuneText(target), TargetValueColumn(column), kValueRowOfDetune};
    // Stands for the volume field alone; DrawField must keep the yes/no fields away from here, or
    // they would be written as a volume.
    default:
      return {VolumeText(target), TargetValueColumn(column), kValueRowOfVolume};
  }
}

uint8_t ValueAttribute(FieldLook look) {
  return look == FieldLook::kSelected ? attribute::kYellowReverse : attribute::kWhite;
}

// The normal look shows both answers with the current one marked in green; the selected look
// repaints only the current answer, unmarked, in reverse.
void DrawYesNo(TextScreen& screen, bool value, int row, FieldLook look,
               const Catalogue& catalogue) {
  int valueColumn = value ? kYesColumn : kNoColumn;
  // The other answer is not touched here. After a change of value, the old answer loses its
  // reverse look only through a draw in the normal look.
  if (look == FieldLook::kSelected) {
    PutTextAt(screen, YesNoText(value, false, catalogue), valueColumn, row,
              attribute::kYellowReverse);
    return;
  }
  // Both answers are written unmarked first, which wipes an earlier mark; the marked one must come
  // last, since it overwrites one of them.
  PutTextAt(screen, YesNoText(true, false, catalogue), kYesColumn, row, attribute::kWhite);
  PutTextAt(screen, YesNoText(false, false, catalogue), kNoColumn, row, attribute::kWhite);
  PutTextAt(screen, YesNoText(value, true, catalogue), valueColumn, row, attribute::kGreen);
}

// Where each character of cells starts, and the end.
std::vector<size_t> CharacterStarts(std::string_view cells) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < cells.size();) {
    starts.push_back(i);
    // A lead byte takes its trail byte along, except at the very end of the text, where it counts
    // as a single cell so that the index cannot pass the end.
    i += IsLeadByte(static_cast<uint8_t>(cells[i])) && i + 1 < cells.size() ? 2 : 1;
  }
  // The end counts as a start too: HeadOf can then return the whole text, and TailOf finds an
  // empty rest when no character fits.
  starts.push_back(cells.size());
  return starts;
}

// The longest start of cells, and the longest end, of at most `width` cells that cut no
// character in two.
std::string_view HeadOf(std::string_view cells, size_t width) {
  size_t end = 0;
  // The starts ascend, so the last one within the width wins. With a two-cell character at cells 4
  // and 5, a width of 5 gives 4 cells, not 5.
  for (size_t start : CharacterStarts(cells)) {
    if (start <= width) end = start;
  }
  return cells.substr(0, end);
}
std::string_view TailOf(std::string_view cells, size_t width) {
  for (size_t start : CharacterStarts(cells)) {
    // The first start whose rest fits gives the longest tail; it may be one cell short of the
    // width when a two-cell character straddles the cut.
    if (cells.size() - start <= width) return cells.substr(start);
  }
  return {};
}

std::string ResponseFilePath(const ConversionSettings& settings, Services& services) {
  std::string name = SplitPath(settings.fileSpec, services.nameEncoding).name;
  // The parts are joined without a separator, so a non-empty outputDirectory has to end in its
  // own.
  return services.files.MakeAbsolute(
      NativePath(settings.outputDirectory + name + ".RES", services.nameEncoding),
      services.files.CurrentDirectory());
}

}  // namespace

std::string FitPathToCells(std::string_view cells, size_t width) {
  if (cells.size() <= width) return std::string(cells);
  // Too narrow even for the ellipsis: a plain cut from the left.
  if (width < kEllipsis.size()) return std::string(HeadOf(cells, width));
  size_t separator = cells.rfind('/');  // never a trail byte
  std::string_view name = separator == std::string_view::npos ? cells : cells.substr(separator + 1);
  std::string_view dir = cells.substr(0, cells.size() - name.size());
  size_t room = width - kEllipsis.size();
  if (name.size() > room) return std::string(kEllipsis) + std::string(TailOf(name, room));
  size_t left = room - name.size();
  // An odd cell goes to the head. Example: "/home/user/music/SONG.OPN" in 20 cells has room 18,
  // and the name takes 8 of it, so 10 are left. Head and tail get 5 each: "/home", "…", "usic/"
  // and the name, 20 cells in all.
  std::string_view head = HeadOf(dir, left - left / 2);
  std::string_view tail = TailOf(dir, left / 2);
  return std::string(head) + std::string(kEllipsis) + std::string(tail) + std::string(name);
}

// For the fields that have one value per target or entry, column indexes the settings unchecked,
// so it must be at least 1 and within the field's count.
void DrawField(TextScreen& screen, const ConversionSettings& settings, EditorField field,
               int column, FieldLook look, const Catalogue& catalogue) {
  if (field == kChangeExtensionField) {
    DrawYesNo(screen, settings.changeExtension, kChangeExtensionRow, look, catalogue);
  } else if (field == kResponseFileField) {
    DrawYesNo(screen, settings.writeResponseFile, kResponseFileRow, look, catalogue);
  } else {
    PlacedValue value = ValueOf(settings, field, column, catalogue);
    PutTextAt(screen, value.text, value.x, value.y, ValueAttribute(look));
  }
}

std::string FullFileSpec(const ConversionSettings& settings, Services& services) {
  return services.files.MakeAbsolute(NativePath(settings.fileSpec, services.nameEncoding),
                                     services.files.CurrentDirectory());
}

void OpenEditorScreen(TextScreen& screen, const ConversionSettings& settings, Services& services) {
  // The frame must come first: the title is written over its top edge and the help line over its
  // bottom edge.
  DrawFrame(screen, 0, 0, kScreenColumns - 1, kScreenRows - 1, attribute::kCyan, attribute::kWhite);

  const Catalogue& catalogue = services.catalogue;
  Put(screen, BannerTitleAndVersion(), 7, 0, attribute::kWhite, services.nameEncoding);
  Put(screen, kRowLabels[0], attribute::kWhite, catalogue);
  // Each path stays within its row, up to the frame.
  std::string fileSpec = SjisForCells(SystemText(settings.fileSpec), services.nameEncoding);
  PutTextAt(screen, FitPathToCells(fileSpec, kFrameColumn - kPathColumn), kPathColumn, 2,
            attribute::kYellow);
  for (size_t i = 1; i < kRowLabels.size(); ++i) {
    Put(screen, kRowLabels[i], attribute::kWhite, catalogue);
  }
  // The bracket that closes the one opened in the last row label. Its width is taken off the
  // path's room below, so a long path is shortened and the bracket still fits before the frame.
  std::string closing = "  " + catalogue.Fitted("）").Bytes();
  std::string responseFile =
      SjisForCells(SystemText(ResponseFilePath(settings, services)), services.nameEncoding);
  PutTextAt(screen,
            FitPathToCells(responseFile, kFrameColumn - kPathColumn - closing.size()) + closing,
            kPathColumn, 23, attribute::kWhite);
  PutTextAt(screen, HelpLine(settings.escapeCancels, catalogue).Bytes(),
            settings.escapeCancels ? kHelpColumnWithEscape : kHelpColumnWithoutEscape, kHelpRow,
            attribute::kYellow);

  for (int c = 1; c <= kTargetCount; ++c) {
    for (EditorField field : {kChannelField, kDelayField, kDetuneField, kVolumeField}) {
      DrawField(screen, settings, field, c, FieldLook::kNormal, catalogue);
    }
  }
  for (int c = 1; c <= kVoiceMapSize; ++c) {
    DrawField(screen, settings, kVoiceMapField, c, FieldLook::kNormal, catalogue);
  }
  DrawField(screen, settings, kChangeExtensionField, 0, FieldLook::kNormal, catalogue);
  DrawField(screen, settings, kResponseFileField, 0, FieldLook::kNormal, catalogue);
  // Drawn last, over the normal look of the same cells. This is the field and column an
  // EditorState starts with; the two must agree, or the highlight would stand on a field the keys
  // do not change.
  DrawField(screen, settings, kChannelField, 1, FieldLook::kSelected, catalogue);
}

}  // namespace fmwiden
