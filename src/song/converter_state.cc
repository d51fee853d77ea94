#include "song/converter_state.h"

namespace fmwiden {

void ResetConverterState(ConverterState& state) {
  state = ConverterState{};
}

}  // namespace fmwiden
