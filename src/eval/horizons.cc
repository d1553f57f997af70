// The horizons' text read horizon by horizon, each judged as it comes.
#include "eval/horizons.h"

namespace stockscreen {

namespace {

// A horizon of digits alone, 1 to kLongestHorizon; 0 for any other text.
unsigned horizonOf(std::string_view text) {
  if (text.empty() || text.size() > 4) return 0;
  unsigned days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    days = days * 10 + static_cast<unsigned>(c - '0');
  }
  return days <= kLongestHorizon ? days : 0;
}

}  // namespace

HorizonsProblem readHorizons(std::string_view text, Horizons& horizons) {
  Horizons read;
  read.count = 0;
  for (;;) {
    std::size_t comma = text.find(',');
    unsigned days = horizonOf(text.substr(0, comma));
    if (days == 0) return HorizonsProblem::notANumber;
    if (read.count > 0 && days <= read.days[read.count - 1]) return HorizonsProblem::notIncreasing;
    if (read.count == kMostHorizons) return HorizonsProblem::tooMany;
    read.days[read.count++] = days;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  horizons = read;
  return HorizonsProblem::none;
}

}  // namespace stockscreen
