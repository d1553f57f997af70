// A range of days (--from FROM [TO]): every trading day from the first date to the last screened
// in turn, console and files exactly those of the loop of the runs of each day alone, then the
// follow-up file FIRST-LAST.csv, then the summary of what became of every day.
#pragma once

#include "run/arguments.h"
#include "text/crlf_writer.h"

namespace stockscreen {

void screenRange(CrLfWriter& console, const Arguments& arguments);

}  // namespace stockscreen
