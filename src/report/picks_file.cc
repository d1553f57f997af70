// The picks file's rows, put together cell by cell as the CSV file's are, and written in pieces
// of kPicksWriteBytes to the new file as they come.
#include "report/picks_file.h"

#include "report/csv_file.h"
#include "text/format.h"

namespace stockscreen {

namespace {

constexpr std::size_t kPicksWriteBytes = 1u << 20;

void appendDate(std::string& out, std::uint32_t date) {
  char text[kFormatBufferBytes];
  out.append(text, formatText(text, sizeof text, "%08u", date));
}

void appendByte(std::string& out, char byte) {
  if (byte != 0) detail::appendCsvField(out, std::string_view(&byte, 1));
}

void appendChange(std::string& out, const std::optional<float>& change) {
  if (change) out += detail::shortestDecimal(*change);
}

void appendHeader(std::string& out, const Horizons& horizons) {
  out += kPicksHeader;
  for (std::size_t h = 0; h < horizons.count; ++h) {
    for (const char* column : kPickHorizonColumns) {
      out += ",d";
      out += std::to_string(horizons.days[h]);
      out += '_';
      out += column;
    }
  }
  out += "\r\n";
}

}  // namespace

namespace detail {

void appendPickRow(std::string& out, const Pick& pick) {
  appendDate(out, pick.date);
  out += ',';
  appendCsvField(out, pick.code);
  out += ',';
  appendCsvField(out, pick.name);
  out += ',';
  appendByte(out, pick.rankClass);
  out += ',';
  appendByte(out, pick.groupLetter);
  out += ',';
  out += pick.mark;
  out += ',';
  out += shortestDecimal(pick.change);
  out += ',';
  appendChange(out, pick.groupAverage);
  for (std::size_t h = 0; h < pick.horizonCount; ++h) {
    const Pick::AtHorizon& at = pick.horizons[h];
    out += ',';
    if (at.date != 0) appendDate(out, at.date);
    out += ',';
    appendCsvField(out, at.priceText);
    out += ',';
    appendChange(out, at.change);
  }
  out += "\r\n";
}

}  // namespace detail

void picksFileName(const std::string& followupName, std::string& name) {
  name = followupName;
  name.insert(name.size() - 4, "-picks");
}

PicksFile::~PicksFile() { discard(); }

void PicksFile::start(const std::string& path, const Horizons& horizons) {
  text_.reserve(kPicksWriteBytes + 4096);
  appendHeader(text_, horizons);
  created_ = platform::createNewFile(path.c_str(), file_);
  failed_ = !created_;
}

void PicksFile::take(const Pick& pick) {
  if (failed_) return;
  detail::appendPickRow(text_, pick);
  if (text_.size() >= kPicksWriteBytes) writeOut();
}

void PicksFile::writeOut() {
  if (!failed_ && !platform::writeAll(file_.handle, text_.data(), text_.size())) failed_ = true;
  text_.clear();
}

bool PicksFile::finish(const std::string& name) {
  writeOut();
  const char* path = name.c_str();
  bool freed = !platform::entryExists(path) || platform::deleteFile(path) == 0;
  if (failed_ || !freed || !platform::flushNewFile(file_)) {
    discard();
    return false;
  }
  created_ = false;
  return platform::publishNewFile(file_, path);
}

void PicksFile::discard() {
  if (created_) platform::discardNewFile(file_);
  created_ = false;
  failed_ = true;
}

}  // namespace stockscreen
