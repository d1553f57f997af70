// The run driver: one screening run, its phases in their fixed order, every console message
// and every stop. Only this layer prints; the layers below return values that it turns into
// messages. A run ends normally after errors too.
#pragma once

#include "text/crlf_writer.h"

namespace stockscreen {

// Runs the screening for the process arguments, printing to `console`.
void runScreening(int argc, const char* const* argv, CrLfWriter& console);

}  // namespace stockscreen
