// Linked into every fuzz target: the log lines of refused inputs go nowhere,
// so a run's output holds only what the fuzzer and the sanitizers report.
#include "platform/base/logging.h"

namespace {

void dropLine(const char*) {}

[[maybe_unused]] const bool gQuiet = [] {
  Quarn::setLogSink(&dropLine);
  return true;
}();

}  // namespace
