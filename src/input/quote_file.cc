// The order of fallback of each reading of a quote file, over its one open file, and the
// readings ahead of the run's quote files.
#include "input/quote_file.h"

#include "input/one_version.h"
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
  if (!platform::regularFileSizeOf(file)) return SegmentedRead::readAlone;  // a pipe, say
  LineReader reader;
  reader.openShared(file);
  if (!reader.seek(day.resumeOffset)) return SegmentedRead::readAlone;
  return readQuotesUpTo(reader, day.linesEnd, day.date, rows) == ReadResult::done
             ? SegmentedRead::read
             : SegmentedRead::readError;
}

// A day that no search found, found in the index kept for a range of days of the file `path`,
// of the version `opened` of its open file: where its lines are, or (`hasLines` false) that it
// has none. False when no index of that very version is kept or the index does not know the day.
bool findInKeptIndex(const QuoteFileIndexes* indexes, const std::string& path,
                     const platform::FileVersion& opened, TradingDay& day, bool& hasLines) {
  if (day.resumable || indexes == nullptr) return false;
  const QuoteFileIndexes::Kept* kept = indexes->of(path, opened);
  std::optional<TradingDay> found;
  if (kept == nullptr || !kept->index.findQuotesOf(day.date, found)) return false;
  hasLines = found.has_value();
  if (hasLines) {
    day = *found;
    day.file = kept->version;
  }
  return true;
}

// Whether `day` was found in a version of the file that `opened` no longer is (the same file,
// changed in place since): its date and where its lines lay are that version's, and the day is
// not read from this one.
bool foundInAnotherVersion(const TradingDay& day, const platform::FileVersion& opened) {
  return platform::changedInPlace(day.file, opened);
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
        const platform::FileVersion opened = platform::versionOf(file);
        if (foundInAnotherVersion(searched, opened)) return false;
        TradingDay day = searched;
        bool hasLines = true;
        if (findInKeptIndex(indexes, path, opened, day, hasLines) && !hasLines) return true;
        SegmentedRead read = day.resumable && platform::sameVersion(opened, day.file)
                                 ? readResumedQuotes(pool, file, day, rows)
                                 : readQuotesOfDateInSegments(pool, file, day.date, rows);
        return read == SegmentedRead::read;
      },
      kQuoteFileAhead);
}

// Starts reading ahead, from the quote file `path`, the quotes of the first trading day on or
// after `from` that the index kept of the very file opened on the thread finds; a file that is
// not the version indexed leaves the search and the reading to their turn.
void readQuotesFromAhead(ReadAhead<std::vector<QuoteRow>>& ahead, ReadingPool& pool,
                         const std::string& path, std::uint32_t from,
                         const QuoteFileIndexes& indexes) {
  ahead.start(
      path,
      [&pool, from, &indexes, path](platform::Handle file, std::vector<QuoteRow>& rows) {
        const QuoteFileIndexes::Kept* kept = indexes.of(path, platform::versionOf(file));
        std::optional<TradingDay> found;
        if (kept == nullptr || !kept->index.find(from, found) || !found || !found->resumable) {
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
  return reader_.open(name.c_str()) ? ReadResult::done : ReadResult::cannotOpen;
}

const QuoteFileIndexes::Kept* QuoteFile::keptIndex() const {
  return readings_.indexes_ != nullptr ? readings_.indexes_->of(name_, version()) : nullptr;
}

ReadResult QuoteFile::indexTradingDays(QuoteFileIndexes& indexes) {
  platform::Handle file = reader_.handle();
  const platform::FileVersion begun = platform::versionOf(file);
  if (!begun.regular) return ReadResult::done;
  TradingDayIndex index;
  // Under a memory limit, the readers' buffers would take the room the days need later.
  unsigned readers =
      platform::memoryIsLimited() ? segmented::kSegmentReaders : segmented::kIndexReaders;
  SegmentedRead read =
      readTradingDayIndexInSegments(readings_.pool_, file, index, kSegmentBytes, readers);
  if (read == SegmentedRead::readAlone) {
    index = TradingDayIndex();
    LineReader alone;
    alone.openShared(file);
    read = readTradingDayIndex(alone, index) == ReadResult::done ? SegmentedRead::read
                                                                 : SegmentedRead::readError;
  }
  // A file changed under its reading is left to each run, which reads it as it is then.
  if (!platform::sameVersion(begun, platform::versionOf(file))) return ReadResult::done;
  if (read == SegmentedRead::readError) return ReadResult::cannotRead;
  // An index that gave up answers nothing.
  if (!index.gaveUp) indexes.keep(name_, begun, std::move(index));
  return ReadResult::done;
}

ReadResult QuoteFile::findLastTradingDay(TradingDay& last) {
  const QuoteFileIndexes::Kept* kept = keptIndex();
  if (kept != nullptr && kept->index.findLargest(last)) {
    last.file = kept->version;
    readings_.lastDaySearched_ = name_;
    return ReadResult::done;
  }
  ReadResult result = readOneVersion(reader_, [&](const platform::FileVersion& begun) {
    last = TradingDay();
    SegmentedRead read = readLargestIndexDateInSegments(readings_.pool_, reader_.handle(), last);
    if (read == SegmentedRead::readError) return ReadResult::cannotRead;
    if (read == SegmentedRead::readAlone) {
      // A reading in segments reads by position, which on Windows moves the position of the
      // file too: the reading alone starts where it should.
      (void)reader_.seek(0);
      if (readLargestIndexDate(reader_, last) != ReadResult::done) return ReadResult::cannotRead;
    }
    last.file = begun;
    return ReadResult::done;
  });
  if (result == ReadResult::done) readings_.lastDaySearched_ = name_;
  return result;
}

ReadResult QuoteFile::readIndexDatesBetween(std::uint32_t from, std::uint32_t to,
                                            std::vector<std::uint32_t>& dates) {
  // The index holds each index date of eight digits or more once, in file order.
  const QuoteFileIndexes::Kept* kept = keptIndex();
  if (kept != nullptr && !kept->index.gaveUp && from >= kLeastEightDigits) {
    for (std::uint32_t date : kept->index.indexDates) {
      if (date >= from && date <= to) dates.push_back(date);
    }
    return ReadResult::done;
  }
  const std::size_t before = dates.size();
  return readOneVersion(reader_, [&](const platform::FileVersion&) {
    dates.resize(before);
    return stockscreen::readIndexDatesBetween(reader_, from, to, dates);
  });
}

ReadResult QuoteFile::readIndexValuesBetween(std::uint32_t from, std::uint32_t to,
                                             std::vector<IndexValue>& values) {
  const QuoteFileIndexes::Kept* kept = keptIndex();
  if (kept != nullptr && !kept->index.gaveUp && from >= kLeastEightDigits) {
    for (std::uint32_t date : kept->index.indexDates) {
      if (date >= from && date <= to)
        values.push_back({date, kept->index.findDay(date)->indexValue});
    }
    return ReadResult::done;
  }
  const std::size_t before = values.size();
  return readOneVersion(reader_, [&](const platform::FileVersion&) {
    values.resize(before);
    return stockscreen::readIndexValuesBetween(reader_, from, to, values);
  });
}

ReadResult QuoteFile::findTradingDayFrom(std::uint32_t from, std::optional<TradingDay>& found) {
  const QuoteFileIndexes::Kept* kept = keptIndex();
  TradingDayIndex days;
  platform::FileVersion searched;  // the version of the file the day is found in
  if (kept != nullptr && kept->index.find(from, found)) {
    searched = kept->version;
  } else if (readings_.tradingDays_.take(name_, reader_.handle(), days) && days.find(from, found)) {
    searched = readings_.tradingDays_.versionTaken();
  } else if (readOneVersion(reader_, [&](const platform::FileVersion& begun) {
               searched = begun;
               return findIndexDateOnOrAfter(reader_, from, found);
             }) != ReadResult::done) {
    return ReadResult::cannotRead;
  }
  if (!found) return ReadResult::done;
  found->file = searched;
  if (found->resumable) {
    readQuotesAhead(readings_.referenceQuotes_, readings_.pool_, name_, *found);
  }
  return ReadResult::done;
}

ReadResult QuoteFile::readQuotesOf(const TradingDay& searched, std::vector<QuoteRow>& quotes) {
  for (ReadAhead<std::vector<QuoteRow>>* ahead :
       {&readings_.targetQuotes_, &readings_.referenceQuotes_}) {
    if (ahead->path() == name_ && ahead->take(name_, reader_.handle(), quotes)) {
      return ReadResult::done;
    }
  }
  const std::size_t before = quotes.size();
  return readOneVersion(reader_, [&](const platform::FileVersion& begun) {
    quotes.erase(quotes.begin() + static_cast<std::ptrdiff_t>(before), quotes.end());
    if (foundInAnotherVersion(searched, begun)) return ReadResult::cannotRead;
    TradingDay day = searched;
    bool hasLines = true;
    if (findInKeptIndex(readings_.indexes_, name_, begun, day, hasLines) && !hasLines) {
      return ReadResult::done;
    }
    const bool resumable = day.resumable && platform::sameVersion(day.file, begun);
    SegmentedRead read = resumable
                             ? readResumedQuotes(readings_.pool_, reader_.handle(), day, quotes)
                             : SegmentedRead::readAlone;
    if (read == SegmentedRead::read) return ReadResult::done;
    if (read == SegmentedRead::readError) return ReadResult::cannotRead;
    return resumable && reader_.seek(day.resumeOffset)
               ? readQuotesFrom(reader_, day.date, quotes)
               : readQuotesOfDate(reader_, day.date, quotes);
  });
}

}  // namespace stockscreen
