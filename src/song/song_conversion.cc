#include "song/song_conversion.h"

#include <algorithm>
#include <stdexcept>

#include "song/command_stream.h"

namespace fmwiden {

struct ConversionWorkAreas {
  // The preamble and the six input streams, as they lie in the file: read in one piece.
  std::array<uint8_t, kPreambleLimit + kSourceChannelCount * kStreamLimit> body;
  std::array<uint8_t, Fm1RewriteAreaSize(kStreamLimit)> rewrittenFm1;
  std::array<std::array<uint8_t, TargetAreaSize(kStreamLimit)>, kTargetCount> targets;
  std::array<uint8_t, kTrailingPieceSize> trailingPiece;
  std::array<CommandStarts, kSourceChannelCount> starts;  // of the six input streams
};

void ConversionWorkAreasDeleter::operator()(ConversionWorkAreas* areas) const {
  delete areas;
}

namespace {

ConversionWorkAreas& WorkAreasOf(ConverterState& state) {
  // Left uninitialised: every pass writes what it reads later.
  if (!state.workAreas) state.workAreas.reset(new ConversionWorkAreas);
  return *state.workAreas;
}

}  // namespace

SongConversion::SongConversion(const ConversionPlan& plan, ConverterState& state)
    : plan_(plan),
      state_(state),
      prefixes_(BuildTargetPrefixes(plan)),
      areas_(&WorkAreasOf(state)) {}

SongConversion::~SongConversion() = default;

namespace {

uint32_t PrefixTotal(const TargetPrefixes& prefixes) {
  uint32_t total = 0;
  for (const auto& prefix : prefixes) total += prefix.length;
  return total;
}

}  // namespace

uint32_t SizeWithFmCopies(const SongHeader& header, const TargetPrefixes& prefixes) {
  return header.SsgTotal() + 2 * header.FmTotal() + PrefixTotal(prefixes);
}

uint32_t SizeWithChosenCopies(const SongHeader& header, const ConversionPlan& plan,
                              const std::array<bool, kTargetCount>& built,
                              const TargetPrefixes& prefixes) {
  uint32_t size = header.SsgTotal() + header.FmTotal() + PrefixTotal(prefixes);
  for (int t = 0; t < kTargetCount; ++t) {
    if (built[t]) size += header.StreamLength(SourceChannelOf(plan.targets[t]));
  }
  return size;
}

uint32_t SongConversion::FmCopiesEstimate() const {
  return SizeWithFmCopies(header_, prefixes_);
}

uint32_t SongConversion::ChosenCopiesEstimate() const {
  return SizeWithChosenCopies(header_, plan_, built_, prefixes_);
}

uint32_t SongConversion::ConvertedSize() const {
  return std::max(FmCopiesEstimate(), ChosenCopiesEstimate());
}

namespace {

// Header words 10 to 12 of a file the converter wrote: the lengths of FM4 to FM6, each stream at
// least its head.
bool HoldsTargetLengths(const SongHeader& header) {
  for (int channel = kFm4Channel; channel < kOutputChannelCount; ++channel) {
    if (header.StreamLength(channel) < kChannelHeadSize) return false;
  }
  return true;
}

}  // namespace

SongRefusal SongConversion::Prepare(SongInput& input, SongKind kind) {
  prepared_ = false;
  convertedKind_ = Is86Data(kind);
  if (!convertedKind_) return PrepareAs(input, SongForm::kSong);
  const SongRefusal asConverted = PrepareAs(input, SongForm::kConverted);
  if (!IsSongDefect(asConverted)) return asConverted;
  // Not as the converter writes it: perhaps as a song under that magic. When neither fits, a
  // file whose header holds the lengths of FM4 to FM6 is told what is wrong with it as an output.
  ResetConverterState(state_);
  const SongRefusal asSong = PrepareAs(input, SongForm::kSong);
  if (!IsSongDefect(asSong)) return asSong;
  if (!HoldsTargetLengths(header_)) return asSong;
  form_ = SongForm::kConverted;
  return asConverted;
}

SongRefusal SongConversion::PrepareAs(SongInput& input, SongForm form) {
  form_ = form;
  SongRefusal refusal = ReadParts(input);
  if (refusal == SongRefusal::kNone) refusal = CheckStreams();
  if (refusal == SongRefusal::kNone) refusal = BuildStreams();
  if (refusal == SongRefusal::kNone) refusal = ReadTrailingPart(input);
  prepared_ = refusal == SongRefusal::kNone;
  return refusal;
}

SongRefusal SongConversion::ReadParts(SongInput& input) {
  std::array<uint8_t, kHeaderSize> headerBytes;
  if (input.ReadAt(kHeaderOffset, headerBytes) < kHeaderSize) return SongRefusal::kHeaderCut;
  header_ = ParseSongHeader(headerBytes);
  if (header_.StreamLength(kFm1Channel) == 0) return SongRefusal::kNoFm1;
  if (header_.LabelEntryCount() > kMaxLabelEntries) return SongRefusal::kTooManyLabelEntries;
  if (header_.PreambleSize() > kPreambleLimit) return SongRefusal::kPreambleTooLarge;
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    if (header_.StreamLength(channel) > kStreamLimit) return SongRefusal::kStreamTooLarge;
  }
  if (form_ == SongForm::kConverted && !HoldsTargetLengths(header_)) {
    return SongRefusal::kCommandCut;
  }
  const auto body =
      std::span(areas_->body).first(header_.PreambleSize() + header_.ChannelAreaSize());
  if (input.ReadAt(kPreambleOffset, body) < body.size()) {
    return SongRefusal::kFileCut;
  }
  // The FM4 to FM6 of a song converted before are not read, but the file must hold them.
  std::array<uint8_t, 1> last;
  if (form_ == SongForm::kConverted && input.ReadAt(TrailingPartOffset() - 1, last) < 1) {
    return SongRefusal::kFileCut;
  }
  return SongRefusal::kNone;
}

// Read now, so that the output's size is known before anyone is asked; Write puts out what was
// read here when it fits into one piece.
SongRefusal SongConversion::ReadTrailingPart(SongInput& input) {
  const uint64_t offset = TrailingPartOffset();
  trailingSize_ = 0;
  for (;;) {
    const size_t got = input.ReadAt(offset + trailingSize_, areas_->trailingPiece);
    trailingSize_ += got;
    if (got < areas_->trailingPiece.size()) break;
  }
  trailingHeld_ = trailingSize_ < areas_->trailingPiece.size();
  return SongRefusal::kNone;
}

uint32_t SongConversion::WalkEntries(int channel) const {
  // FM1 of a song converted before holds label commands of nine entries; the other streams were
  // copied as they stood, their label commands (if any) of whatever count they had.
  if (channel == kFm1Channel) {
    return form_ == SongForm::kConverted ? kMaxLabelEntries : header_.LabelEntryCount();
  }
  return convertedKind_ ? kOwnEntryCount : header_.LabelEntryCount();
}

std::span<const uint8_t> SongConversion::InputStream(int channel) const {
  return std::span(areas_->body)
      .subspan(header_.PreambleSize())
      .subspan(header_.StreamPlace(channel), header_.StreamLength(channel));
}

// Each stream is walked once, here; the passes after it look up its commands.
SongRefusal SongConversion::CheckStreams() {
  auto& starts = areas_->starts;
  // FM1 first: label commands of another count than expected show here, before their extra
  // bytes could be misread as commands.
  const auto fm1 = InputStream(kFm1Channel);
  const uint32_t fm1Entries = WalkEntries(kFm1Channel);
  starts[kFm1Channel].Find(fm1, fm1Entries);
  if (SongRefusal refusal = ScanLabels(fm1, starts[kFm1Channel], fm1Entries, state_);
      refusal != SongRefusal::kNone) {
    return refusal;
  }
  // A stream that no added channel copies is only checked: nothing looks up its commands but a
  // look into the song, which finds them when it asks (MarkedStarts).
  const auto copied = [&](int channel) {
    return std::any_of(
        plan_.targets.begin(), plan_.targets.end(),
        [&](const TargetSettings& target) { return SourceChannelOf(target) == channel; });
  };
  for (int channel = kFm2Channel; channel < kSourceChannelCount; ++channel) {
    if (header_.StreamLength(channel) == 0) continue;
    if (copied(channel)) {
      starts[channel].Find(InputStream(channel), WalkEntries(channel));
    } else {
      starts[channel].Check(InputStream(channel), WalkEntries(channel));
    }
    if (SongRefusal refusal = CheckCommandStream(InputStream(channel), starts[channel]);
        refusal != SongRefusal::kNone) {
      return refusal;
    }
  }
  return SongRefusal::kNone;
}

SongRefusal SongConversion::BuildStreams() {
  SetEmptyChannelFlags(header_, plan_, state_);
  built_ = ChooseBuiltTargets(header_, plan_);

  const auto fm1 = InputStream(kFm1Channel);
  rewrittenFm1Length_ = RewriteFm1Stream(fm1, areas_->rewrittenFm1, state_);
  if (rewrittenFm1Length_ > kStreamLimit) return SongRefusal::kStreamTooLarge;

  TargetCopy copy{.source = fm1,
                  .starts = &areas_->starts[kFm1Channel],
                  .sourceChannel = kFm1Channel,
                  .target = kFm4,
                  .prefix = &prefixes_[kFm4],
                  .settings = &plan_.targets[kFm4],
                  .voiceMap = &plan_.voiceMap,
                  .n = WalkEntries(kFm1Channel)};
  // FM1's own copy into FM4 is never written, but the label positions it leaves in FM4's row
  // stay wherever FM4's real source does not meet a label. Only FM4 built from another source
  // keeps any of them: an FM4 copied from FM1 meets every one of them again.
  if (built_[kFm4] && SourceChannelOf(plan_.targets[kFm4]) != kFm1Channel) {
    BuildTargetStream(copy, {}, state_);
  }

  for (int t = 0; t < kTargetCount; ++t) {
    if (!built_[t]) continue;
    copy.sourceChannel = SourceChannelOf(plan_.targets[t]);
    copy.source = InputStream(copy.sourceChannel);
    copy.starts = &areas_->starts[copy.sourceChannel];
    copy.target = static_cast<TargetChannel>(t);
    copy.prefix = &prefixes_[t];
    copy.settings = &plan_.targets[t];
    copy.n = WalkEntries(copy.sourceChannel);
    targetLengths_[t] = BuildTargetStream(copy, areas_->targets[t], state_);
    if (targetLengths_[t] > kStreamLimit) return SongRefusal::kStreamTooLarge;
  }
  PatchLabelEntries(std::span(areas_->rewrittenFm1).first(rewrittenFm1Length_), state_, built_);
  return SongRefusal::kNone;
}

void SongConversion::RequirePrepared() const {
  if (!prepared_) throw std::logic_error("a song is described only after Prepare accepted it");
}

const CommandStarts& SongConversion::MarkedStarts(int channel) const {
  CommandStarts& starts = areas_->starts[channel];
  if (!starts.marked()) starts.Find(InputStream(channel), WalkEntries(channel));
  return starts;
}

size_t SongConversion::CommandCount(int channel) const {
  RequirePrepared();
  // A channel without data is not walked, and its starts are those of an earlier song.
  return header_.StreamLength(channel) == 0 ? 0 : MarkedStarts(channel).Count();
}

std::vector<uint8_t> SongConversion::LabelIds() const {
  RequirePrepared();
  const auto fm1 = InputStream(kFm1Channel);
  std::vector<uint8_t> ids;
  for (int m = 0; m < state_.labelCount; ++m) {
    ids.push_back(fm1[state_.labelPlaces[m] + kLabelIdOffset]);
  }
  return ids;
}

std::vector<uint8_t> SongConversion::SsgVoices(int channel) const {
  RequirePrepared();
  if (header_.StreamLength(channel) == 0) return {};
  const auto stream = InputStream(channel);
  std::array<bool, 256> used{};
  used[stream[kHeadVoice]] = true;
  CommandSet voiceChange{};
  voiceChange[command::kSsgVoice] = true;
  MarkedStarts(channel).ForEachOf(stream, voiceChange, [&](size_t position) {
    used[stream[position + 1]] = true;
    return true;
  });
  std::vector<uint8_t> voices;
  for (int voice = 0; voice < 256; ++voice) {
    if (used[voice]) voices.push_back(static_cast<uint8_t>(voice));
  }
  return voices;
}

bool SongConversion::IsTargetBuilt(TargetChannel target) const {
  RequirePrepared();
  return built_[target];
}

uint64_t SongConversion::TrailingPartOffset() const {
  uint64_t offset = kPreambleOffset + header_.PreambleSize() + header_.ChannelAreaSize();
  if (form_ == SongForm::kConverted) {
    for (int channel = kFm4Channel; channel < kOutputChannelCount; ++channel) {
      offset += header_.StreamLength(channel);
    }
  }
  return offset;
}

uint64_t SongConversion::OutputSize() const {
  const SongHeader out = OutputHeader();
  uint64_t size = kPreambleOffset + header_.PreambleSize();
  for (int channel = 0; channel < kOutputChannelCount; ++channel) size += out.StreamLength(channel);
  return size + trailingSize_;
}

SongHeader SongConversion::OutputHeader() const {
  RequirePrepared();
  SongHeader out = header_;
  out.words[0] = 3;
  out.words[1] = 3;
  out.SetStreamLength(kFm1Channel, static_cast<uint16_t>(rewrittenFm1Length_));
  for (int channel = kFm2Channel; channel < kSourceChannelCount; ++channel) {
    if (state_.IsEmptyChannel(channel)) out.SetStreamLength(channel, kEmptyStreamSize);
  }
  for (int t = 0; t < kTargetCount; ++t) {
    out.SetStreamLength(kFm4Channel + t,
                        static_cast<uint16_t>(built_[t] ? targetLengths_[t] : kEmptyStreamSize));
  }
  return out;
}

SongMagic ReadSongMagic(SongInput& input) {
  SongMagic magic;
  magic.size = input.ReadAt(0, magic.bytes);
  magic.kind = SongKindOf(std::span(magic.bytes).first(magic.size));
  return magic;
}

const std::array<uint8_t, kMagicSize>& OutputMagic(LargeSong largeSong) {
  return largeSong == LargeSong::kAccepted ? kLargeOpnaMagic : kOpnaMagic;
}

void SongConversion::Write(SongInput& input, SongOutput& output, LargeSong largeSong) {
  if (!prepared_) throw std::logic_error("a song is written only after Prepare accepted it");
  output.Write(OutputMagic(largeSong));
  output.Write(SerializeSongHeader(OutputHeader()));
  output.Write(std::span(areas_->body).first(header_.PreambleSize()));
  output.Write(std::span(areas_->rewrittenFm1).first(rewrittenFm1Length_));
  for (int channel = kFm2Channel; channel < kSourceChannelCount; ++channel) {
    if (!state_.IsEmptyChannel(channel)) {
      output.Write(InputStream(channel));
    } else {
      output.Write(EmptyChannelStream(IsSsgChannel(channel) ? EmptyForm::kSsg : EmptyForm::kFm));
    }
  }
  for (int t = 0; t < kTargetCount; ++t) {
    if (built_[t]) {
      output.Write(std::span(areas_->targets[t]).first(targetLengths_[t]));
    } else {
      output.Write(EmptyChannelStream(EmptyForm::kTarget));
    }
  }
  // Whatever follows SSG3 in the input (FM6 in a song converted before) is carried.
  if (trailingHeld_) {
    output.Write(std::span(areas_->trailingPiece).first(trailingSize_));
    return;
  }
  uint64_t offset = TrailingPartOffset();
  for (;;) {
    const size_t got = input.ReadAt(offset, areas_->trailingPiece);
    if (got > 0) output.Write(std::span(areas_->trailingPiece).first(got));
    if (got < areas_->trailingPiece.size()) break;
    offset += got;
  }
}

SongVerdict SongConversion::Convert(SongInput& input, SongConsent& consent) {
  ResetConverterState(state_);
  refusal_ = SongRefusal::kNone;
  kind_ = ReadSongMagic(input).kind;
  if (kind_ == SongKind::kConvertedLargeSong) return SongVerdict::kLarge86;
  if (kind_ == SongKind::kNotSong) return SongVerdict::kNotSong;

  refusal_ = Prepare(input, kind_);
  if (IsSongDefect(refusal_)) return SongVerdict::kDamaged;
  // Asked even of 86 data without FM1: the question comes first, as the user meets it.
  if (Is86Data(kind_) && !consent.ConvertAgain()) return SongVerdict::kAlready86;
  if (refusal_ == SongRefusal::kNoFm1) return SongVerdict::kNoFm1;

  LargeSong largeSong = LargeSong::kNo;
  if (NeedsSizeConsent()) {
    if (!consent.ConvertLarge()) return SongVerdict::kTooLarge;
    largeSong = LargeSong::kAccepted;
  }
  if (SongOutput* output = consent.OutputOf(*this, largeSong)) Write(input, *output, largeSong);
  return SongVerdict::kConverted;
}

namespace {

// Consent given beforehand, into one output.
class GivenConsent final : public SongConsent {
 public:
  GivenConsent(Consent consent, SongOutput& output) : consent_(consent), output_(output) {}
  bool ConvertAgain() override { return consent_.convertAgain; }
  bool ConvertLarge() override { return consent_.largeSong == LargeSong::kAccepted; }
  SongOutput* OutputOf(const SongConversion&, LargeSong) override { return &output_; }

 private:
  Consent consent_;
  SongOutput& output_;
};

}  // namespace

ConversionResult ConvertSong(SongInput& input, const ConversionPlan& plan, ConverterState& state,
                             SongOutput& output, Consent consent) {
  SongConversion conversion(plan, state);
  GivenConsent given(consent, output);
  ConversionResult result;
  result.verdict = conversion.Convert(input, given);
  result.refusal = conversion.refusal();
  if (result.verdict != SongVerdict::kNotSong && result.verdict != SongVerdict::kLarge86) {
    result.convertedSize = conversion.ConvertedSize();
    result.header = conversion.header();
  }
  return result;
}

ConvertedSong ConvertSong(std::span<const uint8_t> song, const ConversionPlan& plan,
                          Consent consent) {
  ConverterState state;
  SongBytesInput input(song);
  SongBytesOutput output;
  ConvertedSong converted;
  static_cast<ConversionResult&>(converted) = ConvertSong(input, plan, state, output, consent);
  converted.bytes = std::move(output.bytes());
  return converted;
}

}  // namespace fmwiden
