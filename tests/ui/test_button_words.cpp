// Every button the game draws with pictures alone shows its word: each
// button-table key that the game's sources build a picture-only button with
// has pictures of its own, which carry the key's text, in the demo data.
// Menu entries and list rows write their own words and may share pictures
// that carry none. The sources are read token by token, without their
// comments; a key is a picture-only button's unless every use of it is an
// item's.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo_archive.h"
#include "game_sources.h"
#include "ui/controls/button.h"
#include "ui_env.h"

namespace {

using Windows::BUTTON_LOCAL_INFO;
using Windows::XLocalButton;

// How the sources use one key: where a picture-only button is built with it
// (empty: nowhere) and whether an item uses it.
struct ButtonKeyUse {
  std::string pictureOnlyIn;
  bool item = false;
};

// One token: a name, a string literal's contents or a single character.
struct KeyToken {
  enum Kind { kName, kString, kChar } kind = kChar;
  std::string text;
};

// The tokens of C++ text without its comments; character literals count as
// single characters.
std::vector<KeyToken> keyTokens(const std::string& s) {
  std::vector<KeyToken> out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '"' || c == '\'') {
      std::string body;
      size_t j = i + 1;
      for (; j < s.size() && s[j] != c; ++j) {
        if (s[j] == '\\' && j + 1 < s.size()) body += s[j++];
        body += s[j];
      }
      out.push_back({c == '"' ? KeyToken::kString : KeyToken::kChar, c == '"' ? body : "'"});
      i = j + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      out.push_back({KeyToken::kName, s.substr(i, j - i)});
      i = j;
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) out.push_back({KeyToken::kChar, {c}});
      ++i;
    }
  }
  return out;
}

bool isKeyChar(const std::vector<KeyToken>& t, size_t i, char c) {
  return i < t.size() && t[i].kind == KeyToken::kChar && t[i].text[0] == c;
}

// A bracket being read: for a call, its callee ("XLocalButton",
// "XLocalButton::Create", "AddButton") and its arguments, each the string
// literal it consists of, or empty.
struct KeyBracket {
  char open = '(';
  std::string callee{};
  std::vector<std::string> args{""};
  std::vector<int> argTokens{0};
};

// A key's literal in the sources and what holds it.
struct KeyLiteral {
  std::string key;
  enum Holder { kCall, kRow, kConstant, kOther } holder = kOther;
  std::string callee{};      // kCall
  size_t arg = 0, args = 0;  // kCall: its argument and their number
  std::string constant{};    // kConstant: the name it initialises
};

struct KeyFileScan {
  std::vector<KeyLiteral> literals;
  bool buildsPictureOnly = false;   // calls XLocalButton or XLocalButton::Create
  bool menuFromRecords = false;     // adds menu entries by keys read from records
  std::set<std::string> itemNames;  // names an item is built with: XLocalCtrlItem(NAME)
};

bool isItemCallee(const std::string& callee) {
  return callee == "XLocalCtrlItem" || callee == "XLocalTextCtrlItem";
}
bool isMenuEntryCall(const std::string& callee, size_t args) {
  return args == 2 && callee.size() >= 9 && callee.compare(callee.size() - 9, 9, "AddButton") == 0;
}

KeyFileScan scanKeyFile(const std::string& text, const std::set<std::string>& keys) {
  const std::vector<KeyToken> t = keyTokens(text);
  KeyFileScan scan;
  std::vector<KeyBracket> open;
  // Literals waiting for their call's closing bracket, by bracket depth.
  std::vector<std::vector<KeyLiteral>> waiting;
  for (size_t i = 0; i < t.size(); ++i) {
    const KeyToken& tok = t[i];
    if (tok.kind == KeyToken::kChar && (tok.text == "(" || tok.text == "{" || tok.text == "[")) {
      KeyBracket b{.open = tok.text[0]};
      if (b.open == '(' && i > 0 && t[i - 1].kind == KeyToken::kName) {
        b.callee = t[i - 1].text;
        if (i >= 4 && isKeyChar(t, i - 2, ':') && isKeyChar(t, i - 3, ':') &&
            t[i - 4].kind == KeyToken::kName)
          b.callee = t[i - 4].text + "::" + b.callee;
      }
      if (!open.empty()) ++open.back().argTokens.back();
      open.push_back(b);
      waiting.emplace_back();
      continue;
    }
    if (tok.kind == KeyToken::kChar && (tok.text == ")" || tok.text == "}" || tok.text == "]")) {
      if (open.empty()) continue;
      const KeyBracket b = open.back();
      open.pop_back();
      std::vector<KeyLiteral> done = std::move(waiting.back());
      waiting.pop_back();
      if (b.open != '(') continue;
      const size_t args = b.argTokens.size() == 1 && b.argTokens[0] == 0 ? 0 : b.args.size();
      if (b.callee == "XLocalButton" || b.callee == "XLocalButton::Create")
        scan.buildsPictureOnly = true;
      if (isMenuEntryCall(b.callee, args) && b.args[1].empty()) scan.menuFromRecords = true;
      if (isItemCallee(b.callee) && b.argTokens.size() == 1 && b.argTokens[0] == 1 &&
          t[i - 1].kind == KeyToken::kName)
        scan.itemNames.insert(t[i - 1].text);
      for (KeyLiteral& k : done) {
        k.args = args;
        scan.literals.push_back(k);
      }
      continue;
    }
    if (!open.empty() && tok.kind == KeyToken::kChar && tok.text == ",") {
      open.back().args.emplace_back();
      open.back().argTokens.push_back(0);
      continue;
    }
    if (!open.empty()) {
      KeyBracket& b = open.back();
      if (++b.argTokens.back() == 1 && tok.kind == KeyToken::kString) b.args.back() = tok.text;
      if (b.argTokens.back() > 1) b.args.back().clear();
    }
    if (tok.kind != KeyToken::kString || keys.count(tok.text) == 0) continue;
    KeyLiteral k{.key = tok.text};
    if (!open.empty() && open.back().open == '(') {
      k.holder = KeyLiteral::kCall;
      k.callee = open.back().callee;
      k.arg = open.back().args.size() - 1;
      waiting.back().push_back(k);
      continue;
    }
    if (i >= 2 && isKeyChar(t, i - 1, '=') && t[i - 2].kind == KeyToken::kName) {
      k.holder = KeyLiteral::kConstant;
      k.constant = t[i - 2].text;
    } else if (!open.empty() && open.back().open == '{' &&
               (isKeyChar(t, i - 1, '{') || isKeyChar(t, i - 1, ','))) {
      k.holder = KeyLiteral::kRow;
    }
    scan.literals.push_back(k);
  }
  return scan;
}

// Each key of the sources with its uses. An item's use: an argument of
// XLocalCtrlItem or XLocalTextCtrlItem, or of a constant built into one; the
// key of a menu entry, AddButton(action, key); a record's key in a file that
// adds menu entries from records and builds no picture-only button. Any
// other use is a picture-only button's.
std::map<std::string, ButtonKeyUse> scanButtonKeys(const std::vector<uitest::GameSource>& files,
                                                   const std::set<std::string>& keys) {
  std::vector<KeyFileScan> scans;
  std::set<std::string> itemNames;
  for (const uitest::GameSource& f : files) {
    scans.push_back(scanKeyFile(f.text, keys));
    itemNames.insert(scans.back().itemNames.begin(), scans.back().itemNames.end());
  }
  std::map<std::string, ButtonKeyUse> uses;
  for (size_t n = 0; n < files.size(); ++n) {
    const KeyFileScan& scan = scans[n];
    for (const KeyLiteral& k : scan.literals) {
      bool item = false;
      switch (k.holder) {
        case KeyLiteral::kCall:
          item = isItemCallee(k.callee) || (isMenuEntryCall(k.callee, k.args) && k.arg == 1);
          break;
        case KeyLiteral::kConstant:
          item = itemNames.count(k.constant) != 0;
          break;
        case KeyLiteral::kRow:
          item = scan.menuFromRecords && !scan.buildsPictureOnly;
          break;
        case KeyLiteral::kOther:
          break;
      }
      ButtonKeyUse& use = uses[k.key];
      if (item)
        use.item = true;
      else if (use.pictureOnlyIn.empty())
        use.pictureOnlyIn = files[n].name;
    }
  }
  return uses;
}

// The classification on small sources: the key "k" in each.
TEST(ButtonKeyScan, UsesOfAKeyAreTold) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool pictureOnly = false;
    bool item = false;
  };
  const std::string menuFromRows =
      "const Entry rows[] = {{\"k\", &M::on}};\n"
      "for (auto& e : rows) mMenu->AddButton(makeFunctor(*this, e.handler), e.key);\n";
  // clang-format off
  const Case cases[] = {
      {.name = "a button", .files = {"auto* b = new XLocalButton(f, \"k\");"}, .pictureOnly = true},
      {.name = "a placed button",
       .files = {"XLocalButton::Create(makeFunctor(*this, &X::on), \"k\", this, false);"},
       .pictureOnly = true},
      {.name = "a record of buttons",
       .files = {"const Row rows[] = {{1, \"k\", &X::on}};\n"
                 "for (auto& r : rows) new XLocalButton(makeFunctor(*this, r.h), r.key);"},
       .pictureOnly = true},
      {.name = "a record in a file of its own", .files = {"Row r{\"k\", 3};"}, .pictureOnly = true},
      {.name = "a text entry", .files = {"new XLocalTextCtrlItem(text, \"k\", 0);"}, .item = true},
      {.name = "an item's base", .files = {"X::X() : XLocalCtrlItem(\"k\") {}"}, .item = true},
      {.name = "a menu entry by key",
       .files = {"mActions->AddButton(makeFunctor(*this, &X::on),\n  \"k\");"},
       .item = true},
      {.name = "a helper of four arguments",
       .files = {"AddButton(makeFunctor(*this, &X::on), \"k\", 100, 302);"},
       .pictureOnly = true},
      {.name = "an item's constant",
       .files = {"static constexpr const char* BUTTON_KEY = \"k\";",
                 "Y::Y() : XLocalCtrlItem(BUTTON_KEY) {}"},
       .item = true},
      {.name = "a constant of no item", .files = {"const char* kKey = \"k\";"}, .pictureOnly = true},
      {.name = "menu records", .files = {menuFromRows}, .item = true},
      {.name = "menu records beside a button",
       .files = {menuFromRows + "new XLocalButton(f, g);"},
       .pictureOnly = true},
      {.name = "a menu entry and a button",
       .files = {menuFromRows, "Row r{\"k\", 3};"},
       .pictureOnly = true,
       .item = true},
      {.name = "comments", .files = {"// new XLocalButton(f, \"k\");\n/* \"k\" */ int k = 0;"}},
      {.name = "a string holding the key's quote", .files = {"f(\"\\\"k\\\"\");"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uitest::GameSource> files;
    for (const std::string& text : c.files) files.push_back({.name = c.name, .text = text});
    const std::map<std::string, ButtonKeyUse> uses = scanButtonKeys(files, {"k"});
    const ButtonKeyUse use = uses.count("k") ? uses.at("k") : ButtonKeyUse{};
    EXPECT_EQ(!use.pictureOnlyIn.empty(), c.pictureOnly);
    EXPECT_EQ(use.item, c.item);
  }
}

// Keys whose picture-only buttons carry no word on purpose, with the reason.
const std::map<std::string, std::string> kWordlessButtons = {
    {"slider", "the scroll bar's thumb, a handle"},
};

class ButtonWords : public uitest::UiTest {
 protected:
  void TearDown() override {
    XLocalButton::button_hash_table.Clear();
    UiTest::TearDown();
  }
};

TEST_F(ButtonWords, EveryPictureOnlyButtonOfTheDemoCarriesItsWord) {
  const std::filesystem::path sources(UI_GAME_SOURCES);
  const std::filesystem::path demo = sources / ".." / "demo" / "local";
  std::set<std::string> keys;
  {
    std::ifstream table(demo / "buttons.txt");
    std::string line;
    while (std::getline(table, line))
      if (!line.empty() && line[0] != ';') keys.insert(line.substr(0, line.find(' ')));
  }
  ASSERT_GT(keys.size(), 50u) << "no button table in " << demo;
  const std::map<std::string, ButtonKeyUse> uses =
      scanButtonKeys(uitest::gameSources(sources), keys);

  std::filesystem::current_path(UI_DEMO_LOCAL "..");
  XLocalButton::button_hash_table.Restore(UI_DEMO_LOCAL "buttons.txt");
  Windows::enFileSystemManager archive("data\\*.dat");
  ASSERT_GT(archive.archiveCount(), 0);
  int pictureOnly = 0;
  for (const auto& [key, use] : uses) {
    if (use.pictureOnlyIn.empty()) continue;
    ++pictureOnly;
    const bool carries = XLocalButton::PicturesCarryWord(key.c_str());
    if (const auto w = kWordlessButtons.find(key); w != kWordlessButtons.end()) {
      EXPECT_FALSE(carries) << key << " is listed as wordless (" << w->second
                            << ") but has pictures of its own: take it off the list";
      continue;
    }
    EXPECT_TRUE(carries) << key << " is a picture-only button (" << use.pictureOnlyIn
                         << ") whose pictures carry no word: name them " << key
                         << "_normal.tga ... in demo/local/buttons.txt";
    if (!carries) continue;
    // The build made them at the record's size.
    BUTTON_LOCAL_INFO info;
    ASSERT_EQ(XLocalButton::GetInfoForKey(key.c_str(), &info), 1) << key;
    for (const auto& image : info.image)
      EXPECT_EQ(uitest::archivedSize(archive, image),
                (std::pair<int, int>{info.width, info.height}))
          << key << " " << image;
  }
  for (const auto& [key, reason] : kWordlessButtons)
    EXPECT_TRUE(uses.count(key) && !uses.at(key).pictureOnlyIn.empty())
        << key << " is listed as wordless (" << reason
        << ") but no picture-only button is built with it: take it off the list";
  EXPECT_GT(pictureOnly, 50) << "the sources' buttons were not found in " << sources;
}

}  // namespace
