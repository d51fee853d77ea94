/*
 * Gathers text in a buffer of fixed size and hands it to WriteOut in the order it came. Overflow,
 * large texts and flushes all empty the buffer through Drain, which reports failure once a write
 * fell short.
 */
#include "platform/shared/standard_stream.h"

namespace fmwiden {

StandardStreamBuffer::StandardStreamBuffer(size_t bufferSize) {
  buffer_.resize(bufferSize);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool StandardStreamBuffer::Drain() {
  const std::string_view pending(pbase(), static_cast<size_t>(pptr() - pbase()));
  // Only the pointers go back; pending still views the same bytes, so they must not be overwritten
  // before WriteOut returns.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failed_) return false;
  if (!pending.empty() && WriteOut(pending) < pending.size()) failed_ = true;
  return !failed_;
}

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // False only for a buffer of size 0, where sputc would call overflow again without end.
  if (pptr() < epptr()) return sputc(traits_type::to_char_type(c));
  const char single = traits_type::to_char_type(c);
  if (WriteOut(std::string_view(&single, 1)) < 1) {
    failed_ = true;
    return traits_type::eof();
  }
  return c;
}

std::streamsize StandardStreamBuffer::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<size_t>(count);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    traits_type::copy(pptr(), text, size);
    pbump(static_cast<int>(count));
    return count;
  }
  // What the buffer holds goes first; a text too large for it goes out as it is.
  if (!Drain()) return 0;
  // With 5 of 8 bytes held, a text of 6 is gathered after the drain; one of 9 goes straight out.
  if (size <= buffer_.size()) {
    traits_type::copy(pptr(), text, size);
    pbump(static_cast<int>(count));
    return count;
  }
  const size_t written = WriteOut(std::string_view(text, size));
  if (written < size) failed_ = true;
  return static_cast<std::streamsize>(written);
}

int StandardStreamBuffer::sync() {
  return Drain() ? 0 : -1;
}

}  // namespace fmwiden
