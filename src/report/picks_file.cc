// The picks file's rows, put together cell by cell as the CSV file's are, a day's at a time on a
// thread of the pool, and written to the new file in the days' order.
#include "report/picks_file.h"

#include <new>

#include "report/csv_file.h"

namespace stockscreen {

namespace {

// Streams the picks of many days into one new file while the range goes on. start() creates the
// file and writes the header, so it comes before the first take(), which sets a day's rows going
// and queues them. Once the queue is longer than allowed, writeEarliest() joins the oldest day and
// hands its text to the single writer task, so the rows land in the order the days were taken
// although they are made side by side. Failures gather in flags until finish() names the file or
// removes it.
void appendByte(std::string& out, char byte) {
  if (byte != 0) appendCsvField(out, std::string_view(&byte, 1));
}

}  // namespace

void appendPickCells(std::string& out, const Pick& pick) {
  appendCsvField(out, pick.code);
  out += ',';
  appendCsvField(out, pick.name);
  out += ',';
  appendByte(out, pick.rankClass);
  out += ',';
  appendByte(out, pick.groupLetter);
}

void appendPickRow(std::string& out, const Pick& pick, std::string_view cells) {
  appendEightDigitDate(out, pick.date);
  out += ',';
  // A null data pointer means that no cells were passed; an empty view that is not null would be
  // appended as it is.
  if (cells.data() == nullptr) {
    appendPickCells(out, pick);
  } else {
    out += cells;
  }
  out += ',';
  out += pick.mark;
  out += ',';
  appendShortestDecimal(out, pick.change);
  out += ',';
  if (pick.groupAverage) appendShortestDecimal(out, *pick.groupAverage);
  for (std::size_t h = 0; h < pick.horizonCount; ++h) {
    const Pick::AtHorizon& at = pick.horizons[h];
    out += ',';
    if (at.date != 0) appendEightDigitDate(out, at.date);
    out += ',';
    appendCsvField(out, at.priceText);
    out += ',';
    if (at.change) appendShortestDecimal(out, *at.change);
  }
  out += "\r\n";
}

void picksFileName(const std::string& followupName, std::string& name) {
  name = followupName;
  // Inserts before the last four characters, so the name must end in an extension such as ".csv":
  // "A-B.csv" becomes "A-B-picks.csv".
  name.insert(name.size() - 4, "-picks");
}

PicksFile::~PicksFile() { discard(); }

void PicksFile::start(const std::string& path, const Horizons& horizons) {
  std::string header;
  appendHeaderWithHorizons(header, kPicksHeader, horizons, kPickHorizonColumns);
  created_ = platform::createNewFile(path.c_str(), file_);
  failed_ = !created_;
  if (created_) write(header);
}

void PicksFile::makeCells(const std::shared_ptr<const ListTexts>& list) {
  auto cells = std::make_shared<std::string>();
  auto starts = std::make_shared<std::vector<std::size_t>>();
  starts->reserve(list->codes.size() + 1);
  Pick pick;
  for (std::size_t row = 0; row < list->codes.size(); ++row) {
    starts->push_back(cells->size());
    pick.code = fieldText(list->codes[row]);
    pick.name = fieldText(list->names[row]);
    pick.rankClass = list->classes[row];
    pick.groupLetter = list->groupLetters[row];
    appendPickCells(*cells, pick);
  }
  // One start more than there are rows, so that the last row has an end too: cells of 20 and 15
  // bytes give 0, 20 and 35, and row 1 is the 15 bytes from 20.
  starts->push_back(cells->size());
  cellsList_ = list;
  cells_ = std::move(cells);
  cellStarts_ = std::move(starts);
}

void PicksFile::DayRows::make() noexcept {
  try {
    PickReader picks(day);
    text.clear();
    for (std::size_t k = 0; k < picks.count(); ++k) {
      // Two steps lead from rank to list row: rankOrder[k] selects an entry of day.rows, and that
      // entry is the index into cellStarts.
      const std::size_t row = day.rows[day.rankOrder[k]];
      const std::size_t start = (*cellStarts)[row];
      appendPickRow(text, picks.pick(k),
                    std::string_view(cells->data() + start, (*cellStarts)[row + 1] - start));
    }
  } catch (const std::bad_alloc&) {
    failed = true;
  }
}

void PicksFile::take(PickedDay&& day) {
  if (failed_) return;
  // cellsList_ keeps its list alive, so no other list can take the same address and comparing the
  // pointers is enough.
  if (day.list != cellsList_) makeCells(day.list);
  auto rows = std::make_unique<DayRows>(pool_);
  if (!spareTexts_.empty()) {
    rows->text = std::move(spareTexts_.back());
    spareTexts_.pop_back();
  }
  // Room for as much as the day before wrote, and a little more, rather than twice as much.
  rows->text.reserve(textBytes_ + textBytes_ / 16);
  rows->day = std::move(day);
  rows->cells = cells_;
  rows->cellStarts = cellStarts_;
  DayRows* made = rows.get();
  inFlight_.push_back(std::move(rows));
  if (!made->task.start([made]() noexcept { made->make(); }, false)) made->make();
  while (inFlight_.size() > daysInFlight_) writeEarliest();
}

void PicksFile::writeEarliest() {
  std::unique_ptr<DayRows> rows = std::move(inFlight_.front());
  inFlight_.pop_front();
  rows->task.take();
  // The write before is joined before writeFailed_ is read and writing_ replaced, as the writer
  // uses both.
  writer_.take();
  failed_ = failed_ || rows->failed || writeFailed_;
  if (writing_) {
    writing_->text.clear();
    spareTexts_.push_back(std::move(writing_->text));
  }
  writing_ = std::move(rows);
  textBytes_ = writing_->text.size();
  if (failed_) return;
  if (!writer_.start([this]() noexcept { writeOnThread(); }, false)) writeOnThread();
}

void PicksFile::writeOnThread() noexcept {
  write(writing_->text);
  if (!writeFailed_ && unflushed_ >= kFlushBytes) {
    writeFailed_ = !platform::flushNewFile(file_);
    unflushed_ = 0;
  }
}

void PicksFile::write(const std::string& text) noexcept {
  if (!writeFailed_ && !platform::writeAll(file_.handle, text.data(), text.size())) {
    writeFailed_ = true;
  }
  unflushed_ += text.size();
}

bool PicksFile::finish(const std::string& name) {
  // Memory running out counts as a failure here instead of leaving the method, so that the older
  // file is still deleted below.
  try {
    while (!inFlight_.empty()) writeEarliest();
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
  writer_.take();
  writing_.reset();
  failed_ = failed_ || writeFailed_;
  const char* path = name.c_str();
  bool freed = !platform::entryExists(path) || platform::deleteFile(path) == 0;
  if (failed_ || !freed || !platform::flushNewFile(file_)) {
    discard();
    return false;
  }
  // From here on the destructor's discard() leaves file_ alone.
  created_ = false;
  return platform::publishNewFile(file_, path);
}

void PicksFile::discard() {
  // The writer reads the text in writing_, so it is joined before that is freed.
  writer_.take();
  writing_.reset();
  inFlight_.clear();
  if (created_) platform::discardNewFile(file_);
  created_ = false;
  failed_ = true;
}

}  // namespace stockscreen
