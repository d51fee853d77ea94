// What the platform of every system does alike: the arguments and environment found at the start,
// the messages in the language they choose, the console taken over at the first call (its
// keyboard with it), the C++ streams written through the system's own buffers, and all of it
// given back on the way out. Each system's platform.cc gives what it finds and how its console is
// opened.
#pragma once

#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/platform.h"

namespace fmwiden {

// std::cout and std::cerr written through output and error while this lives.
class StreamsThrough {
 public:
  StreamsThrough(std::streambuf& output, std::streambuf& error)
      : savedOutput_(std::cout.rdbuf(&output)), savedError_(std::cerr.rdbuf(&error)) {}
  ~StreamsThrough() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(savedOutput_);
    std::cerr.rdbuf(savedError_);
  }
  StreamsThrough(const StreamsThrough&) = delete;
  StreamsThrough& operator=(const StreamsThrough&) = delete;

 private:
  std::streambuf* savedOutput_;
  std::streambuf* savedError_;
};

// PlatformConsole: the system's Console and Keyboard in one (system_console.h).
template <typename PlatformConsole>
class SystemPlatform : public Platform {
 public:
  const std::vector<std::string>& Arguments() const override { return arguments_; }
  const std::vector<std::string>& Environment() const override { return environment_; }
  const Catalogue& Messages() const override { return messages_; }
  Console& TakeConsole() override {
    if (!console_) OpenConsole(console_);
    return *console_;
  }
  Keyboard& TakeKeyboard() override {
    TakeConsole();
    return *console_;
  }
  void Restore() override {
    if (console_) console_->Restore();
    std::cout.flush();
    std::cerr.flush();
  }

 protected:
  // systemLanguage: the language the system names where LANGUAGE names none (MessageLanguage).
  SystemPlatform(std::vector<std::string> arguments, std::vector<std::string> environment,
                 std::optional<std::string_view> (*systemLanguage)(
                     const std::vector<std::string>& environment))
      : arguments_(std::move(arguments)),
        environment_(std::move(environment)),
        messages_(CatalogueFor(MessageLanguage(ExactEnvValue(environment_, "LANGUAGE"),
                                               systemLanguage(environment_)))) {}
  // Opens the console into console: once, at the first call for it.
  virtual void OpenConsole(std::optional<PlatformConsole>& console) = 0;
  // Gives the console back and lets it go, before what it writes to is closed.
  void ReleaseConsole() {
    Restore();
    console_.reset();
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  Catalogue messages_;
  std::optional<PlatformConsole> console_;
};

}  // namespace fmwiden
