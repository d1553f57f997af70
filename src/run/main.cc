// stockscreen: screens the shares of one exchange for a target trading day against a
// reference trading day a year earlier and writes the ranked report file.
#include "platform/platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
  stockscreen::platform::setUpProcess();
  stockscreen::CrLfWriter console(stockscreen::platform::standardOutput());
  stockscreen::runScreening(argc, argv, console);
  console.flush();
  return 0;
}
