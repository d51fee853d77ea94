#include "settings/response_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "messages/warnings.h"
#include "settings/option_parser.h"
#include "settings/response_file_tokens.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// A response file that names itself, directly or through others, would otherwise be read
// without end; and since each file may name up to 32 others, the depth alone does not bound the
// files read.
constexpr int kMaxNesting = 8;
constexpr int kMaxFilesRead = 64;
constexpr std::string_view kResponseExtension = ".RES";
constexpr std::string_view kBackupExtension = ".R$$";
constexpr size_t kReadBlock = 16384;
// Far above any real response file, whose 32 tokens fit in a few hundred bytes: a name that leads
// to something endless is read no further than this.
constexpr uint64_t kMaxReadBytes = 64 * 1024;

// The name /@ looks for: the argument, or beside the songs' file name when /@ stands alone
// after one; without an extension it gets ".RES".
SplitParts ResponseFileParts(std::string_view argument, const ConversionSettings& settings,
                             Charset nameEncoding) {
  std::string name(argument);
  if (argument.empty() && !settings.fileSpec.empty()) {
    SplitParts songs = SplitPath(settings.fileSpec, nameEncoding);
    name = songs.dir + songs.name + std::string(kResponseExtension);
  }
  SplitParts parts = SplitPath(name, nameEncoding);
  if (parts.ext.empty()) parts.ext = kResponseExtension;
  return parts;
}

// Of several directories in RES only the first counts.
void PrepareResponseDirectory(std::string& directory) {
  size_t semicolon = directory.find(';');
  if (semicolon != std::string::npos) directory.resize(semicolon);
  if (!directory.empty()) AddBackslash(directory);
}

// The entry that the name finds, directories and hidden names included: its path as spelled on
// disk, or the name itself when it holds wildcards (found, but no one file to open).
std::optional<std::string> LookUp(const std::string& name, ConversionSettings& settings,
                                  const SettingsServices& services) {
  const std::string native = services.files.StandAlonePath(NativePath(name, services.nameEncoding));
  settings.responseFileName = services.files.ResolvePath(native);
  std::vector<std::string> found = services.files.FindFiles(native, SearchMask::kEverything);
  if (found.empty()) return std::nullopt;
  SplitParts parts = SplitNativePath(native, services.nameEncoding);
  if (HasWildcards(parts.name + parts.ext)) return name;
  // "FOO." finds FOO, which the name alone would not open; the name found is taken as it is.
  settings.responseFileName = services.files.ResolvePath(parts.dir) + found.front();
  return settings.responseFileName;
}

// The tokens of the file, or none when it cannot be read as a file (a directory, a wildcard
// name), which is said: nothing of a file read halfway is applied.
std::vector<std::string> ReadTokens(const std::string& name, const SettingsServices& services) {
  const SplitParts parts = SplitPath(name, services.nameEncoding);
  if (HasWildcards(parts.name + parts.ext)) {
    Warn(services, name + " not read: a response file is named without wildcards");
    return {};
  }
  ResponseFileTokenizer tokenizer(services.nameEncoding);
  try {
    std::unique_ptr<InputFile> file = services.files.OpenForReading(name);
    std::vector<uint8_t> buffer(kReadBlock);  // not on the stack, which may be small
    uint64_t offset = 0;
    while (size_t got = file->ReadAt(offset, buffer)) {
      if (offset >= kMaxReadBytes) {
        Warn(services,
             name + ": only the first " + std::to_string(kMaxReadBytes) + " bytes are read");
        break;
      }
      got = std::min<uint64_t>(got, kMaxReadBytes - offset);
      offset += got;
      if (!tokenizer.Feed({reinterpret_cast<const char*>(buffer.data()), got})) break;
    }
  } catch (const FileError& error) {
    // A device, a FIFO or a directory of that name is not read (a device could send anything,
    // without end), nor a file that cannot be: said, and the run goes on without it.
    Warn(services, name + " not read: " + error.reason);
    return {};
  }
  tokenizer.Finish();
  for (size_t line : tokenizer.cutLines()) {
    Warn(services, name + ": line " + std::to_string(line) + " is longer than " +
                       std::to_string(kResponseLineCharacters) +
                       " characters; the rest of it is ignored");
  }
  if (tokenizer.tokensLeftOut()) {
    Warn(services, name + ": only the first " + std::to_string(kMaxResponseTokens) +
                       " tokens are used; the rest is ignored");
  }
  return tokenizer.tokens();
}

// The former file, when there is one, is kept as the backup: given a second name, never read.
// Neither name may lead to an input: the output refuses its first write then, before the backup
// is made, and the backup its name.
void WriteWhole(FileSystem& files, const std::string& path, std::string_view content,
                const std::string* backup, std::span<const FileIdentity> inputs) {
  std::unique_ptr<OutputFile> output = files.CreateAtomically(path, nullptr, inputs);
  output->Write({reinterpret_cast<const uint8_t*>(content.data()), content.size()});
  if (backup != nullptr) files.KeepBackup(output->Path(), *backup, inputs);
  output->Commit();
}

bool Exists(std::string_view directory, const std::string& name, const SettingsServices& services) {
  std::string path = std::string(directory) + name;
  for (const std::string& found : services.files.FindFiles(path, SearchMask::kEverything)) {
    // The name may hold wildcard characters of its own: only the name itself counts.
    if (services.files.CompareNames(found, name, services.nameEncoding) == 0) return true;
  }
  return false;
}

}  // namespace

OptionOutcome ReadResponseFile(std::string_view argument, ConversionSettings& settings,
                               const SettingsServices& services, ResponseFileReading& reading) {
  SplitParts parts = ResponseFileParts(argument, settings, services.nameEncoding);
  std::string name = parts.dir + parts.name + parts.ext;
  if (reading.nesting >= kMaxNesting) {
    if (!std::exchange(reading.nestingTold, true)) {
      Warn(services,
           name + " not read: response files nest deeper than " + std::to_string(kMaxNesting));
    }
    return OptionOutcome::kApplied;
  }
  if (reading.filesRead >= kMaxFilesRead) {
    if (!std::exchange(reading.filesReadTold, true)) {
      Warn(services, name + " not read: more than " + std::to_string(kMaxFilesRead) +
                         " response files for one /@");
    }
    return OptionOutcome::kApplied;
  }

  std::optional<std::string> found = LookUp(name, settings, services);
  std::string lookedIn = settings.responseFileName;
  // /R writes the file of "/@" alone into the output directory: an /O before it is looked in.
  if (!found && argument.empty() && !settings.outputDirectory.empty()) {
    found = LookUp(settings.outputDirectory + parts.name + parts.ext, settings, services);
    lookedIn += ", " + settings.responseFileName;
  }
  if (!found) {
    PrepareResponseDirectory(settings.responseDirectory);
    if (parts.dir.empty() && !settings.responseDirectory.empty()) {
      found = LookUp(settings.responseDirectory + parts.name + parts.ext, settings, services);
      lookedIn += ", " + settings.responseFileName;
    }
    if (!found) {
      Warn(services, "response file " + parts.name + parts.ext + " not found (looked for " +
                         lookedIn + "); /@ ignored");
      return OptionOutcome::kApplied;
    }
  }
  // Found is read, as the screen says, also when it cannot be opened as a file.
  settings.responseFileRead = true;

  ++reading.filesRead;
  ++reading.nesting;
  OptionOutcome outcome = OptionOutcome::kApplied;
  for (const std::string& token : ReadTokens(*found, services)) {
    if (!IsOptionToken(token, services.files)) {
      AddFileSpec(token, settings);
    } else if (outcome = ParseOption(token, settings, services, reading);
               outcome != OptionOutcome::kApplied) {
      break;
    }
  }
  --reading.nesting;
  return outcome;
}

void WriteResponseFile(std::string_view directory, std::string_view songName,
                       std::string_view songExt, const ConversionSettings& settings,
                       const SettingsServices& services, std::span<const FileIdentity> inputs) {
  const std::string base = std::string(directory) + std::string(songName);
  const std::string name = base + std::string(kResponseExtension);
  // The former file is kept whole beside the new one before anything replaces it.
  const std::string backup = base + std::string(kBackupExtension);
  const bool former =
      Exists(directory, std::string(songName) + std::string(kResponseExtension), services);
  WriteWhole(services.files, name, ResponseFileText(songName, songExt, settings),
             former ? &backup : nullptr, inputs);
}

}  // namespace fmwiden
