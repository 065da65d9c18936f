// The text of an HTML document as lines for the credits panel: tags are
// dropped, block tags break lines, headings are marked, the common entities
// are decoded. Scripts, styles and comments are skipped.
#pragma once

#include <string>
#include <vector>

namespace Quarn {

struct CreditsLine {
  std::string text;
  // The line comes from a heading (h1 to h6).
  bool heading = false;
};

// Documents larger than this are cut here.
constexpr size_t kMaxCreditsBytes = 1 << 20;

std::vector<CreditsLine> creditsLinesFromHtml(const std::string& html);

}  // namespace Quarn
