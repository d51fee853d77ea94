/*
 * Returns the state to its defaults, sparing the work buffers.
 */
#include "song/converter_state.h"

namespace fmwiden {

void ResetConverterState(ConverterState& state) {
  // Moved out first: the assignment below would delete them.
  auto workAreas = std::move(state.workAreas);
  state = ConverterState{};
  state.workAreas = std::move(workAreas);
}

}  // namespace fmwiden
