// The order of fallback of each reading of a quote file, over its one open file, and the
// readings ahead of the run's quote files.
#include "input/quote_file.h"

#include "input/quote_line.h"

namespace stockscreen {

namespace {

// Whether the lines of a resumable day are known to lie within a segment's bytes, as a day's
// lines do in a file in date order: they are read alone, from the first to the last.
bool hasFewLines(const TradingDay& day) {
  return day.linesEnd >= day.resumeOffset && day.linesEnd - day.resumeOffset <= kSegmentBytes;
}

// The quotes of a resumable day of the open file `file`, read from where its first line starts:
// alone up to where its lines end when they are few, else in segments to the end of the file.
SegmentedRead readResumedQuotes(ReadingPool& pool, platform::Handle file, const TradingDay& day,
                                std::vector<QuoteRow>& rows) {
  if (!hasFewLines(day)) {
    return readQuotesFromInSegments(pool, file, day.resumeOffset, day.date, rows);
  }
  if (!segmented::isRegularFile(file)) return SegmentedRead::readAlone;
  LineReader reader;
  reader.openShared(file);
  if (!reader.seek(day.resumeOffset)) return SegmentedRead::readAlone;
  return readQuotesUpTo(reader, day.linesEnd, day.date, rows) == ReadResult::read
             ? SegmentedRead::read
             : SegmentedRead::readError;
}

// A day that no search found, found in the index kept of the open file `file` of the name
// `path` for a range of days: where its lines are, or (`hasLines` false) that it has none.
// False when no index of that very file is kept or the index does not know the day.
bool findInKeptIndex(const QuoteFileIndexes* indexes, const std::string& path,
                     platform::Handle file, TradingDay& day, bool& hasLines) {
  const TradingDayIndex* kept = indexes != nullptr ? indexes->of(path, file) : nullptr;
  std::optional<TradingDay> found;
  if (day.resumable || kept == nullptr || !kept->findQuotesOf(day.date, found)) return false;
  hasLines = found.has_value();
  if (hasLines) {
    day = *found;
    day.file = platform::identityOf(file);
  }
  return true;
}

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

// Starts reading the quotes of `day` from the quote file `path` ahead: resumed where a search
// found the day's first line when the file is the one searched, or from the day's lines that
// the index kept of the file knows, else from the start.
void readQuotesAhead(ReadAhead<std::vector<QuoteRow>>& ahead, ReadingPool& pool,
                     const std::string& path, const TradingDay& searched,
                     const QuoteFileIndexes* indexes = nullptr) {
  ahead.start(
      path,
      [&pool, searched, indexes, path](platform::Handle file, std::vector<QuoteRow>& rows) {
        TradingDay day = searched;
        bool hasLines = true;
        if (findInKeptIndex(indexes, path, file, day, hasLines) && !hasLines) return true;
        SegmentedRead read =
            day.resumable && platform::sameFile(platform::identityOf(file), day.file)
                ? readResumedQuotes(pool, file, day, rows)
                : readQuotesOfDateInSegments(pool, file, day.date, rows);
        return read == SegmentedRead::read;
      },
      kQuoteFileAhead);
}

// Starts reading ahead, from the quote file `path`, the quotes of the first trading day on or
// after `from` that the index kept of the very file opened on the thread finds; a file that is
// not the one indexed leaves the search and the reading to their turn.
void readQuotesFromAhead(ReadAhead<std::vector<QuoteRow>>& ahead, ReadingPool& pool,
                         const std::string& path, std::uint32_t from,
                         const QuoteFileIndexes& indexes) {
  ahead.start(
      path,
      [&pool, from, &indexes, path](platform::Handle file, std::vector<QuoteRow>& rows) {
        const TradingDayIndex* kept = indexes.of(path, file);
        std::optional<TradingDay> found;
        if (kept == nullptr || !kept->find(from, found) || !found || !found->resumable) {
          return false;
        }
        return readResumedQuotes(pool, file, *found, rows) == SegmentedRead::read;
      },
      kQuoteFileAhead);
}

}  // namespace

void QuoteReadings::willReadQuotesFrom(const std::string& path, std::uint32_t from) {
  if (indexes_ != nullptr && indexes_->has(path)) {
    readQuotesFromAhead(referenceQuotes_, pool_, path, from, *indexes_);
  }
}

void QuoteReadings::willSearch(const std::string& path) {
  if (indexes_ != nullptr && indexes_->has(path)) return;
  readTradingDaysAhead(tradingDays_, pool_, path);
}

void QuoteReadings::willReadQuotes(const std::string& path, std::uint32_t date) {
  if (path == lastDaySearched_) return;
  TradingDay day;
  day.date = date;
  readQuotesAhead(targetQuotes_, pool_, path, day, indexes_);
}

ReadResult QuoteFile::open(const std::string& name) {
  name_ = name;
  return reader_.open(name.c_str()) ? ReadResult::read : ReadResult::cannotOpen;
}

const TradingDayIndex* QuoteFile::keptIndex() const {
  return readings_.indexes_ != nullptr ? readings_.indexes_->of(name_, reader_.handle()) : nullptr;
}

ReadResult QuoteFile::indexTradingDays(QuoteFileIndexes& indexes) {
  platform::Handle file = reader_.handle();
  std::optional<std::uint64_t> size = platform::regularFileSizeOf(file);
  if (!size) return ReadResult::read;
  TradingDayIndex index;
  // Under a memory limit, the readers' buffers would take the room the days need later.
  unsigned readers =
      platform::memoryIsLimited() ? segmented::kSegmentReaders : segmented::kIndexReaders;
  SegmentedRead read =
      readTradingDayIndexInSegments(readings_.pool_, file, index, kSegmentBytes, readers);
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  if (read == SegmentedRead::readAlone) {
    index = TradingDayIndex();
    LineReader alone;
    alone.openShared(file);
    if (readTradingDayIndex(alone, index) != ReadResult::read) return ReadResult::cannotRead;
  }
  // The reading by position leaves the file where the readings alone start (Windows moves it).
  (void)reader_.seek(0);
  // An index that gave up answers nothing.
  if (!index.gaveUp && platform::regularFileSizeOf(file) == size) {
    indexes.keep(name_, file, *size, std::move(index));
  }
  return ReadResult::read;
}

ReadResult QuoteFile::findLastTradingDay(TradingDay& last) {
  const TradingDayIndex* kept = keptIndex();
  if (kept != nullptr && kept->findLargest(last)) {
    last.file = identity();
    readings_.lastDaySearched_ = name_;
    return ReadResult::read;
  }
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
  // The index holds each index date of eight digits or more once, in file order.
  const TradingDayIndex* kept = keptIndex();
  if (kept != nullptr && !kept->gaveUp && from >= kLeastEightDigits) {
    for (std::uint32_t date : kept->indexDates) {
      if (date >= from && date <= to) dates.push_back(date);
    }
    return ReadResult::read;
  }
  return stockscreen::readIndexDatesBetween(reader_, from, to, dates);
}

ReadResult QuoteFile::findTradingDayFrom(std::uint32_t from, std::optional<TradingDay>& found) {
  const TradingDayIndex* kept = keptIndex();
  TradingDayIndex days;
  bool answered =
      (kept != nullptr && kept->find(from, found)) ||
      (readings_.tradingDays_.take(name_, reader_.handle(), days) && days.find(from, found));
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

ReadResult QuoteFile::readQuotesOf(const TradingDay& searched, std::vector<QuoteRow>& quotes) {
  for (ReadAhead<std::vector<QuoteRow>>* ahead :
       {&readings_.targetQuotes_, &readings_.referenceQuotes_}) {
    if (ahead->path() == name_ && ahead->take(name_, reader_.handle(), quotes)) {
      return ReadResult::read;
    }
  }
  TradingDay day = searched;
  bool hasLines = true;
  if (findInKeptIndex(readings_.indexes_, name_, reader_.handle(), day, hasLines) && !hasLines) {
    return ReadResult::read;
  }
  const bool resumable = day.resumable && platform::sameFile(day.file, identity());
  SegmentedRead read = resumable ? readResumedQuotes(readings_.pool_, reader_.handle(), day, quotes)
                                 : SegmentedRead::readAlone;
  if (read == SegmentedRead::read) return ReadResult::read;
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  return resumable && reader_.seek(day.resumeOffset) ? readQuotesFrom(reader_, day.date, quotes)
                                                     : readQuotesOfDate(reader_, day.date, quotes);
}

}  // namespace stockscreen
