// The follow-up file's rows, put together field by field.
#include "report/followup_file.h"

#include "report/csv_file.h"

namespace stockscreen {

namespace {

// Turns the follow-up of a range into CSV text in two steps: followupLines computes the lines on
// several threads, and followupText joins them in day order on the calling thread, below a header
// made for the horizons. The small appenders leave the commas around their cells to the caller;
// appendHorizon puts one before each of its cells, so that it can be repeated at the end of a row.
void appendCount(std::string& out, std::size_t count) { out += std::to_string(count); }

void appendAverage(std::string& out, const ChangeAverage& average) {
  if (average.defined()) appendShortestDecimal(out, average.average);
}

// The count of an average and the average.
void appendCountAndAverage(std::string& out, const ChangeAverage& average) {
  appendCount(out, average.count);
  out += ',';
  appendAverage(out, average);
}

// Tests for presence, not for the value: a change of 0 is still written.
void appendChange(std::string& out, const std::optional<float>& change) {
  if (change) appendShortestDecimal(out, *change);
}

// The columns of a horizon: empty throughout past the quote files.
void appendHorizon(std::string& out, const HorizonFollowup& horizon) {
  // Six commas for the six columns of kHorizonColumns, each before an empty cell, so that later
  // horizons stay under their headers.
  if (horizon.date == 0) {
    out += ",,,,,,";
    return;
  }
  out += ',';
  appendCountAndAverage(out, horizon.marked);
  out += ',';
  appendCountAndAverage(out, horizon.unmarked);
  out += ',';
  appendChange(out, horizon.indexChange);
  out += ',';
  appendChange(out, horizon.spread);
}

}  // namespace

std::vector<FollowupLine> followupLines(ReadingPool& pool, const Followup& followup) {
  std::vector<FollowupLine> lines(followup.dayCount());
  // Each call writes only its own element of a vector already at full size, so the threads need no
  // lock.
  auto makeLine = [&lines, &followup](std::size_t k) noexcept { lines[k] = followup.line(k); };
  pool.runEach(kFollowupThreads - 1, lines.size(), makeLine);
  return lines;
}

std::string followupText(const Horizons& horizons, const std::vector<FollowupLine>& lines) {
  std::string out;
  appendHeaderWithHorizons(out, kFollowupHeader, horizons, kHorizonColumns);
  for (const FollowupLine& line : lines) {
    appendEightDigitDate(out, line.date);
    out += ',';
    appendEightDigitDate(out, line.referenceDay);
    out += ',';
    // The ranked count is the sum of both sides: 12 marked and 30 unmarked give 42.
    appendCount(out, line.markedChange.count + line.unmarkedChange.count);
    out += ',';
    appendCount(out, line.markedChange.count);
    out += ',';
    appendAverage(out, line.markedChange);
    out += ',';
    appendAverage(out, line.unmarkedChange);
    out += ',';
    appendEightDigitDate(out, line.followupDate);
    out += ',';
    appendCountAndAverage(out, line.markedFollowup);
    out += ',';
    appendCountAndAverage(out, line.unmarkedFollowup);
    out += ',';
    appendCount(out, line.followupTradingDays);
    out += ',';
    appendChange(out, line.indexFollowup);
    for (std::size_t h = 0; h < line.horizonCount; ++h) appendHorizon(out, line.horizons[h]);
    out += "\r\n";
  }
  return out;
}

}  // namespace stockscreen
