// The horizons a range follows its days to, in trading days: 5, 20 and 60 unless the command
// line's "--horizons" names others, a list of whole numbers that increase, such as "1,5,20".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace stockscreen {

inline constexpr std::size_t kMostHorizons = 8;
inline constexpr unsigned kLongestHorizon = 1000;  // trading days, about four years

struct Horizons {
  std::array<unsigned, kMostHorizons> days = {5, 20, 60};
  std::size_t count = 3;
};

// What is wrong with the text of "--horizons", if anything.
enum class HorizonsProblem {
  none,
  notANumber,     // a horizon that is no whole number from 1 to kLongestHorizon
  notIncreasing,  // a horizon not longer than the one before it
  tooMany,        // more than kMostHorizons
};

// Reads "--horizons"'s text: horizons of decimal digits only, separated by single commas.
HorizonsProblem readHorizons(std::string_view text, Horizons& horizons);

}  // namespace stockscreen
