/*
 * Decides whether an occupant may be replaced and gives the first reason against it; no value
 * means it may. The four-step order lies in RefusalOf, which takes the verdict of RefusalOfLook
 * before it compares any file.
 */
#include "platform/shared/occupant_refusal.h"

#include <algorithm>

namespace fmwiden {

std::optional<std::string> RefusalOfLook(const OccupantLook& look, const RefusalWords& words) {
  if (look.kind == OccupantKind::kDirectory) return words.isDirectory;
  if (look.kind == OccupantKind::kOther) return std::string(kNotRegularFile);
  return look.failure;
}

std::optional<std::string> RefusalOf(const OccupantLook& look,
                                     const std::optional<FileIdentity>& source,
                                     std::span<const FileIdentity> inputs,
                                     const std::function<bool(const FileIdentity&)>& isFile,
                                     const RefusalWords& words) {
  if (auto refusal = RefusalOfLook(look, words)) return refusal;
  // Asked only after the look's refusal: a failed look can leave the kind at kNothing, and would
  // pass here as a free name.
  if (look.kind == OccupantKind::kNothing || look.kind == OccupantKind::kLinkToNothing) {
    return std::nullopt;
  }
  if (source && isFile(*source)) return std::string(kLeadsToSource);
  if (std::any_of(inputs.begin(), inputs.end(), isFile)) return std::string(kLeadsToInput);
  if (!look.writable) return words.notWritable;
  return std::nullopt;
}

}  // namespace fmwiden
