// HTML to plain lines for the credits panel.
#include "platform/credits/credits_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Appends the code point as UTF-8; only characters the panel can show
// (printable ASCII) are kept, others become a space.
void appendChar(std::string& out, long code) {
  // Both dashes become a hyphen. Other codes outside printable ASCII, such as 0xA9 for "copy", end
  // as a space, which breakLine may later merge with its neighbours.
  if (code == 0x2014 || code == 0x2013) {
    out += '-';
  } else if (code >= 32 && code < 127) {
    out += static_cast<char>(code);
  } else {
    out += ' ';
  }
}

// Decodes the entity at s[at] == '&'; returns the index after it.
size_t decodeEntity(const std::string& s, size_t at, std::string& out) {
  size_t end = s.find(';', at);
  // The distance includes the '&', so names of up to 9 characters pass. A bare '&' with no ';'
  // near it stays as text, and reading resumes right behind it.
  if (end == std::string::npos || end - at > 10) {
    out += '&';
    return at + 1;
  }
  std::string name = s.substr(at + 1, end - at - 1);
  static const struct {
    const char* name;
    long code;
  } kNamed[] = {{"amp", '&'},  {"lt", '<'},       {"gt", '>'},       {"quot", '"'}, {"apos", '\''},
                {"nbsp", ' '}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"copy", 0xA9}};
  for (const auto& e : kNamed) {
    if (name == e.name) {
      appendChar(out, e.code);
      return end + 1;
    }
  }
  if (name.size() > 1 && name[0] == '#') {
    char* stop = nullptr;
    // Decimal and hexadecimal forms meet here: "#8212" and "#x2014" both give 0x2014, shown as
    // '-'.
    long code = (name[1] == 'x' || name[1] == 'X') ? std::strtol(name.c_str() + 2, &stop, 16)
                                                   : std::strtol(name.c_str() + 1, &stop, 10);
    // Digits must run to the end of the name; "#12a" stops at 'a' and is left as literal text.
    if (stop && *stop == '\0') {
      appendChar(out, code);
      return end + 1;
    }
  }
  out += '&';
  return at + 1;
}

// Opening and closing forms both end the line. Tags not listed vanish without a break, so
// "a<b>b</b>" reads "ab".
const char* const kBlockTags[] = {"p",  "br", "div", "li", "tr", "ul", "ol",    "table",
                                  "h1", "h2", "h3",  "h4", "h5", "h6", "title", "hr"};

}  // namespace

std::vector<CreditsLine> creditsLinesFromHtml(const std::string& input) {
  const std::string html = input.substr(0, kMaxCreditsBytes);
  std::vector<CreditsLine> lines;
  CreditsLine current;
  bool inHeading = false;
  bool skipping = false;  // inside <head>, <script> or <style>
  std::string skipEnd;
  auto breakLine = [&] {
    // Collapse white space runs and trim.
    std::string text;
    // Leading space is dropped because text is still empty then: "  a \n b " becomes "a b".
    for (char c : current.text) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        if (!text.empty() && text.back() != ' ') text += ' ';
      } else {
        text += c;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Empty lines are not stored, so "</p><p>" makes one break and no gap.
    if (!text.empty()) lines.push_back(CreditsLine{text, current.heading});
    current = CreditsLine{};
    // The next line inherits the state, so both halves of "<h1>A<br>B</h1>" are headings.
    current.heading = inHeading;
  };
  size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      // Tested before the search for '>', because a comment may contain one. An unclosed comment
      // swallows the rest.
      if (html.compare(i, 4, "<!--") == 0) {
        size_t end = html.find("-->", i + 4);
        i = end == std::string::npos ? html.size() : end + 3;
        continue;
      }
      size_t end = html.find('>', i);
      // An unfinished tag ends the parse; text gathered before it is still stored by the last
      // breakLine.
      if (end == std::string::npos) break;
      size_t at = i + 1;
      bool closing = at < end && html[at] == '/';
      if (closing) ++at;
      size_t nameEnd = at;
      while (nameEnd < end && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
      std::string name;
      // Lower case and cut at the first character that is not a letter or digit, so "<P class=x>"
      // gives "p" and "<br/>" gives "br".
      for (size_t k = at; k < nameEnd; ++k) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
      }
      i = end + 1;
      if (skipping) {
        // Only the tag that began the skipping ends it; a <style> inside <head> changes nothing.
        if (closing && name == skipEnd) skipping = false;
        continue;
      }
      if (!closing && (name == "script" || name == "style" || name == "head")) {
        skipping = true;
        skipEnd = name;
        continue;
      }
      for (const char* tag : kBlockTags) {
        if (name == tag) {
          breakLine();
          break;
        }
      }
      if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        // breakLine has already stored the text before this tag with the old flag, so the change
        // affects only what follows.
        inHeading = !closing;
        current.heading = inHeading;
        if (closing) lines.push_back(CreditsLine{});  // a blank line after a heading
      }
      continue;
    }
    if (skipping) {
      ++i;
      continue;
    }
    if (c == '&') {
      i = decodeEntity(html, i, current.text);
      continue;
    }
    current.text += c;
    ++i;
  }
  // Stores text that no block tag closed.
  breakLine();
  // No blank line at the end.
  while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
  return lines;
}

}  // namespace Quarn
