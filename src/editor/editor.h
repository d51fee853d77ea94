// The full-screen settings editor of editor mode.
#pragma once

#include "platform/services.h"
#include "settings/conversion_settings.h"

namespace fmwiden {

// Shows the settings of the one file to convert and lets the user change them with the cursor
// keys. Returns when the user confirms; ESC (with escapeCancels) ends the program with exit code 2.
void EditSettings(ConversionSettings& settings, Services& services);

}  // namespace fmwiden
