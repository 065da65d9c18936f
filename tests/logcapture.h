// Captures the log lines (the assertion log among them) for the life of the
// object, for tests that check what was reported.
#pragma once

#include <string>
#include <vector>

#include "platform/base/logging.h"

struct LogCapture {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  LogCapture() {
    Lines().clear();
    Quarn::assertLogger().reset();
    Quarn::setLogSink([](const char* line) { Lines().push_back(line); });
  }
  ~LogCapture() { Quarn::setLogSink(nullptr); }
  bool Has(const std::string& text) const {
    for (const auto& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};
