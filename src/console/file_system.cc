/*
 * Joins path and reason into one what() text.
 */
#include "console/file_system.h"

#include <utility>

namespace fmwiden {

// The base initialises first, so its message is built before the moves.
FileError::FileError(std::string path_, std::string reason_)
    : std::runtime_error(path_ + ": " + reason_),
      path(std::move(path_)),
      reason(std::move(reason_)) {}

}  // namespace fmwiden
