// Writes a synthetic exchange for examples and benchmarks: the quote files of two years, with
// an index line and a quote line per stock for every weekday, and the stock list in its fixed
// columns. The output depends only on the arguments.
//
//   generate_exchange [--working-days] STOCKS YEAR DIRECTORY
//
// Writes DIRECTORY/<YEAR-1>.PRN, DIRECTORY/<YEAR>.PRN and DIRECTORY/AANDELEN.LST. Among the
// stocks, a few are listed late (no quotes in the first year), a few are suspended for some
// weeks, and a few are delisted during the second year. With --working-days (the example
// exchange) the exchange is closed on the holidays of a working calendar as well: 1 January,
// Good Friday, Easter Monday, 1 May, 25 and 26 December.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// splitmix64: a small generator whose sequence is the same on every platform.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// Codes and names of the first stocks; the others are numbered.
const char* const kListed[][2] = {
    {"NZOLIE", "Noordzee Olie"},        {"DELTA", "Delta Chemie"},
    {"HOLBANK", "Hollandse Bank"},      {"POLDER", "Polder Bouw"},
    {"RIJNMOND", "Rijnmond Haven"},     {"KEMPEN", "Kempen Staal"},
    {"VELUWE", "Veluwe Zuivel"},        {"AMSTEL", "Amstel Verzekering"},
    {"ZEENRG", "Zeeland Energie"},      {"FRIES", "Friesland Textiel"},
    {"UTRMEDIA", "Utrechtse Media"},    {"BRABEL", "Brabant Elektro"},
    {"MAASSCH", "Maas Scheepvaart"},    {"TWENTE", "Twente Software"},
    {"WADTEL", "Waddel Telecom"},       {"LIMBMIJN", "Limburg Mijnbouw"},
    {"GOUDA", "Gouda Voeding"},         {"LEIDFARM", "Leiden Farma"},
    {"DELFTINS", "Delft Instrumenten"}, {"HAARLUIT", "Haarlem Uitgevers"},
    {"GRONGAS", "Groningen Gas"},       {"DRENTRAN", "Drenthe Transport"},
    {"ZAANCAC", "Zaanse Cacao"},        {"EINDCHIP", "Eindhoven Chips"},
    {"ARNKABEL", "Arnhem Kabel"},       {"NIJMPAP", "Nijmegen Papier"},
    {"TILBWOL", "Tilburg Wol"},         {"BREDA", "Breda Brouwerij"},
    {"DORDTMET", "Dordt Metaal"},       {"ALKKAAS", "Alkmaar Kaas"},
    {"HOORN", "Hoorn Handel"},          {"ENKZADEN", "Enkhuizen Zaden"},
    {"KAMPVAST", "Kampen Vastgoed"},    {"DEVKOEK", "Deventer Koek"},
    {"ZWOLOG", "Zwolle Logistiek"},     {"ALMRET", "Almere Retail"},
};

struct Stock {
  std::string code, name;
  char rankClass, group;
  std::int64_t cents;
  int firstDay = 0;        // index of the first trading day with a quote
  int lastDay = 1 << 30;   // index of the last one
  int suspendedFrom = -1;  // trading days [suspendedFrom, suspendedFrom + 20) have no quote
};

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The weekdays of a year as YYYYMMDD; 1 January 1900 was a Monday.
std::vector<unsigned> weekdays(int year) {
  int weekday = 0;  // 0 = Monday
  for (int y = 1900; y < year; ++y) weekday = (weekday + (isLeap(y) ? 366 : 365)) % 7;
  const int monthDays[] = {31, isLeap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<unsigned> days;
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= monthDays[m - 1]; ++d, weekday = (weekday + 1) % 7) {
      if (weekday < 5) days.push_back(static_cast<unsigned>(year * 10000 + m * 100 + d));
    }
  }
  return days;
}

// Easter Sunday of a Gregorian year as month * 100 + day (the anonymous Gregorian algorithm).
int easter(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return month * 100 + day;
}

// The date `offset` days (-2 to +1) from a month * 100 + day in March or April, as YYYYMMDD.
unsigned shifted(int year, int monthDay, int offset) {
  int month = monthDay / 100, day = monthDay % 100 + offset;
  if (day < 1) {
    --month;
    day += 31;  // only from April back into March
  } else if (month == 3 && day > 31) {
    ++month;
    day -= 31;
  }
  return static_cast<unsigned>(year * 10000 + month * 100 + day);
}

// The weekdays of a year without the holidays of a working calendar.
std::vector<unsigned> workingDays(int year) {
  int sunday = easter(year);
  const unsigned holidays[] = {
      static_cast<unsigned>(year * 10000 + 101),
      shifted(year, sunday, -2),
      shifted(year, sunday, 1),
      static_cast<unsigned>(year * 10000 + 501),
      static_cast<unsigned>(year * 10000 + 1225),
      static_cast<unsigned>(year * 10000 + 1226),
  };
  std::vector<unsigned> days;
  for (unsigned day : weekdays(year)) {
    if (std::find(std::begin(holidays), std::end(holidays), day) == std::end(holidays)) {
      days.push_back(day);
    }
  }
  return days;
}

std::vector<Stock> makeStocks(int count, Random& random) {
  std::vector<Stock> stocks;
  for (int i = 0; i < count; ++i) {
    Stock s;
    if (i < static_cast<int>(std::size(kListed))) {
      s.code = kListed[i][0];
      s.name = kListed[i][1];
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "F%d", i);
      s.code = text;
      std::snprintf(text, sizeof text, "Fonds %d", i);
      s.name = text;
    }
    s.rankClass = static_cast<char>('A' + random.below(4));
    s.group = static_cast<char>('A' + random.below(count < 100 ? 6 : 26));
    s.cents = 500 + random.below(20000);
    stocks.push_back(s);
  }
  return stocks;
}

// Picks the stocks that are listed late, suspended or delisted, about one in fifty each.
void markEvents(std::vector<Stock>& stocks, int daysPerYear, Random& random) {
  for (std::size_t i = 0; i < stocks.size(); ++i) {
    switch (i % 50) {
      case 7:
        stocks[i].firstDay = daysPerYear + random.below(daysPerYear / 2);
        break;
      case 19:
        stocks[i].suspendedFrom = random.below(2 * daysPerYear - 20);
        break;
      case 31:
        stocks[i].lastDay = daysPerYear + random.below(daysPerYear / 2);
        break;
    }
  }
}

void writeQuoteFile(const std::string& path, const std::vector<unsigned>& days, int firstIndex,
                    std::vector<Stock>& stocks, Random& random) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  std::fputs("CODE,PERIOD,DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\n", out);
  std::int64_t index = 90000;
  for (std::size_t d = 0; d < days.size(); ++d) {
    int day = firstIndex + static_cast<int>(d);
    index += random.below(2001) - 1000;
    if (index < 1000) index = 1000;
    std::fprintf(out, "AEX,I,%u,%lld.%02lld\n", days[d], static_cast<long long>(index / 100),
                 static_cast<long long>(index % 100));
    for (Stock& s : stocks) {
      s.cents += s.cents * (random.below(801) - 400) / 10000;
      if (s.cents < 10) s.cents = 10;
      if (day < s.firstDay || day > s.lastDay) continue;
      if (s.suspendedFrom >= 0 && day >= s.suspendedFrom && day < s.suspendedFrom + 20) continue;
      long long close = s.cents, open = close + close * (random.below(201) - 100) / 10000;
      long long high = (open > close ? open : close) + random.below(50);
      long long low = (open < close ? open : close) - random.below(50);
      if (low < 1) low = 1;
      std::fprintf(out, "%s,D,%u,%lld.%02lld,%lld.%02lld,%lld.%02lld,%lld.%02lld,%d\n",
                   s.code.c_str(), days[d], open / 100, open % 100, high / 100, high % 100,
                   low / 100, low % 100, close / 100, close % 100, 100 + random.below(100000));
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void writeStockList(const std::string& path, const std::vector<Stock>& stocks) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  for (const Stock& s : stocks) {
    // Columns 31-45 hold a sector text the tool does not read.
    std::fprintf(out, "%-10s%-20s%-15s%c    %c\n", s.code.c_str(), s.name.c_str(), "Aandelen",
                 s.rankClass, s.group);
  }
  if (std::fclose(out) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool working = argc > 1 && std::strcmp(argv[1], "--working-days") == 0;
  if (working) {
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s [--working-days] STOCKS YEAR DIRECTORY\n", argv[0]);
    return 2;
  }
  int count = std::atoi(argv[1]), year = std::atoi(argv[2]);
  std::string dir = argv[3];
  Random random{static_cast<std::uint64_t>(count) * 1000003u + static_cast<std::uint64_t>(year)};
  auto days = working ? workingDays : weekdays;
  std::vector<unsigned> previous = days(year - 1), current = days(year);
  std::vector<Stock> stocks = makeStocks(count, random);
  markEvents(stocks, static_cast<int>(previous.size()), random);
  writeQuoteFile(dir + "/" + std::to_string(year - 1) + ".PRN", previous, 0, stocks, random);
  writeQuoteFile(dir + "/" + std::to_string(year) + ".PRN", current,
                 static_cast<int>(previous.size()), stocks, random);
  writeStockList(dir + "/AANDELEN.LST", stocks);
  return 0;
}
