// stockscreen: screens the shares of one exchange for a target trading day against a
// reference trading day a year earlier and writes the ranked report file.
#include <csignal>

#include "run/run.h"

int main(int argc, char** argv) {
  // A closed standard output must not end the run before the report file is written.
  std::signal(SIGPIPE, SIG_IGN);
  stockscreen::CrLfWriter console(1);
  stockscreen::runScreening(argc, argv, console);
  console.flush();
  return 0;
}
