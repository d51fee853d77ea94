// The program's own texts that tests of several rooms compare against, spelled out here once
// rather than taken from the program, in UTF-8 as a pipe or the terminal shows them.
#pragma once

#include <string>
#include <string_view>

namespace fmwiden::testing {

// The program's name and version, as the editor's frame shows it.
inline constexpr std::string_view kProgramTitle =
    " OPN to OPNA Data converter ＦＭＷＩＤＥＮ   Version 1.03";

// The first line of every message screen and of the usage text, without its line end.
inline const std::string kBannerLine = std::string(kProgramTitle) + "      By  ＬＯＭＡＮ";

}  // namespace fmwiden::testing
