#include "run/arguments.h"

#include <string_view>

namespace stockscreen {

namespace {

// The flag of the option an argument names, or none.
bool* optionFlag(std::string_view argument, Arguments& arguments) {
  if (argument == "--csv") return &arguments.csv;
  if (argument == "--chart") return &arguments.chart;
  return nullptr;
}

}  // namespace

Arguments readArguments(int argc, const char* const* argv) {
  Arguments arguments;
  if (argc == 2) {
    std::string_view only = argv[1];
    if (only == "--help") arguments.kind = Arguments::Kind::help;
    if (only == "--version") arguments.kind = Arguments::Kind::version;
    if (arguments.kind != Arguments::Kind::screen) return arguments;
  }
  int next = 1;
  bool repeated = false;
  for (; next < argc; ++next) {
    bool* flag = optionFlag(argv[next], arguments);
    if (flag == nullptr) break;
    repeated = repeated || *flag;
    *flag = true;
  }
  if (repeated || argc - next > 1) {
    arguments.kind = Arguments::Kind::tooMany;
  } else if (next < argc) {
    arguments.date = argv[next];
  }
  return arguments;
}

}  // namespace stockscreen
