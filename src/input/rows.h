// The plain rows the readers of the input files hand out: a quote of a day from a quote file,
// and an entry of the stock list. The stock table is built from them.
#pragma once

#include <string>

namespace stockscreen {

// One quote of a day: field 1 and field 7 of its line, unchanged.
struct QuoteRow {
  std::string code;
  std::string price;
};

// One entry of the stock list. An empty one-byte field is held as a zero byte.
struct ListedStock {
  std::string code;
  std::string name;
  char rankClass = 0;
  char groupLetter = 0;
};

}  // namespace stockscreen
