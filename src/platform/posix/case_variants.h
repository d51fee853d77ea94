// Finding a name in a directory without regard to the case of ASCII letters. A batch asks this for
// every new output file in one directory; reading that directory each time would cost more than
// the conversion itself, so the names of the directory asked about last are kept, and followed
// (directory_changes.h) until another directory is asked about: on Linux the system tells of each
// change, elsewhere a changed directory is read again. A directory that cannot be followed is read
// on every look-up.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/directory_changes.h"
#include "platform/posix/location.h"
#include "text/charset.h"

namespace fmwiden {

class CaseVariants {
 public:
  // locate: where the system finds a directory named by its path (location.h); by default the
  // path itself.
  using Locator = std::function<Location(const std::string&)>;
  explicit CaseVariants(Charset nameEncoding, Locator locate = nullptr);
  ~CaseVariants();
  CaseVariants(const CaseVariants&) = delete;
  CaseVariants& operator=(const CaseVariants&) = delete;

  // The directory's own spelling of name when name is there in another case: the first such entry
  // in byte order, so that the choice does not depend on the order of the directory. None when
  // the directory holds no such entry or cannot be read. status, when given, is the directory's
  // as stat gives it, taken just before.
  std::optional<std::string> Find(const std::string& directory, std::string_view name,
                                  const struct stat* status = nullptr);

  struct Entry {
    bool known = false;  // false: the directory cannot be held; the caller looks for itself
    std::optional<std::string> name;  // name itself when it is there as spelled, else as Find
  };
  // The same look-up, also telling whether name is there as spelled, in one look at the changes
  // when the directory is held: the watch on it tells when it goes or is moved away.
  Entry Lookup(const std::string& directory, std::string_view name);

 private:
  void Hold(const std::string& directory);
  void Load(const std::string& directory);
  Entry ReadOnce(const std::string& directory, std::string_view name);
  Entry Variant(const std::string& folded) const;
  void Forget();
  void FollowChanges();

  Location Where(const std::string& directory) const;

  Charset nameEncoding_;
  Locator locate_;
  DirectoryChanges changes_;
  std::string askedOnce_;  // the directory last asked about while none was held
  bool current_ = false;   // entries_ holds the names of directory_ as they are now
  std::string directory_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::set<std::pair<std::string, std::string>> entries_;  // (folded, as on disk)
};

}  // namespace fmwiden
