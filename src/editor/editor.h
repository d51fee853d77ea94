// The full-screen settings editor of editor mode.
#pragma once

#include "platform/services.h"
#include "settings/conversion_settings.h"

namespace fmwiden {

// How editing ended. Only kEdited converts the file; on the others the editor's screen is gone
// and the driver says why the file was left.
enum class [[nodiscard]] EditResult{
    kEdited,          // the user confirmed the settings
    kCancelled,       // ESC, where it cancels (escapeCancels)
    kScreenTooSmall,  // the console has fewer than 80 x 24 cells: nothing was shown
    kNoScreen,        // keys typed at a terminal that shows no screen: nothing was shown
};

// Shows the settings of the one file to convert and lets the user change them with the cursor
// keys; settings.fileSpec becomes the file's full name, as the editor shows it.
EditResult EditSettings(ConversionSettings& settings, Services& services);

}  // namespace fmwiden
