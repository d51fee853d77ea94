// The facts of a run, apart from the settings that steer it and the plan of each conversion
// (song/conversion_plan.h): whether it goes through more than one file, the outputs it has made so
// far, the files it has read, and the converter's state, whose work areas are kept from file to
// file.
#pragma once

#include <string>
#include <vector>

#include "driver/written_outputs.h"
#include "platform/file_system.h"
#include "song/converter_state.h"
#include "text/charset.h"

namespace fmwiden {

struct RunContext {
  // Outputs are one name as the file system's look-up has them (FileSystem::CompareNames)...
  RunContext(const FileSystem& files, Charset nameEncoding, bool multipleFiles = false)
      : multipleFiles(multipleFiles), written(files, nameEncoding) {}
  // ... or when they differ in the case of ASCII letters alone.
  explicit RunContext(Charset nameEncoding, bool multipleFiles = false)
      : multipleFiles(multipleFiles), written(nameEncoding) {}

  // Two files or more: a refusal is told, the pause follows and the run goes on; each song that is
  // no 86 data is asked for when the run pauses.
  bool multipleFiles;
  // An output among them is never replaced by a later file of the run.
  WrittenOutputs written;
  ConverterState converter;
  // The song files of the run, whose identities are taken when first needed (KnowInputs,
  // conversion_run.h): at the first output whose name a file stands at, before anything could
  // replace it, else before the response file. An output given a free name replaces nothing, so a
  // batch into a fresh folder looks at no input twice. inputsKnown: taken, or nothing to take.
  std::vector<std::string> inputPaths;
  bool inputsKnown = true;
  // Known, no response file or backup the run writes replaces one of them.
  std::vector<FileIdentity> inputs;
  // Those of them that are read when their turn comes: no output replaces one. A song whose
  // output takes its own name (_ONG.KIV of an earlier run, matched again) is refused before it is
  // read, so the output of its song may replace it, as it did when the song was converted first.
  std::vector<FileIdentity> inputsToRead;
  // The outputs put in place so far, also when a break ends the run at the pause after one.
  int filesConverted = 0;
  // A run of one file: the code that its refusal or file error ends the run with.
  int endCode = 0;
  // The questions that met the end of standard input, or a script that sent no answer, each
  // taken as N: the files they left unconverted, and which questions they were.
  int filesUnanswered = 0;
  bool inputSentNoAnswer = false;
  bool batchQuestionUnanswered = false;
  bool already86QuestionUnanswered = false;
  // A wait for keys that the screen does not show (/NM in a batch) has been told.
  bool hiddenWaitTold = false;
  // The waits for a key so far: what was read ahead before one is read again (read_ahead.h).
  int keyWaits = 0;
};

}  // namespace fmwiden
