// The process environment, as the program reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fmwiden {

// Two look-ups for two kinds of variable: the program's own (RES), whose name may be in any case
// and whose value counts upper-cased, and the terminal's (TERM, NO_COLOR), taken as they stand.

// The value of the first entry whose name is `name` (ASCII letters compared without regard to
// case), upper-cased in a-z; empty when no entry has that name.
std::string UpperCasedEnvValue(const std::vector<std::string>& environment, std::string_view name);

// The value of the first entry whose name is exactly `name`, case and all, as it stands; nothing
// when no entry has that name.
std::optional<std::string_view> ExactEnvValue(const std::vector<std::string>& environment,
                                              std::string_view name);

// Whether NO_COLOR is set and not empty: the screen goes without colours and blink.
bool AsksForNoColour(const std::vector<std::string>& environment);

// The locale of the messages as gettext reads it: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty; nothing when none is.
std::optional<std::string_view> MessagesLocale(const std::vector<std::string>& environment);

}  // namespace fmwiden
