// The order of fallback of each reading of a quote file, over its one open file, and the
// readings ahead of the run's quote files.
#include "input/quote_file.h"

namespace stockscreen {

namespace {

// Starts reading the index of trading days of the quote file `path` ahead, in segments.
void readTradingDaysAhead(ReadAhead<TradingDayIndex>& ahead, ReadingPool& pool,
                          const std::string& path) {
  ahead.start(
      path,
      [&pool](platform::Handle file, TradingDayIndex& days) {
        return readTradingDayIndexInSegments(pool, file, days) == SegmentedRead::read;
      },
      kQuoteFileAhead);
}

// Starts reading the quotes of `day` from the quote file `path` ahead, in segments: resumed
// where a search found the day's first line when the file is the one searched, else from the
// start.
void readQuotesAhead(ReadAhead<std::vector<QuoteRow>>& ahead, ReadingPool& pool,
                     const std::string& path, const TradingDay& day) {
  ahead.start(
      path,
      [&pool, day](platform::Handle file, std::vector<QuoteRow>& rows) {
        SegmentedRead read =
            day.resumable && platform::sameFile(platform::identityOf(file), day.file)
                ? readQuotesFromInSegments(pool, file, day.resumeOffset, day.date, rows)
                : readQuotesOfDateInSegments(pool, file, day.date, rows);
        return read == SegmentedRead::read;
      },
      kQuoteFileAhead);
}

}  // namespace

void QuoteReadings::willSearch(const std::string& path) {
  readTradingDaysAhead(tradingDays_, pool_, path);
}

void QuoteReadings::willReadQuotes(const std::string& path, std::uint32_t date) {
  if (path == lastDaySearched_) return;
  TradingDay day;
  day.date = date;
  readQuotesAhead(targetQuotes_, pool_, path, day);
}

ReadResult QuoteFile::open(const std::string& name) {
  name_ = name;
  return reader_.open(name.c_str()) ? ReadResult::read : ReadResult::cannotOpen;
}

ReadResult QuoteFile::findLastTradingDay(TradingDay& last) {
  SegmentedRead read = readLargestIndexDateInSegments(readings_.pool_, reader_.handle(), last);
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  if (read == SegmentedRead::readAlone) {
    // A reading in segments reads by position, which on Windows moves the position of the
    // file too: the reading alone starts where it should.
    (void)reader_.seek(0);
    if (readLargestIndexDate(reader_, last) != ReadResult::read) return ReadResult::cannotRead;
  }
  last.file = identity();
  readings_.lastDaySearched_ = name_;
  return ReadResult::read;
}

ReadResult QuoteFile::readIndexDatesBetween(std::uint32_t from, std::uint32_t to,
                                            std::vector<std::uint32_t>& dates) {
  return stockscreen::readIndexDatesBetween(reader_, from, to, dates);
}

ReadResult QuoteFile::findTradingDayFrom(std::uint32_t from, std::optional<TradingDay>& found) {
  TradingDayIndex days;
  bool answered =
      readings_.tradingDays_.take(name_, reader_.handle(), days) && days.find(from, found);
  if (!answered && findIndexDateOnOrAfter(reader_, from, found) != ReadResult::read) {
    return ReadResult::cannotRead;
  }
  if (!found) return ReadResult::read;
  found->file = identity();
  if (found->resumable) {
    readQuotesAhead(readings_.referenceQuotes_, readings_.pool_, name_, *found);
  }
  return ReadResult::read;
}

ReadResult QuoteFile::readQuotesOf(const TradingDay& day, std::vector<QuoteRow>& quotes) {
  for (ReadAhead<std::vector<QuoteRow>>* ahead :
       {&readings_.targetQuotes_, &readings_.referenceQuotes_}) {
    if (ahead->path() == name_ && ahead->take(name_, reader_.handle(), quotes)) {
      return ReadResult::read;
    }
  }
  const bool resumable = day.resumable && platform::sameFile(day.file, identity());
  SegmentedRead read = resumable ? readQuotesFromInSegments(readings_.pool_, reader_.handle(),
                                                            day.resumeOffset, day.date, quotes)
                                 : SegmentedRead::readAlone;
  if (read == SegmentedRead::read) return ReadResult::read;
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  return resumable && reader_.seek(day.resumeOffset) ? readQuotesFrom(reader_, day.date, quotes)
                                                     : readQuotesOfDate(reader_, day.date, quotes);
}

}  // namespace stockscreen
