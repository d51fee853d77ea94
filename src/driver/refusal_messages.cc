#include "driver/refusal_messages.h"

#include <string>

#include "text/charset.h"

namespace fmwiden {
namespace {

const char* DefectReason(SongRefusal refusal) {
  switch (refusal) {
    case SongRefusal::kNone:
    case SongRefusal::kNoFm1:
      return nullptr;
    case SongRefusal::kHeaderCut:
      return "ヘッダが途中で切れています";
    case SongRefusal::kFileCut:
      return "ファイルがヘッダの示す長さより短いです";
    case SongRefusal::kPreambleTooLarge:
      return "プリアンブルが３００００バイトを越えます";
    case SongRefusal::kStreamTooLarge:
      return "チャンネルのデータが３００００バイトを越えます";
    case SongRefusal::kLabelIdTooLarge:
      return "ラベル番号が３２以上です";
    case SongRefusal::kTooManyLabels:
      return "ラベルが３２個を越えます";
    case SongRefusal::kLabelEntryCountDiffers:
      return "ラベルのチャンネル数がヘッダと違います";
    case SongRefusal::kTooManyLabelEntries:
      return "ラベルのチャンネル数が９を越えます";
    case SongRefusal::kCommandCut:
      return "チャンネルのデータがコマンドの途中で終わっています";
  }
  return nullptr;
}

}  // namespace

std::string_view SongRefusalReason(SongRefusal refusal) {
  switch (refusal) {
    case SongRefusal::kNone:
      return {};
    case SongRefusal::kNoFm1:
      return "the song does not use FM1";
    case SongRefusal::kHeaderCut:
      return "damaged: the header is cut short";
    case SongRefusal::kFileCut:
      return "damaged: the file is shorter than its header says";
    case SongRefusal::kPreambleTooLarge:
      return "damaged: the preamble is larger than 30000 bytes";
    case SongRefusal::kStreamTooLarge:
      return "damaged: a channel's data is larger than 30000 bytes";
    case SongRefusal::kLabelIdTooLarge:
      return "damaged: a label id is 32 or more";
    case SongRefusal::kTooManyLabels:
      return "damaged: more than 32 labels";
    case SongRefusal::kLabelEntryCountDiffers:
      return "damaged: a label command's channel count differs from the header's";
    case SongRefusal::kTooManyLabelEntries:
      return "damaged: label commands for more than 9 channels";
    case SongRefusal::kCommandCut:
      return "damaged: a channel's data ends inside a command";
  }
  return {};
}

Text SongDefectMessage(SongRefusal refusal) {
  const char* reason = DefectReason(refusal);
  if (reason == nullptr) return Text();
  return Sjis(std::string("\r\n\r\n\x1b[5;37m   ") + reason + "\x1b[m\r\n\r\n\r\n");
}

}  // namespace fmwiden
