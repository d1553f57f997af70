// A quote's price text kept in 32 bits until it is written: digits with at most one point, as
// most price texts are, held as their digits and the number of their decimals; any other text
// kept whole beside the codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stockscreen {

inline constexpr std::uint32_t kNoPriceText = 0xFFFFFFFF;     // no quote gave a price
inline constexpr std::uint32_t kWholePriceText = 0xFFFFFFFE;  // the text is kept whole

// The code of `text`, or kWholePriceText for a text that its code would not give back byte for
// byte.
std::uint32_t priceTextCode(std::string_view text);

// The text of a code that is neither kNoPriceText nor kWholePriceText, in `out`.
void priceTextOf(std::uint32_t code, std::string& out);

}  // namespace stockscreen
