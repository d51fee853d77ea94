#include "song/channel_duplication.h"

#include <algorithm>
#include <cstdint>

#include "song/command_stream.h"

namespace fmwiden {
namespace {

constexpr uint8_t kLongestDelay = 99;
constexpr uint8_t kLoudest = 127;

// Where a target's bytes go; without an area the bytes are only counted.
class TargetWriter {
 public:
  explicit TargetWriter(std::span<uint8_t> area) : area_(area) {}
  void Put(uint8_t byte) {
    if (!area_.empty()) area_[length_] = byte;
    ++length_;
  }
  void Put(std::span<const uint8_t> bytes) {
    if (!area_.empty()) std::copy(bytes.begin(), bytes.end(), area_.begin() + length_);
    length_ += bytes.size();
  }
  void Set(size_t offset, uint8_t byte) {
    if (!area_.empty()) area_[offset] = byte;
  }
  size_t length() const { return length_; }

 private:
  std::span<uint8_t> area_;
  size_t length_ = 0;
};

// The commands a target does not copy as they stand: dropped, re-coded or scaled.
constexpr CommandSet kRecodedCommands = [] {
  CommandSet recoded{};
  for (uint8_t first : {0x83, 0x84, 0x88, 0x86, 0x87, 0x89, 0x8D, 0x91}) recoded[first] = true;
  return recoded;
}();

// The labels that point into one source stream, in the order of their positions, met one after
// the other as the copy goes on.
class LabelCursor {
 public:
  LabelCursor(const ConverterState& state, int sourceChannel) {
    for (uint8_t id = 0; id < state.labelCount; ++id) {
      places_[count_++] = {state.sourceLabelTable[sourceChannel][id], id};
    }
    std::sort(places_.begin(), places_.begin() + count_);
  }
  // Records where the labels up to position limit land: at landing(position) for a label on a
  // command start. A label that points inside a command names no command of the target.
  template <typename Landing>
  void MeetUpTo(size_t limit, const CommandStarts& starts, Landing&& landing, TargetChannel target,
                ConverterState& state) {
    for (; next_ < count_ && places_[next_].position <= limit; ++next_) {
      const Place& place = places_[next_];
      if (starts.IsStart(place.position)) {
        state.targetLabelTable[target][place.id] = static_cast<uint16_t>(landing(place.position));
      }
    }
  }

 private:
  struct Place {
    uint16_t position;
    uint8_t id;
    auto operator<=>(const Place&) const = default;
  };
  std::array<Place, kMaxLabels> places_{};
  size_t count_ = 0;
  size_t next_ = 0;
};

void RecodeCommand(std::span<const uint8_t> command, const TargetCopy& copy, TargetWriter& out) {
  const bool ssgSource = IsSsgChannel(copy.sourceChannel);
  switch (command[0]) {
    case command::kSsgVoice:
      out.Put(command::kFmVoice);
      out.Put(MapVoice(*copy.voiceMap, command[1]));
      return;
    case command::kVolume:
      out.Put(command::kVolume);
      out.Put(ScaleVolume(command[1], ssgSource, copy.settings->volume));
      return;
    case command::kDetune:
      out.Put(command::kDetune);
      out.Put(static_cast<uint8_t>(command[1] + static_cast<uint8_t>(copy.settings->detune)));
      return;
    case command::kTimed:
      out.Put(command::kRest);
      out.Put(command.subspan(1));
      return;
    default:
      // 83, 84 and 88 must not sound twice; labels only FM1 carries.
      return;
  }
}

}  // namespace

TargetPrefixes BuildTargetPrefixes(const ConversionPlan& plan) {
  TargetPrefixes prefixes;
  for (int t = 0; t < kTargetCount; ++t) {
    const TargetSettings& target = plan.targets[t];
    TargetPrefix& prefix = prefixes[t];
    prefix.bytes = {command::kDetune, static_cast<uint8_t>(target.detune), command::kRest,
                    target.delay};
    prefix.length = target.delay >= 1 && target.delay <= kLongestDelay ? 4 : 2;
  }
  return prefixes;
}

uint8_t ScaleVolume(uint8_t value, bool ssgSource, uint8_t percent) {
  unsigned scaled;
  if (ssgSource) {
    scaled = ((8u * value + 7u) * percent & 0xFFFFu) / 100u;
  } else {
    scaled = unsigned{value} * percent / 100u;
  }
  if (scaled > kLoudest) scaled = percent >= 100 ? kLoudest : 0;
  return static_cast<uint8_t>(scaled);
}

void SetEmptyChannelFlags(const SongHeader& header, const ConversionPlan& plan,
                          ConverterState& state) {
  for (int k = 0; k < kEmptiableChannelCount; ++k) {
    const int channel = kFirstEmptiableChannel + k;
    bool empty = header.StreamLength(channel) == 0;
    if (IsSsgChannel(channel)) empty = empty || plan.ssgKilled[channel - kSsg1Channel];
    state.emptyChannelFlags[k] = empty;
  }
}

uint8_t MapVoice(const std::array<uint8_t, kVoiceMapSize>& voiceMap, uint8_t ssgVoice) {
  return voiceMap[std::min<size_t>(ssgVoice, kSharedVoiceEntry)];
}

int SourceChannelOf(const TargetSettings& target) {
  if (target.source == kNoSource || target.source > kSourceChannelCount) return -1;
  return target.source - 1;
}

std::array<bool, kTargetCount> ChooseBuiltTargets(const SongHeader& header,
                                                  const ConversionPlan& plan) {
  std::array<bool, kTargetCount> built{};
  bool previousBuilt = true;
  for (int t = 0; t < kTargetCount; ++t) {
    const int pairedFm = kFm1Channel + t;
    const int source = SourceChannelOf(plan.targets[t]);
    // A source without data has no head to copy: that target goes out empty as well.
    previousBuilt = previousBuilt && header.StreamLength(pairedFm) != 0 && source >= 0 &&
                    header.StreamLength(source) != 0;
    built[t] = previousBuilt;
  }
  return built;
}

size_t BuildTargetStream(const TargetCopy& copy, std::span<uint8_t> area, ConverterState& state) {
  const auto source = copy.source;
  TargetWriter out(area);
  out.Put(source.first(kChannelHeadSize));
  out.Put(copy.prefix->Bytes());
  const bool ssgSource = IsSsgChannel(copy.sourceChannel);
  out.Set(kHeadVolume, ScaleVolume(source[kHeadVolume], ssgSource, copy.settings->volume));
  if (ssgSource) {
    out.Set(kHeadVoice, MapVoice(*copy.voiceMap, source[kHeadVoice]));
    out.Set(kHeadSsgCarried, 0);
  }
  // Commands copied as they stand are put out a run at a time, up to the next one re-coded.
  CommandStarts found;
  if (copy.starts == nullptr) found.Find(source, copy.n);
  const CommandStarts& starts = copy.starts != nullptr ? *copy.starts : found;
  LabelCursor labels(state, copy.sourceChannel);
  size_t runStart = kChannelHeadSize;
  const auto landing = [&](size_t position) { return out.length() + (position - runStart); };
  starts.ForEachOf(source, kRecodedCommands, [&](size_t position) {
    labels.MeetUpTo(position, starts, landing, copy.target, state);
    out.Put(source.subspan(runStart, position - runStart));
    const size_t length = CommandLength(source, position, copy.n);
    RecodeCommand(source.subspan(position, length), copy, out);
    runStart = position + length;
    return true;
  });
  labels.MeetUpTo(starts.end(), starts, landing, copy.target, state);
  out.Put(source.subspan(runStart, starts.end() - runStart));
  out.Set(kHeadTargetMark, 1);
  return out.length();
}

size_t RewriteFm1Stream(std::span<const uint8_t> fm1, std::span<uint8_t> area,
                        ConverterState& state) {
  const auto places = std::span(state.labelPlaces).first(state.labelCount);
  // Each label command is taken at its own entry count: n in a song, 9 in one converted before,
  // which then grows by nothing.
  const auto entriesAt = [&](uint16_t place) -> uint32_t {
    return fm1[place + kLabelEntryCountOffset];
  };
  const auto growthBefore = [&](uint16_t position) {
    uint32_t growth = 0;
    for (uint16_t place : places) {
      if (place >= kChannelHeadSize && place < position) {
        growth += 2 * (kMaxLabelEntries - entriesAt(place));
      }
    }
    return growth;
  };
  // An entry the input's command does not hold (fewer than 6) is taken as 10, the first command.
  const auto entryOf = [&](std::span<const uint8_t> label, int channel) {
    return static_cast<uint32_t>(channel) < label[kLabelEntryCountOffset]
               ? ReadWord(label, LabelEntryOffset(channel))
               : static_cast<uint16_t>(kChannelHeadSize);
  };

  // Everything between the label commands is copied as it stands.
  size_t w = 0;
  size_t copied = 0;
  const auto copyUpTo = [&](size_t end) {
    std::copy(fm1.begin() + copied, fm1.begin() + end, area.begin() + w);
    w += end - copied;
  };
  state.labelCommandCount = 0;
  for (uint16_t place : places) {
    copyUpTo(place);
    const auto source = fm1.subspan(place, LabelCommandSize(entriesAt(place)));
    const auto wide = area.subspan(w, kWideLabelCommandSize);
    std::copy_n(source.begin(), kLabelEntryCountOffset, wide.begin());
    wide[kLabelEntryCountOffset] = kMaxLabelEntries;
    // An entry so far past the stream's end that the growth would wrap it round to its start
    // stays as it is: moved, it would name a command it never named.
    const uint16_t own = entryOf(source, kFm1Channel);
    const uint32_t moved = own + growthBefore(own);
    WriteWord(wide, LabelEntryOffset(kFm1Channel),
              moved <= UINT16_MAX ? static_cast<uint16_t>(moved) : own);
    for (int channel = kFm2Channel; channel < kSourceChannelCount; ++channel) {
      const uint16_t entry =
          state.IsEmptyChannel(channel) ? kEmptyStreamCommand : entryOf(source, channel);
      WriteWord(wide, LabelEntryOffset(channel), entry);
    }
    for (int channel = kFm4Channel; channel < kOutputChannelCount; ++channel) {
      WriteWord(wide, LabelEntryOffset(channel), 0);
    }
    state.labelCommandPositions[state.labelCommandCount++] = static_cast<uint16_t>(w);
    w += kWideLabelCommandSize;
    copied = place + source.size();
  }
  copyUpTo(fm1.size());
  return w;
}

void PatchLabelEntries(std::span<uint8_t> rewrittenFm1, const ConverterState& state,
                       const std::array<bool, kTargetCount>& built) {
  for (int m = 0; m < state.labelCommandCount; ++m) {
    const auto label = rewrittenFm1.subspan(state.labelCommandPositions[m], kWideLabelCommandSize);
    for (int t = 0; t < kTargetCount; ++t) {
      const uint16_t entry = built[t] ? state.targetLabelTable[t][m] : kEmptyStreamCommand;
      WriteWord(label, LabelEntryOffset(kFm4Channel + t), entry);
    }
  }
}

}  // namespace fmwiden
