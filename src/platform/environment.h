// The process environment, as the program reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fmwiden {

// The value of the first entry whose name is `name` (ASCII letters compared without regard to
// case), upper-cased in a-z; empty when no entry has that name.
std::string GetEnvValue(const std::vector<std::string>& environment, std::string_view name);

// The value of the first entry whose name is exactly `name`, case and all, as it stands; nothing
// when no entry has that name.
std::optional<std::string_view> EnvironmentValue(const std::vector<std::string>& environment,
                                                 std::string_view name);

}  // namespace fmwiden
