// The bytes of one song's conversion, from its magic to the end of the output. Everything that can
// refuse a song happens in Prepare, in memory, before any output exists; Write then only puts out
// what Prepare made and copies the trailing part. Convert goes the whole way in one call, asking
// its caller for the user's consent where the song needs it: the run of a song file, a look into
// one and the conversion of bytes in memory (ConvertSong) all go through it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "song/channel_duplication.h"
#include "song/conversion_plan.h"
#include "song/converter_state.h"
#include "song/song_format.h"
#include "song/song_io.h"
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

// The bytes a song begins with, as many as it has of them, and the kind they tell.
struct SongMagic {
  std::array<uint8_t, kMagicSize> bytes{};
  size_t size = 0;
  SongKind kind = SongKind::kNotSong;
};
SongMagic ReadSongMagic(SongInput& input);

// The magic an output begins with: "K86" for a song accepted above the loader's limit, else "tam".
const std::array<uint8_t, kMagicSize>& OutputMagic(LargeSong largeSong);

class SongConversion;

// What became of a song: converted, or why not.
enum class SongVerdict : uint8_t {
  kConverted,  // accepted and handed to the output its caller gave, if any
  kNotSong,    // the magic names no song
  kLarge86,    // the magic is "K86": converting it again makes no sense
  kDamaged,    // Prepare refused it (SongConversion::refusal says why)
  kNoFm1,      // the song does not use FM1
  kAlready86,  // 86 data, converted before, and the user did not consent to converting it again
  kTooLarge,   // above the loader's limit, and the user did not consent to it
};

// The user's word on what a conversion does not do unasked, each asked only where the song needs
// it, in this order; and where the accepted song goes.
class SongConsent {
 public:
  virtual ~SongConsent() = default;
  // The song is 86 data: convert it again?
  virtual bool ConvertAgain() = 0;
  // The conversion is above what the loader holds (NeedsSizeConsent): write it all the same,
  // marked as such?
  virtual bool ConvertLarge() = 0;
  // The output the accepted song is written to; none writes it nowhere (the caller withholds it,
  // or only looks into the song).
  virtual SongOutput* OutputOf(const SongConversion& conversion, LargeSong largeSong) = 0;
};

// The user's word given beforehand, for a conversion that asks nobody.
struct Consent {
  bool convertAgain = false;             // 86 data is converted again
  LargeSong largeSong = LargeSong::kNo;  // a song above the loader's limit is written all the same
};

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
  // form, as a song. What the input throws passes through.
  SongRefusal Prepare(SongInput& input, SongKind kind);

  // The whole conversion of the song input holds: the state reset, the magic read, the song
  // prepared as the kind it tells, the consents asked and, accepted, written to the output that
  // consent gives. What Prepare found stays to be looked at (refusal(), and the accessors below
  // once it got that far).
  SongVerdict Convert(SongInput& input, SongConsent& consent);
  // The kind the magic told and what Prepare found, after Convert.
  SongKind kind() const { return kind_; }
  SongRefusal refusal() const { return refusal_; }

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
  void Write(SongInput& input, SongOutput& output, LargeSong largeSong);

 private:
  // How the input's channel area is read: as a song's six streams, or as the nine the converter
  // writes.
  enum class SongForm : uint8_t { kSong, kConverted };

  SongRefusal PrepareAs(SongInput& input, SongForm form);
  SongRefusal ReadParts(SongInput& input);
  SongRefusal CheckStreams();
  SongRefusal BuildStreams();
  SongRefusal ReadTrailingPart(SongInput& input);
  // The entry count a stream's label commands are walked by.
  uint32_t WalkEntries(int channel) const;
  std::span<const uint8_t> InputStream(int channel) const;
  // The commands of an input stream that holds data, found now if CheckStreams only checked it.
  const CommandStarts& MarkedStarts(int channel) const;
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
  SongKind kind_ = SongKind::kNotSong;
  SongRefusal refusal_ = SongRefusal::kNone;
};

// What ConvertSong found: the verdict, what Prepare refused (kNone when it accepted the song or
// never saw it), the size the loader would meet and the header as read.
struct ConversionResult {
  SongVerdict verdict = SongVerdict::kNotSong;
  SongRefusal refusal = SongRefusal::kNone;
  uint32_t convertedSize = 0;
  SongHeader header;
};

// The one call: the song that input holds converted with plan into output, with the consent given.
// state is reset first and may be kept from song to song (its work areas are).
ConversionResult ConvertSong(SongInput& input, const ConversionPlan& plan, ConverterState& state,
                             SongOutput& output, Consent consent = {});

struct ConvertedSong : ConversionResult {
  std::vector<uint8_t> bytes;  // empty unless converted
};

// The same of a song in memory, with a state of its own.
ConvertedSong ConvertSong(std::span<const uint8_t> song, const ConversionPlan& plan,
                          Consent consent = {});

}  // namespace fmwiden
