#include "driver/refusal_messages.h"

#include <string>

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

Text SongDefectMessage(SongRefusal refusal) {
  const char* reason = DefectReason(refusal);
  if (reason == nullptr) return Text();
  return Sjis(std::string("\r\n\r\n\x1b[5;37m   ") + reason + "\x1b[m\r\n\r\n\r\n");
}

}  // namespace fmwiden
