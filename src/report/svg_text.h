// The SVG text writer of the charts: their colours, numbers as they write them (coordinates
// with one decimal, whole pixels, changes in percent) and a stock list's bytes as XML text.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace stockscreen::svg {

// The colours of both charts: Okabe and Ito's blue and vermillion, which readers with any
// common colour vision deficiency still tell apart, for the unmarked and the marked stocks,
// and each darker for text.
inline constexpr std::string_view kUnmarkedColour = "#0072B2";
inline constexpr std::string_view kMarkedColour = "#D55E00";
inline constexpr std::string_view kUnmarkedTextColour = "#00476F";
inline constexpr std::string_view kMarkedTextColour = "#8F3F00";

template <class Whole>
void appendWhole(std::string& out, Whole value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A coordinate with one decimal, from its value in tenths rounded half away from zero.
void appendNumber(std::string& out, double value);

// A number with `decimals` decimals, the report's rounding, no padding.
void appendFixed(std::string& out, double value, int decimals);

// A dot's coordinate in whole pixels, which is as fine as the eye tells dots apart.
void appendPixel(std::string& out, double value);

// A stock list's bytes as XML text: a text that is valid UTF-8 as UTF-8, any other one's bytes
// 128 to 255 read as Latin-1, control bytes as the replacement character, which keeps the file
// well-formed whatever the list holds.
void appendXmlText(std::string& out, std::string_view text);

// A tick's value on the percent axis as its shortest decimal, "+" before a positive one.
void appendTickPercent(std::string& out, float value);

// A change with two decimals for a tooltip, "+" before a positive one.
void appendTooltipPercent(std::string& out, float value);

}  // namespace stockscreen::svg
