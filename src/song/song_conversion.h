// The bytes of one song's conversion, from its header to the end of the output file. Everything
// that can refuse a song happens in Prepare, in memory, before any output exists; Write then only
// puts out what Prepare made and copies the trailing part. The conversion run around it reads the
// magic, asks the questions and owns the files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "song/channel_duplication.h"
#include "song/conversion_plan.h"
#include "song/converter_state.h"
#include "song/song_format.h"
#include "song/song_refusal.h"

namespace fmwiden {

// What the song's loader can hold; a larger converted song needs the user's consent.
inline constexpr uint32_t kLoadableSongSize = 65520;
inline constexpr uint32_t kStreamLimit = 30000;
inline constexpr uint32_t kPreambleLimit = 30000;
inline constexpr uint32_t kTrailingPieceSize = 57600;

// Two estimates of the size the loader meets; the larger counts. The first takes the SSG streams
// once, the FM streams twice and the three prefixes, as if every added channel copied an FM
// channel. The second takes the six input streams, once more the source of every target that is
// built, and the prefixes: it sees what copies of SSG parts add.
uint32_t SizeWithFmCopies(const SongHeader& header, const TargetPrefixes& prefixes);
uint32_t SizeWithChosenCopies(const SongHeader& header, const ConversionPlan& plan,
                              const std::array<bool, kTargetCount>& built,
                              const TargetPrefixes& prefixes);

// The magic an output begins with: "K86" for a song accepted above the loader's limit, else "tam".
const std::array<uint8_t, kMagicSize>& OutputMagic(LargeSong largeSong);

class SongConversion {
 public:
  // state must be fresh (ResetConverterState) for each song; it holds the song's label tables.
  SongConversion(const ConversionPlan& plan, ConverterState& state);
  // The plan is read until the song is written: it must outlive the conversion.
  SongConversion(ConversionPlan&& plan, ConverterState& state) = delete;
  ~SongConversion();
  SongConversion(const SongConversion&) = delete;
  SongConversion& operator=(const SongConversion&) = delete;

  // Reads the header, the preamble, the six streams that follow the magic and the trailing part,
  // checks them and builds the nine output streams. kind is what the magic said: a song converted
  // before (kConvertedSong, kConvertedSongAlternate) is read as the converter wrote it, its label
  // commands at their own entry counts and its FM4 to FM6 dropped, and where it does not fit that
  // form, as a song. File errors pass as FileError.
  SongRefusal Prepare(InputFile& input, SongKind kind);

  // The header as read; valid once Prepare got past the header.
  const SongHeader& header() const { return header_; }
  // The size the loader would meet: the larger of the two estimates. Valid once Prepare accepted
  // the song.
  uint32_t ConvertedSize() const;
  // The two estimates, SizeWithFmCopies and SizeWithChosenCopies of this song.
  uint32_t FmCopiesEstimate() const;
  uint32_t ChosenCopiesEstimate() const;
  // Whether the converted size, or the output file itself, is above the loader's limit, so that
  // the user must consent.
  bool NeedsSizeConsent() const {
    return ConvertedSize() > kLoadableSongSize || OutputSize() > kLoadableSongSize;
  }

  // What Prepare found, for a look into the song before it is converted; each needs Prepare to
  // have accepted the song.
  // The commands of an input stream; none for a channel without data.
  size_t CommandCount(int channel) const;
  // The ids of FM1's label commands, in their order.
  std::vector<uint8_t> LabelIds() const;
  // The SSG voices of an input stream: its head's voice and those of its voice changes, ascending.
  std::vector<uint8_t> SsgVoices(int channel) const;
  bool IsTargetBuilt(TargetChannel target) const;
  // The header as Write puts it out, with the lengths of the nine streams.
  SongHeader OutputHeader() const;
  // Where the trailing part begins in the input: after SSG3, or in a song converted before, after
  // FM6. Valid once Prepare got past the header.
  uint64_t TrailingPartOffset() const;
  // The size of the output file, exactly. Valid once Prepare accepted the song.
  uint64_t OutputSize() const;
  // Whether the input was read as a song converted before, whose FM4 to FM6 are dropped.
  bool ReadAsConverted() const { return form_ == SongForm::kConverted; }

  // After Prepare accepted the song: the magic (OutputMagic), the patched header, the preamble,
  // the nine streams and the trailing part of the input. largeSong is the user's word on a song
  // that NeedsSizeConsent.
  void Write(InputFile& input, OutputFile& output, LargeSong largeSong);

 private:
  // How the input's channel area is read: as a song's six streams, or as the nine the converter
  // writes.
  enum class SongForm : uint8_t { kSong, kConverted };

  SongRefusal PrepareAs(InputFile& input, SongForm form);
  SongRefusal ReadParts(InputFile& input);
  SongRefusal CheckStreams();
  SongRefusal BuildStreams();
  SongRefusal ReadTrailingPart(InputFile& input);
  // The entry count a stream's label commands are walked by.
  uint32_t WalkEntries(int channel) const;
  std::span<const uint8_t> InputStream(int channel) const;
  void RequirePrepared() const;

  const ConversionPlan& plan_;
  ConverterState& state_;
  TargetPrefixes prefixes_;
  ConversionWorkAreas* areas_;  // the state's
  SongHeader header_;
  std::array<bool, kTargetCount> built_{};
  size_t rewrittenFm1Length_ = 0;
  std::array<size_t, kTargetCount> targetLengths_{};
  SongForm form_ = SongForm::kSong;
  bool convertedKind_ = false;  // the magic says the input was converted before
  uint64_t trailingSize_ = 0;
  bool trailingHeld_ = false;  // the whole trailing part is in the work area's piece
  bool prepared_ = false;
};

}  // namespace fmwiden
