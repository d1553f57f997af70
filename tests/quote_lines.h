// The first line of a quote file, as the tests write it into the quote files they make.
#pragma once

#include <string>

namespace stockscreen::testing {

// The header line of a quote file, with LF.
inline const std::string kQuoteHeader = "CODE,NAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\n";

}  // namespace stockscreen::testing
