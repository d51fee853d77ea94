// The output files a run has written, so that a later song whose output name is the same (X1.KIV
// and Y1.KIV both give _1.KIV; song.kiv and SONG.KIV are one name to the file look-up) does not
// replace what an earlier song of the run made.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/charset.h"

namespace fmwiden {

class WrittenOutputs {
 public:
  // Names are one as the file system's look-up has them (FileSystem::CompareNames).
  WrittenOutputs(const FileSystem& files, Charset nameEncoding)
      : written_(NameOrder{&files, nameEncoding}) {}
  // Names are one when they differ in the case of ASCII letters alone.
  explicit WrittenOutputs(Charset nameEncoding) : written_(NameOrder{nullptr, nameEncoding}) {}

  // The input whose conversion wrote this output earlier in the run, the case of its letters
  // aside; nothing when none did.
  std::optional<std::string> WrittenFrom(std::string_view output) const;
  void Record(std::string_view output, std::string_view input);

 private:
  struct NameOrder {
    const FileSystem* files;
    Charset nameEncoding;
    bool operator()(const std::string& a, const std::string& b) const;
  };
  // The output, and the input of the first one: ordered by the file system's rule, a batch looks
  // each output up at once instead of comparing it with every output before it.
  std::map<std::string, std::string, NameOrder> written_;
};

}  // namespace fmwiden
