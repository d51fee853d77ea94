// The look's side of the road (--info): nothing is shown, asked or written. What the road meets
// goes into the report, each question is noted and taken as answered Y, and the output the
// conversion would write is described instead.
#include <optional>
#include <vector>

#include "driver/exit_status.h"
#include "driver/run_actions.h"

namespace fmwiden {
namespace {

// As the file services tell it, else read to its end, as the trailing part is copied.
uint64_t SizeOf(InputFile& input) {
  if (std::optional<uint64_t> size = input.Size()) return *size;
  std::vector<uint8_t> piece(kTrailingPieceSize);
  uint64_t size = 0;
  for (;;) {
    const size_t got = input.ReadAt(size, piece);
    size += got;
    if (got < piece.size()) return size;
  }
}

}  // namespace

void LookActions::NoteNames() {
  report_.file = names_.input;
  report_.outputFile = names_.output;
}

// Taken even when the output refuses the file.
void LookActions::NoteInput(InputFile& input) {
  report_.fileSize = SizeOf(input);
  const SongMagic magic = ReadSongMagic(input);
  report_.kind = magic.kind;
  report_.magic.assign(magic.bytes.begin(), magic.bytes.begin() + magic.size);
}

void LookActions::NoteTooLarge(uint64_t size) {
  report_.fileSize = size;
  report_.kind = SongKind::kNotSong;
}

void LookActions::NotePrepared(const SongConversion& conversion, SongRefusal prepared) {
  DescribePreparedSong(conversion, prepared, plan_, report_);
}

// What NotePrepared, Ask and NoteOutput would have noted.
void LookActions::NoteAhead(const SongReport& noted) {
  report_.header = noted.header;
  report_.trailingSize = noted.trailingSize;
  report_.prepared = noted.prepared;
  report_.questions = noted.questions;
  report_.output = noted.output;
}

Answer LookActions::Ask(Question question) {
  report_.questions.push_back(question);
  return Answer::kYes;
}

// The batch's question is about the run, not the song: a look notes none and goes on as with Y.
Answer LookActions::AskAboutThisFile() {
  return Answer::kYes;
}

// Described instead of written.
void LookActions::NoteOutput(const SongConversion& conversion, LargeSong largeSong) {
  DescribeOutput(conversion, largeSong, report_);
}

SongOutput* LookActions::OutputOf(SongOutput& /*output*/) {
  return nullptr;
}

std::optional<Refusal> LookActions::PutInPlace(InputFile& /*input*/, OutputFile& /*output*/) {
  return std::nullopt;
}

FileOutcome LookActions::Converted() {
  return FileOutcome::kConverted;
}

FileOutcome LookActions::Refused(const Refusal& refusal) {
  report_.exitCode = refusal.exitCode;
  report_.refusal = refusal.reason;
  return refusal.outcome;
}

FileOutcome LookActions::Failed(const FileError& error) {
  if (report_.file.empty()) report_.file = error.path;
  report_.readError = error.reason;
  report_.exitCode = kExitFileError;
  return FileOutcome::kFailed;
}

}  // namespace fmwiden
