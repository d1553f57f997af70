// The order of fallback of each reading of a quote file, over its one open file.
#include "input/quote_file.h"

namespace stockscreen {

ReadResult QuoteFile::open(const std::string& name) {
  name_ = name;
  return reader_.open(name.c_str()) ? ReadResult::read : ReadResult::cannotOpen;
}

ReadResult QuoteFile::findLastTradingDay(TradingDay& last) {
  SegmentedRead read = readLargestIndexDateInSegments(pool_, reader_.handle(), last);
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  if (read == SegmentedRead::readAlone) {
    // A reading in segments reads by position, which on Windows moves the position of the
    // file too: the reading alone starts where it should.
    (void)reader_.seek(0);
    if (readLargestIndexDate(reader_, last) != ReadResult::read) return ReadResult::cannotRead;
  }
  last.file = identity();
  return ReadResult::read;
}

ReadResult QuoteFile::findTradingDayFrom(std::uint32_t from, ReadAhead<TradingDayIndex>& ahead,
                                         std::optional<TradingDay>& found) {
  TradingDayIndex days;
  bool answered = ahead.take(name_, reader_.handle(), days) && days.find(from, found);
  if (!answered && findIndexDateOnOrAfter(reader_, from, found) != ReadResult::read) {
    return ReadResult::cannotRead;
  }
  if (found) found->file = identity();
  return ReadResult::read;
}

ReadResult QuoteFile::readQuotesOf(const TradingDay& day, ReadAhead<std::vector<QuoteRow>>* ahead,
                                   std::vector<QuoteRow>& quotes) {
  if (ahead != nullptr && ahead->take(name_, reader_.handle(), quotes)) return ReadResult::read;
  const bool resumable = day.resumable && platform::sameFile(day.file, identity());
  SegmentedRead read = resumable ? readQuotesFromInSegments(pool_, reader_.handle(),
                                                            day.resumeOffset, day.date, quotes)
                                 : SegmentedRead::readAlone;
  if (read == SegmentedRead::read) return ReadResult::read;
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  return resumable && reader_.seek(day.resumeOffset) ? readQuotesFrom(reader_, day.date, quotes)
                                                     : readQuotesOfDate(reader_, day.date, quotes);
}

void readTradingDaysAhead(ReadAhead<TradingDayIndex>& ahead, ReadingPool& pool,
                          const std::string& path) {
  ahead.start(
      path,
      [&pool](platform::Handle file, TradingDayIndex& days) {
        return readTradingDayIndexInSegments(pool, file, days) == SegmentedRead::read;
      },
      kQuoteFileAhead);
}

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

}  // namespace stockscreen
