// The layout of a KIV song file: the magic that tells its kind, the 60-byte header of 30 words, the
// preamble, one command stream per channel and the trailing part. Nothing else fixes where a part
// of the file lies.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace fmwiden {

enum class SongKind : uint8_t {
  kOpnSong = 1,                 // "KIv": a song for the OPN, to convert
  kOpnSongAlternate = 2,        // "Tam": the same, under its other magic
  kConvertedSong = 3,           // "tam": already OPNA data, the normal output magic
  kConvertedSongAlternate = 4,  // "TaM": already OPNA data
  kConvertedLargeSong = 5,      // "K86": OPNA data above the size limit, the large output magic
  kNotSong = 255,               // any other magic
};

inline constexpr size_t kMagicSize = 3;
// A magic shorter than three bytes names no song.
SongKind SongKindOf(std::span<const uint8_t> magic);
// 86 data within the loader's limit: a song converted before, which may be converted again.
inline constexpr bool Is86Data(SongKind kind) {
  return kind == SongKind::kConvertedSong || kind == SongKind::kConvertedSongAlternate;
}

inline constexpr std::array<uint8_t, kMagicSize> kOpnaMagic = {'t', 'a', 'm'};
inline constexpr std::array<uint8_t, kMagicSize> kLargeOpnaMagic = {'K', '8', '6'};

// The channels in the order of the header's length words, of the streams in the file and of the
// entries of a label command. An input file holds the first six.
enum SongChannel : int {
  kFm1Channel = 0,
  kFm2Channel,
  kFm3Channel,
  kSsg1Channel,
  kSsg2Channel,
  kSsg3Channel,
  kFm4Channel,
  kFm5Channel,
  kFm6Channel,
};
inline constexpr int kSourceChannelCount = 6;
inline constexpr int kOutputChannelCount = 9;

// "FM1" to "FM6", "SSG1" to "SSG3".
inline constexpr std::string_view ChannelName(int channel) {
  constexpr std::string_view kNames[kOutputChannelCount] = {"FM1",  "FM2", "FM3", "SSG1", "SSG2",
                                                            "SSG3", "FM4", "FM5", "FM6"};
  return kNames[channel];
}

inline constexpr bool IsSsgChannel(int channel) {
  return channel >= kSsg1Channel && channel <= kSsg3Channel;
}

inline constexpr size_t kHeaderSize = 60;
inline constexpr int kHeaderWordCount = 30;
inline constexpr uint64_t kHeaderOffset = kMagicSize;
inline constexpr uint64_t kPreambleOffset = kHeaderOffset + kHeaderSize;

// Word indices the converter gives a meaning.
inline constexpr int kFirstLengthWord = 4;  // FM1's; the other channels follow in channel order
inline constexpr int kFirstPreambleSizeWord = 19;
inline constexpr int kPreambleSizeWordCount = 9;

struct SongHeader {
  std::array<uint16_t, kHeaderWordCount> words{};

  uint16_t StreamLength(int channel) const { return words[kFirstLengthWord + channel]; }
  void SetStreamLength(int channel, uint16_t length) { words[kFirstLengthWord + channel] = length; }
  // n: the number of entries of a label command in the input's streams.
  uint32_t LabelEntryCount() const { return uint32_t{words[0]} + words[1]; }
  // P: the size of the preamble.
  uint32_t PreambleSize() const;
  // The six input streams, which lie back to back after the preamble.
  uint32_t ChannelAreaSize() const;
  // Where the input stream of a source channel begins, counted from the start of the channel area.
  uint32_t StreamPlace(int channel) const;
  uint32_t FmTotal() const;
  uint32_t SsgTotal() const;

  bool operator==(const SongHeader&) const = default;
};

SongHeader ParseSongHeader(std::span<const uint8_t, kHeaderSize> bytes);
std::array<uint8_t, kHeaderSize> SerializeSongHeader(const SongHeader& header);

inline constexpr size_t kChannelHeadSize = 10;  // the first command starts here
inline constexpr int kHeadVolume = 0;
inline constexpr int kHeadVoice = 1;
inline constexpr int kHeadSsgCarried = 8;  // cleared when an SSG part moves to FM
inline constexpr int kHeadTargetMark = 9;

// A channel without data in the output: a head and the single command FF.
enum class EmptyForm : uint8_t { kFm, kSsg, kTarget };
inline constexpr size_t kEmptyStreamSize = 11;
inline constexpr uint16_t kEmptyStreamCommand = kChannelHeadSize;  // where its FF stands
std::span<const uint8_t, kEmptyStreamSize> EmptyChannelStream(EmptyForm form);

}  // namespace fmwiden
