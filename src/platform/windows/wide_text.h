// UTF-8 inside the program, UTF-16 for the wide-character calls of Windows.
#pragma once

#include <string>
#include <string_view>

namespace fmwiden {

// Bytes that are no UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace fmwiden
