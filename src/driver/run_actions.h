// What a conversion and a look into a song file (--info) do differently, behind one interface
// chosen once per file: the road through the file (conversion_run.cc) is the same for both. Where
// it asks, puts the output in place or ends, it turns to RunActions. ConvertActions asks the user,
// writes the output and shows how the file went; LookActions writes nothing, notes each question
// and answers it as the conversion would with someone there to answer Y, and fills a report.
// The user's word on the song while it is converted (RunConsent) turns to the part of them that a
// worker converting the song ahead of its turn has too (SongActions, read_ahead.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/refusal_messages.h"
#include "driver/run_context.h"
#include "driver/song_report.h"
#include "platform/file_system.h"
#include "platform/services.h"
#include "settings/conversion_settings.h"
#include "song/conversion_plan.h"
#include "song/song_conversion.h"
#include "song/song_format.h"
#include "song/song_refusal.h"

namespace fmwiden {

struct FileNames {
  std::string given;   // as the search found it: what the lines of standard error name
  std::string input;   // absolute, spelled as on disk
  std::string output;  // absolute, spelled as on disk as far as it exists, once looked up
};

// What stands at the output's name, when it is a song not converted yet: someone's own song, which
// an output never replaces. Asked before anything is read or asked: of the file the output looked
// at, or where it does not look for itself, of the file at the name. A file that cannot be read
// there is left to the output's own checks.
std::optional<Refusal> RefusalOfSongAtOutput(OutputFile& output, const FileNames& names,
                                             Services& services);

// What the user's word on a song turns to while the song is converted (RunConsent): the
// questions, and where the accepted song goes.
class SongActions {
 public:
  virtual ~SongActions() = default;

  // A question about the song, put only when messages are on.
  virtual Answer Ask(Question question) = 0;
  // The question of a batch with pauses, put to each song that is no 86 data, shown or not.
  virtual Answer AskAboutThisFile() = 0;

  // The output the accepted song would be, for a report; a conversion notes nothing.
  virtual void NoteOutput(const SongConversion& /*conversion*/, LargeSong /*largeSong*/) {}
  // Where the accepted song is written: output, or nowhere.
  virtual SongOutput* OutputOf(SongOutput& output) = 0;
};

// The run's word on one song, given as the settings want it: asked of the actions (questions only
// with messages on, the batch's question in a batch with pauses), or given unasked.
class RunConsent final : public SongConsent {
 public:
  RunConsent(const ConversionSettings& settings, bool multipleFiles, SongActions& actions,
             SongOutput& output)
      : settings_(settings), multipleFiles_(multipleFiles), actions_(actions), output_(output) {}

  bool ConvertAgain() override;
  bool ConvertLarge() override;
  SongOutput* OutputOf(const SongConversion& conversion, LargeSong largeSong) override;

  // To the last question the conversion asked.
  Answer answer() const { return answer_; }
  // The batch's question, answered otherwise than Y.
  const std::optional<Answer>& withheld() const { return withheld_; }
  // Accepted, and handed to the actions for its output.
  bool reachedOutput() const { return reachedOutput_; }
  LargeSong largeSong() const { return largeSong_; }

 private:
  // With messages off nobody could see the question: the answer is N.
  Answer Ask(Question question);

  const ConversionSettings& settings_;
  bool multipleFiles_;
  SongActions& actions_;
  SongOutput& output_;
  Answer answer_ = Answer::kYes;
  std::optional<Answer> withheld_;
  bool reachedOutput_ = false;
  LargeSong largeSong_ = LargeSong::kNo;
};

class RunActions : public SongActions {
 public:
  // What the road met, for a report; a conversion notes nothing. The names as far as they are
  // known; the input before its output is weighed; what Prepare found.
  virtual void NoteNames() {}
  virtual void NoteInput(InputFile& /*input*/) {}
  // Instead of NoteInput, for a file too large to be a song: its size.
  virtual void NoteTooLarge(uint64_t /*size*/) {}
  virtual void NotePrepared(const SongConversion& /*conversion*/, SongRefusal /*prepared*/) {}
  // What a worker's look noted of the song's conversion ahead of its turn (song_ahead.h), in
  // place of NotePrepared and NoteOutput.
  virtual void NoteAhead(const SongReport& /*noted*/) {}
  // Puts the output of the song written in place, unless a song not converted yet has taken its
  // name by then (RefusalOfSongAtOutput).
  virtual std::optional<Refusal> PutInPlace(InputFile& input, OutputFile& output) = 0;

  // How the file went: the outcome, or the end of a run of one file.
  virtual FileOutcome Converted() = 0;
  virtual FileOutcome Refused(const Refusal& refusal) = 0;
  virtual FileOutcome Failed(const FileError& error) = 0;
};

class ConvertActions final : public RunActions {
 public:
  ConvertActions(const FileNames& names, const ConversionSettings& settings, RunContext& run,
                 Services& services)
      : names_(names), settings_(settings), run_(run), services_(services) {}

  Answer Ask(Question question) override;
  Answer AskAboutThisFile() override;
  SongOutput* OutputOf(SongOutput& output) override;
  std::optional<Refusal> PutInPlace(InputFile& input, OutputFile& output) override;
  FileOutcome Converted() override;
  FileOutcome Refused(const Refusal& refusal) override;
  FileOutcome Failed(const FileError& error) override;

 private:
  // The key's answer to the question (none: the question of a batch with pauses); an input at
  // its end is noted in the run.
  Answer ReadAnswer(std::optional<Question> question);
  // Before the first wait for a key at a terminal that nothing on the screen shows: said at once
  // on standard error, with the option that spares it.
  void TellHiddenWait();
  // The pause after a file of a batch.
  void Pause();
  void ShowWithFilename(const Text& message);
  // The line of standard error that names the file and what became of it.
  void TellUnconverted(std::string_view what);
  // A run of one file ends with the code (run.endCode); a batch pauses and goes on with the next
  // file.
  FileOutcome EndOrPause(int exitCode, FileOutcome outcome);

  const FileNames& names_;
  const ConversionSettings& settings_;
  RunContext& run_;
  Services& services_;
};

class LookActions final : public RunActions {
 public:
  LookActions(const FileNames& names, const ConversionPlan& plan, SongReport& report)
      : names_(names), plan_(plan), report_(report) {}

  void NoteNames() override;
  void NoteInput(InputFile& input) override;
  void NoteTooLarge(uint64_t size) override;
  void NotePrepared(const SongConversion& conversion, SongRefusal prepared) override;
  void NoteAhead(const SongReport& noted) override;
  Answer Ask(Question question) override;
  Answer AskAboutThisFile() override;
  void NoteOutput(const SongConversion& conversion, LargeSong largeSong) override;
  SongOutput* OutputOf(SongOutput& output) override;
  std::optional<Refusal> PutInPlace(InputFile& input, OutputFile& output) override;
  FileOutcome Converted() override;
  FileOutcome Refused(const Refusal& refusal) override;
  FileOutcome Failed(const FileError& error) override;

 private:
  const FileNames& names_;
  const ConversionPlan& plan_;
  SongReport& report_;
};

}  // namespace fmwiden
