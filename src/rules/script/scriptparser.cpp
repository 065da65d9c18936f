// Scenario script parser: cutting into lines, the keyword and value tables,
// argument checks, each keyword's effects and the queries.
#include "rules/script/scriptparser.h"

#include <strings.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/securefile.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "rules/game/setupcmds.h"

namespace Windows {

namespace {

// Row order is the keyword's identity: LineKeyword returns the row index plus one and
// ParseArguments reads row kw - 1, so a new keyword must take the same place here as in the
// KEYWORD enum. The number is an upper limit, not an exact count; a line with fewer arguments is
// accepted.
const KEYWORD_ROW kKeywords[KEYWORD_COUNT] = {
    {"UNIT", 6, {AT_UINT, AT_UNIT_TYPE, AT_RACE, AT_UINT, AT_UINT, AT_UINT}},
    {"COUNTRY", 2, {AT_UINT, AT_COUNTRY_STATUS}},
    {"MAP", 1, {AT_STRING}},
    {"PLAYER", 4, {AT_UINT, AT_PLAYER_TYPE, AT_RACE, AT_PHASE}},
    {"MOVE", 5, {AT_UINT, AT_UINT, AT_UINT, AT_UINT, AT_UINT}},
    {"FIRE", 2, {AT_UINT, AT_UINT}},
    {"LOAD", 2, {AT_UINT, AT_UINT}},
    {"UNLOAD", 4, {AT_UINT, AT_UINT, AT_UINT, AT_UINT}},
    {"MESSAGE", 1, {AT_STRING}},
    {"MONEY", 3, {AT_UINT, AT_MONEY_KIND, AT_UINT}},
    {"VICTORY", 5, {AT_UINT, AT_VICTORY_TYPE, AT_VICTORY_KIND, AT_UINT, AT_UINT}},
    {"DISCLOSURE", 3, {AT_DISCLOSE_TURN, AT_UINT, AT_DISCLOSE_RULE}},
    {"CAMERA", 2, {AT_MATRIX, AT_FLOAT}},
    {"SECRETALLY", 3, {AT_UINT, AT_UINT, AT_UINT}},
    {"TYPE", 1, {AT_SCRIPT_TYPE}},
    {"DESCRIPTION", 1, {AT_STRING}},
    {"TITLE", 1, {AT_STRING}},
    {"PICTURE", 1, {AT_STRING}},
    {"STAGES", 1, {AT_UINT}},
    {"STEP", 2, {AT_UINT, AT_STRING}},
    {"SAVE", 3, {AT_UINT, AT_SAVE_KIND, AT_STRING}},
    {"MOB", 1, {AT_STRING}},
    {"CAPITALCTRL", 2, {AT_UINT, AT_COLOR}},
    {"DIFFICULTY", 1, {AT_UINT}},
    {"DURATION", 1, {AT_UINT}},
    {"DISABLE", 1, {AT_DISABLE}},
    {"CONGRATS", 1, {AT_STRING}},
    {"WALLPAPER", 1, {AT_STRING}},
    {"SCORE", 3, {AT_UINT, AT_FLOAT, AT_UINT}},
};

// Indexed by argument type minus one. The position of a name in its row is the value TreatArgument
// receives, so reordering names changes what scripts do. The empty rows belong to types that
// IsArgumentValid reads as numbers, text or unit names.
const VALUES_ROW kValues[ARGUMENT_TYPE_COUNT] = {
    {2, {"PLAYER", "AI"}},
    {3, {"RED", "GREEN", "NONE"}},
    {2, {"HUMANS", "ALIENS"}},
    {5, {"GUERILLA", "COMBAT", "DEPLOYMENT", "DISCLOSE", "WAIT FOR TURN"}},
    {},
    {},
    {7,
     {"NEUTRAL", "ALLY OF GREENS", "ALLY OF REDS", "SECRET ALLY OF GREENS", "SECRET ALLY OF REDS",
      "DEFEATED ALLY OF GREENS", "DEFEATED ALLY OF REDS"}},
    {},
    {2, {"COUNTRY", "UNIT"}},
    {3, {"SPECIFIC", "PERCENTAGE", "TURN_SPEC"}},
    {2, {"FIRST", "FURTHER"}},
    {},
    {},
    {3, {"SCENARIO", "DEATHMATCH", "MISSION"}},
    {8,
     {"RESOURCES", "TOTAL REVENUE", "REVENUE DOZE", "CONTRIBUTION", "GUERILLA", "DISCLOSURE",
      "BANK", "DEFEAT"}},
    {2, {"FREE", "OBLIGATORY"}},
    {2, {"COUNTRY LIST", "STATUS"}},
    {5, {"NAVAL", "LAND", "TRANSPORTS", "AIR", "SPECIAL"}},
};

// Unit types a script may name.
constexpr int kScriptUnitTypes = 26;
// Human unit ids.
constexpr uint32_t kFirstHumanId = 4096;
// The range is inclusive. Ids below 4096 count as alien, and ids above 8191 fit neither race, so
// the UNIT case reports them whichever race the line names.
constexpr uint32_t kLastHumanId = 8191;
// Start phases of the PLAYER values, in their order.
constexpr GAME_PHASE kStartPhases[5] = {GPH_GUERILLA, GPH_COMBAT, GPH_DEPLOYMENT, GPH_DISCLOSE,
                                        GPH_END_TURN};
// Capital colours of the CAPITALCTRL values.
constexpr COLOR kCapitalColors[3] = {RED, GREEN, COLOR_NONE};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The range is half open, and an empty range counts as blank. ParseString relies on this for lines
// that held nothing but a comment.
bool IsBlankText(const char* b, const char* e) {
  for (; b < e; ++b)
    if (!IsBlank(*b)) return false;
  return true;
}

// The level is tested as a bit against each line's difficulty mask, so the settings value 3 has to
// become the single hard flag. Other values pass through unchanged.
int NormalizeLevel(int level) {
  return level == 3 ? DIFF_HARD : level;
}

// Reads up to `count` fractions; true when exactly `count` finite ones and
// nothing but blanks follow.
bool ReadFractions(const std::string& s, float* out, int count) {
  const char* p = s.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    errno = 0;
    const float f = std::strtof(p, &end);
    // No progress means there was no number to read. Infinity and NaN are refused too, which also
    // covers numbers too large for a float. Fractions read before the failure stay in the output.
    if (end == p || !std::isfinite(f)) return false;
    out[i] = f;
    p = end;
  }
  // Surplus text fails the whole argument, so a seventeenth number in a matrix is an error rather
  // than being dropped.
  return IsBlankText(p, p + std::strlen(p));
}

}  // namespace

const KEYWORD_ROW* ScriptKeywords() {
  return kKeywords;
}
const VALUES_ROW* ScriptValues() {
  return kValues;
}

// Result of checking one argument. The argument type decides which member is filled: value for
// whole numbers and table positions, fractions for floats and matrices, text for quoted strings.
// The others keep their defaults.
struct XScriptParser::Arg {
  int value = 0;
  float fractions[16] = {};
  std::string text;
};

XScriptParser::XScriptParser()
    : XScriptParser(enVelkorProfile::GetInt("misc", "AILevel", DIFF_EASY)) {}

XScriptParser::XScriptParser(int level) : mLevel(NormalizeLevel(level)) {}

// The parser owns the players it creates, so pointers handed out by ScriptPlayer end with it.
XScriptParser::~XScriptParser() {
  for (XPlayer*& p : player) delete p;
}

// ---- Reading ---------------------------------------------------------------------

int XScriptParser::OpenScript(const char* name) {
  if (!name) name = "script.txt";
  XMemoryStream decoded;
  std::string error;
  // A failed decode leaves the text and lines of an earlier script in place, since nothing is
  // replaced before OpenText.
  if (!XSecureFile::Decode(&decoded, name, &error)) {
    XSmartLog::WriteError("SCRIPT: Can't open script %s: %s", name, error.c_str());
    return 0;
  }
  std::vector<char> text(static_cast<size_t>(decoded.Size()));
  decoded.Seek(0, XSEEK_BEGIN);
  if (!text.empty() && decoded.Read(text.data(), static_cast<int>(text.size())) != 1) return 0;
  return OpenText(name, text.data(), static_cast<int>(text.size()));
}

// Copies the text, so the caller may release its buffer afterwards. A null text is accepted only
// with size 0. Commands collected from an earlier script are dropped; the result is 1 even when no
// usable line is found.
int XScriptParser::OpenText(const char* name, const char* text, int size) {
  if (size < 0 || (size > 0 && !text)) return 0;
  mName = name ? name : "script.txt";
  // The extra zero byte ends the last line when the text has no final newline, and CutOntoStrings
  // subtracts it again to get the text length.
  mText.assign(static_cast<size_t>(size) + 1, 0);
  if (size > 0) std::memcpy(mText.data(), text, static_cast<size_t>(size));
  CutOntoStrings();
  mReady.Clear();
  return 1;
}

// Cuts the buffer in place: line ends and comment starts become zero bytes, and each STRING_INFO
// keeps pointers into mText. The buffer must therefore not be resized or replaced without running
// this again.
void XScriptParser::CutOntoStrings() {
  mLines.clear();
  const size_t n = mText.size() - 1;
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < n; ++i) {
    char& c = mText[i];
    if (c == 0) QN_assert_failed("chScriptData[i] != 0x00", __FILE__, __LINE__);
    // Together with the newline case this strips both characters of a CR LF pair. A carriage
    // return ends the text of its line but starts no new one.
    if (c == '\r') c = 0;
    if (c == '\n') {
      c = 0;
      // A newline at the very end of the text opens no further line.
      if (i + 1 < n) starts.push_back(i + 1);
    }
  }
  for (size_t s : starts) {
    char* line = &mText[s];
    if (IsBlankText(line, line + std::strlen(line))) continue;
    STRING_INFO info;
    info.text = line;
    bool quoted = false;
    // Commas and semicolons between quotes are plain text. In MESSAGE, "a, b; c" ; note the scan
    // records one comma and cuts at the second semicolon.
    for (char* p = line; *p; ++p) {
      if (*p == '"') {
        quoted = !quoted;
      } else if (!quoted && *p == ',') {
        info.commas.push_back(p);
      } else if (!quoted && *p == ';') {
        *p = 0;  // the rest is a comment
        break;
      }
    }
    // Difficulty group "[EMH]", letters optional, at the line's first "[".
    if (char* b = std::strchr(line, '[')) {
      // The tests run left to right and stop at the terminating zero, so a short line is not read
      // past its end. A letter counts only in its own position: [E-H] gives easy and hard, while
      // [---] names no level and gives all of them.
      if (b[1] && b[2] && b[3] && b[4] == ']') {
        int mask = (b[1] == 'E' ? DIFF_EASY : 0) | (b[2] == 'M' ? DIFF_MEDIUM : 0) |
                   (b[3] == 'H' ? DIFF_HARD : 0);
        info.mask = mask ? mask : DIFF_ALL;
      }
    }
    mLines.push_back(std::move(info));
  }
}

// ---- Checking --------------------------------------------------------------------

KEYWORD XScriptParser::LineKeyword(const STRING_INFO& line, bool* blank) const {
  const char* p = line.text;
  if (blank) *blank = IsBlankText(p, p + std::strlen(p));
  // The difficulty group is stepped over first, because its letters would otherwise be taken as
  // the keyword.
  if (const char* b = std::strchr(p, '['); b && b[1] && b[2] && b[3] && b[4] == ']') p = b + 5;
  while (*p && !(*p >= 'A' && *p <= 'Z')) ++p;
  const char* start = p;
  while (*p >= 'A' && *p <= 'Z') ++p;
  // The keyword is the first unbroken run of capitals and must match a table entry in full: MAPS
  // is not MAP. Anything before the run, such as blanks or small letters, is skipped.
  const std::string word(start, p);
  for (int k = 0; k < KEYWORD_COUNT; ++k)
    if (!word.empty() && word == kKeywords[k].keyword) return static_cast<KEYWORD>(k + 1);
  return KW_NONE;
}

// Blank lines succeed without effect. An unknown keyword sets mError to 1, which lets Parse tell
// it from a bad argument, where mError stays 0.
bool XScriptParser::ParseString(const STRING_INFO& line) {
  bool blank = false;
  const KEYWORD kw = LineKeyword(line, &blank);
  if (blank) return true;
  if (kw == KW_NONE) {
    mError = 1;
    return false;
  }
  return ParseArguments(line, kw);
}

// Returns true both for a line that was carried out and for one that was skipped because it has no
// comma or belongs to another difficulty; applied tells the two apart. On failure, the effects of
// the arguments before the bad one remain.
bool XScriptParser::ParseArguments(const STRING_INFO& line, KEYWORD kw, bool* applied) {
  if (applied) *applied = false;
  if (line.commas.empty()) return true;
  if (!(line.mask & mLevel)) return true;
  const KEYWORD_ROW& row = kKeywords[kw - 1];
  // This comes after the difficulty test, so lines meant for other levels have neither the number
  // nor the content of their arguments checked.
  if (static_cast<int>(line.commas.size()) > row.nArguments) {
    mError = 3;
    return false;
  }
  const char* lineEnd = line.text + std::strlen(line.text);
  // An argument runs from just after its comma to the next comma or the end of the line. In FIRE,
  // 5, 9 argument 0 is " 5" and argument 1 is " 9", leading blanks included.
  for (size_t i = 0; i < line.commas.size(); ++i) {
    const char* begin = line.commas[i] + 1;
    const char* end = i + 1 < line.commas.size() ? line.commas[i + 1] : lineEnd;
    Arg arg;
    // Each argument takes effect before the next one is checked. TreatArgument depends on this
    // order, because later arguments use what earlier ones stored.
    if (!IsArgumentValid(begin, end, row.types[i], &arg) ||
        !TreatArgument(kw, static_cast<int>(i), arg)) {
      // Counted from 1 for the log, while the table and TreatArgument count from 0.
      mBadArgument = static_cast<int>(i) + 1;
      return false;
    }
  }
  if (applied) *applied = true;
  return true;
}

bool XScriptParser::IsArgumentValid(const char* begin, const char* end, ARGUMENT_TYPE at,
                                    Arg* out) const {
  // Two commas in a row give begin equal to end. Setting end to begin keeps the string built below
  // valid, and it is then judged as empty text of the wanted type.
  if (begin >= end) {
    QN_assert_failed("chBegin < chEnd && \"No argument!\"", __FILE__, __LINE__);
    end = begin;
  } else if (IsBlankText(begin + 1, end)) {
    QN_assert_failed("0 && \"No argument!!!\"", __FILE__, __LINE__);
  }
  // The copy ends with a zero byte at the argument's end, so strtoll and strtof cannot run on into
  // the next argument.
  const std::string s(begin, end);
  auto trimmed = [&s]() {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
  };
  // Finds the argument in the value table and stores its position. The match is exact after
  // trimming, including case and the blanks inside names such as ALLY OF GREENS.
  auto named = [&](ARGUMENT_TYPE t) {
    const VALUES_ROW& row = kValues[t - 1];
    if (row.nDifferentValues == 0) {
      QN_assert_failed("values[at].nDifferentValues != 0", __FILE__, __LINE__);
      return false;
    }
    const std::string v = trimmed();
    for (int i = 0; i < row.nDifferentValues; ++i) {
      if (v == row.names[i]) {
        out->value = i;
        return true;
      }
    }
    return false;
  };
  // Unit types are matched against the names in the game's unit data instead of the value table,
  // and without regard to case.
  auto unitType = [&]() {
    size_t b = 1;
    while (b < s.size() && IsBlank(s[b])) ++b;
    if (b >= s.size()) return false;
    const std::string name = s.substr(b);
    for (int t = 0; t < kScriptUnitTypes; ++t) {
      if (strcasecmp(name.c_str(), _units_data[t].name.c_str()) == 0) {
        out->value = t;
        return true;
      }
    }
    return false;
  };

  switch (at) {
    case AT_STRING: {
      const std::string v = trimmed();
      // The length test refuses a lone quote, which would otherwise pass as both the opening and
      // the closing one. Two quotes with nothing between them give an empty text.
      if (v.size() < 2 || v.front() != '"' || v.back() != '"') return false;
      out->text = v.substr(1, v.size() - 2);
      return true;
    }
    case AT_UINT: {
      const char* p = s.c_str();
      char* e = nullptr;
      errno = 0;
      const long long v = std::strtoll(p, &e, 10);
      if (e == p) return false;
      if (v < 0) {
        QN_assert_failed("0 && \"Negative values are prohibited !!!\"", __FILE__, __LINE__);
        return false;
      }
      // The number is read as long long so that values too big for an int can be recognised:
      // 3000000000 is refused here instead of wrapping. ERANGE covers numbers too big even for
      // long long.
      if (errno == ERANGE || v > INT_MAX) return false;
      out->value = static_cast<int>(v);
      return true;
    }
    case AT_MATRIX:
      return ReadFractions(s, out->fractions, 16);
    case AT_FLOAT:
      return ReadFractions(s, out->fractions, 1);
    case AT_UNIT_TYPE:
      return unitType();
    // A group name is tried first, then a single unit type. Unit types are moved up past the five
    // groups, so type 2 becomes 7, and the DISABLE case subtracts 5 again.
    case AT_DISABLE:
      if (named(at)) return true;
      if (!unitType()) return false;
      out->value += kValues[AT_DISABLE - 1].nDifferentValues;
      return true;
    default:
      // The remaining types are looked up by name, and this range test guards the table access at
      // type minus one.
      if (at < 1 || at > ARGUMENT_TYPE_COUNT) return false;
      return named(at);
  }
}

// ---- Effects ---------------------------------------------------------------------

void XScriptParser::Append(XBasicCmd& cmd) {
  // Commands are only written to the mReady stream here. They reach the game's history later,
  // through GetReadyHistory.
  cmd.Store(&mReady);
}

// Replaces the player in this slot, so pointers to the old one become invalid and its race,
// victory data and start phase are lost. SelectPlayer has checked that n is 1 or 2.
XPlayer* XScriptParser::NewPlayer(int n) {
  delete player[n];
  player[n] = new XPlayer();
  mStartPhase[n] = GPH_NONE;
  return player[n];
}

// PLAYER lines ask for a fresh player, while VICTORY lines keep an existing one so that its race
// and kind survive. A wrong number leaves no player selected, and the remaining arguments of that
// line are then ignored.
void XScriptParser::SelectPlayer(int n, bool fresh) {
  mCurrentPlayer = 0;
  if (n != 1 && n != 2) {
    QN_assert_failed("nValue == 1 || nValue == 2", __FILE__, __LINE__);
    return;
  }
  mCurrentPlayer = n;
  if (fresh || !player[n]) NewPlayer(n);
}

// The parser keeps ownership. The result is null for a number other than 1 or 2 and for a player
// the script has not set up.
const XPlayer* XScriptParser::ScriptPlayer(int n) const {
  return n == 1 || n == 2 ? player[n] : nullptr;
}

GAME_PHASE XScriptParser::StartPhase(int n) const {
  return n == 1 || n == 2 ? mStartPhase[n] : GPH_NONE;
}

// A refusal makes TreatArgument return false, so the whole line fails as a bad argument.
bool XScriptParser::IsSafeName(const std::string& name) {
  if (Quarn::isSafeDataName(name.c_str())) return true;
  XSmartLog::WriteError("SCRIPT: Refused file name \"%s\"", name.c_str());
  return false;
}

bool XScriptParser::UnitHexIsValid() const {
  return pGameData && pGameData->logic_map && pGameData->IsValidXY(unit_cmd.x, unit_cmd.y);
}

// Territory 0 stands for a hex off the map and also for the case where no game or map is loaded.
unsigned XScriptParser::UnitTerritory() const {
  return UnitHexIsValid() ? pGameData->GetTerritoryID(unit_cmd.x, unit_cmd.y) : 0;
}

// Called once per argument, in order. Values are kept in members such as unit_cmd and mCountry
// until the argument that completes a command arrives. The only failure it returns is a refused
// file name; other problems are reported by assertion.
bool XScriptParser::TreatArgument(KEYWORD kw, int index, const Arg& arg) {
  const int v = arg.value;
  XPlayer* current = mCurrentPlayer ? player[mCurrentPlayer] : nullptr;
  switch (kw) {
    case KW_UNIT:
      switch (index) {
        case 0:
          // Starts from an empty record, since MOVE, FIRE and UNLOAD lines share unit_cmd and
          // leave their values in it.
          unit_cmd = UNIT_CMD{};
          unit_cmd.uid = static_cast<uint32_t>(v);
          break;
        case 1:
          unit_cmd.u_type = v;
          break;
        case 2: {
          const bool human = unit_cmd.uid >= kFirstHumanId && unit_cmd.uid <= kLastHumanId;
          const bool alien = unit_cmd.uid < kFirstHumanId;
          if (!((v == HUMANS && human) || (v == ALIENS && alien)))
            QN_assert_failed("0 && \"Unit ID does not correspond to the color\"", __FILE__,
                             __LINE__);
          unit_cmd.color = v == HUMANS ? GREEN : RED;
          break;
        }
        case 3:
          unit_cmd.x = v;
          break;
        case 4: {
          unit_cmd.y = v;
          if (pGameData && !UnitHexIsValid())
            QN_assert_failed("pGameData->logic_map->IsValidXY(unit_cmd.x, unit_cmd.y)", __FILE__,
                             __LINE__);
          // Units other than fighters are complete with their fifth argument, so the command is
          // stored here: unit 4100 at 10, 12 is written when the 12 is read. Fighters wait for the
          // sixth argument.
          if (unit_cmd.u_type != U_FIGHTER && unit_cmd.u_type != U_FIGHTER_A) {
            XDumbSetupCmd cmd(static_cast<UNIT_TYPE>(unit_cmd.u_type), UnitTerritory(), unit_cmd.x,
                              unit_cmd.y, -1, 0);
            cmd.uid = unit_cmd.uid;
            Append(cmd);
          }
          break;
        }
        case 5: {
          if (unit_cmd.u_type != U_FIGHTER && unit_cmd.u_type != U_FIGHTER_A) {
            QN_assert_failed("unit_cmd.u_type == U_FIGHTER || unit_cmd.u_type == U_FIGHTER_A",
                             __FILE__, __LINE__);
            break;
          }
          // Fighters carry their id in the last constructor argument and have cmd.uid set to 0.
          // Other units do the opposite: -1 and 0 in the constructor and the id in cmd.uid.
          XDumbSetupCmd cmd(static_cast<UNIT_TYPE>(unit_cmd.u_type), UnitTerritory(), unit_cmd.x,
                            unit_cmd.y, v, unit_cmd.uid);
          cmd.uid = 0;
          Append(cmd);
          break;
        }
      }
      break;
    case KW_COUNTRY:
      if (index == 0)
        mCountry = static_cast<unsigned>(v);
      else
        SetCountryStatus(v);
      break;
    case KW_MAP:
      if (!IsSafeName(arg.text)) return false;
      mMap = arg.text;
      mHasMap = true;
      break;
    case KW_PLAYER:
      if (index == 0) {
        SelectPlayer(v, true);
      } else if (current) {
        if (index == 1) {
          current->player_type = v == PT_AI ? PT_AI : PT_HUMAN;
          if (v == PT_AI) current->SetName("AI");
        } else if (index == 2) {
          // The table position is used directly as the race, so HUMANS and ALIENS must stand in
          // the value table in the same order as in the RACE enum.
          current->SetRace(static_cast<RACE>(v));
        } else {
          mStartPhase[mCurrentPlayer] = kStartPhases[v];
        }
      }
      break;
    case KW_MOVE:
      if (index == 0) unit_cmd.uid = static_cast<uint32_t>(v);
      if (index == 1) unit_cmd.x = v;
      if (index == 2) unit_cmd.y = v;
      if (index == 3) unit_cmd.x2 = v;
      // The last coordinate completes the move: MOVE, 5000, 3, 4, 3, 5 stores a command for unit
      // 5000 with the positions 3, 4 and 3, 5.
      if (index == 4) {
        unit_cmd.y2 = v;
        XMoveCmd cmd(unit_cmd.uid, XPOS(unit_cmd.x, unit_cmd.y), XPOS(unit_cmd.x2, unit_cmd.y2));
        Append(cmd);
      }
      break;
    case KW_FIRE:
      if (index == 0) {
        unit_cmd.uid = static_cast<uint32_t>(v);
      } else {
        // The constructor takes the numbers in reverse script order: FIRE, 5, 4100 builds
        // XFireCmd(4100, 5).
        XFireCmd cmd(static_cast<uint32_t>(v), unit_cmd.uid);
        Append(cmd);
      }
      break;
    case KW_LOAD:
      QN_assert_failed("0 && \"LOAD command is not supported\"", __FILE__, __LINE__);
      break;
    case KW_UNLOAD:
      // The script's first number goes to uid2 and its second to uid, so UNLOAD, 10, 20, 3, 4
      // builds XUnloadCmd(20, 10, XPOS(3, 4)).
      if (index == 0) unit_cmd.uid2 = static_cast<uint32_t>(v);
      if (index == 1) unit_cmd.uid = static_cast<uint32_t>(v);
      if (index == 2) unit_cmd.x = v;
      if (index == 3) {
        XUnloadCmd cmd(unit_cmd.uid, unit_cmd.uid2, XPOS(unit_cmd.x, v));
        Append(cmd);
      }
      break;
    case KW_MESSAGE:
      if (!arg.text.empty())
        QN_assert_failed("0 && \"MESSAGE command is not supported\"", __FILE__, __LINE__);
      break;
    case KW_MONEY:
      if (index == 0) {
        mCountry = static_cast<unsigned>(v);
      } else if (index == 1) {
        const XCountryList* list = Countries();
        // The country can be checked only when a list is known; without one the command is stored
        // unchecked.
        if (list && !list->Get(mCountry)) QN_assert_failed("selected_country", __FILE__, __LINE__);
        mMoneyField = v;
      } else {
        XMoneyCmd cmd(mCountry, mMoneyField, v);
        Append(cmd);
      }
      break;
    case KW_VICTORY:
      if (index == 0) {
        SelectPlayer(v, false);
      } else if (current) {
        if (index == 1) {
          current->nVictoryType = v;
        } else if (index == 2) {
          mVictoryKind = v;
        } else if (index == 3) {
          // With kind 0 the number joins the player's list, so several VICTORY lines for one
          // player add up. With other kinds it replaces the percentage, and the last line counts.
          if (mVictoryKind == 0) {
            current->victory_list.push_back(static_cast<unsigned>(v));
          } else {
            if (current->nVictoryType != 0)
              QN_assert_failed("player[nPlayer]->nVictoryType == 0", __FILE__, __LINE__);
            current->percentage = v;
          }
        } else {
          current->first_check_turn = v;
        }
      }
      break;
    case KW_DISCLOSURE: {
      // Without a scenario only the turn choice is remembered. The third argument has an effect on
      // FIRST lines alone.
      XScenario* scenario = pGameData ? pGameData->scenario : nullptr;
      if (index == 0) {
        mDiscloseTurn = v;
      } else if (scenario && index == 1) {
        (mDiscloseTurn == 0 ? scenario->nDiscloseFirst : scenario->nDiscloseFurther) = v;
      } else if (scenario && index == 2 && mDiscloseTurn == 0) {
        scenario->bDiscloseObligatory = v;
      }
      break;
    }
    case KW_CAMERA:
      if (index == 0) {
        // The matrix goes straight into the game data if there is any. The flag is set either way
        // and is what GetCameraPosition reports.
        mCameraSet = true;
        if (pGameData) std::memcpy(pGameData->camera_view, arg.fractions, sizeof(float) * 16);
      } else {
        mCameraValue = arg.fractions[0];
      }
      break;
    case KW_SECRETALLY:
      // The three numbers are counts per economy class, in the order in which
      // SetupDeathmatchCountries loops over the classes.
      mSecretAllies[index] = v;
      mHasSecretAllies = true;
      break;
    case KW_TYPE:
      // Shifts the table position to the SCT_ values, so SCENARIO, at position 0, becomes 1.
      mScriptType = v + 1;
      break;
    case KW_DESCRIPTION:
    case KW_CONGRATS:
    case KW_WALLPAPER: {
      const bool isDescription = kw == KW_DESCRIPTION, isCongrats = kw == KW_CONGRATS;
      bool& has = isDescription ? mHasDescription : isCongrats ? mHasCongrats : mHasWallpaper;
      std::string& text = isDescription ? mDescription : isCongrats ? mCongrats : mWallpaper;
      // A repeated line is reported and then replaces the earlier text. The flag has to be cleared
      // before each new pass over the script, or the same line would count as a repeat.
      if (has)
        QN_assert_failed(isDescription ? "0 && \"Description must be one and the only !!!\""
                         : isCongrats  ? "0 && \"Congrats must be one and the only !!!\""
                                       : "0 && \"Wallpaper must be one and the only !!!\"",
                         __FILE__, __LINE__);
      has = true;
      text = arg.text;
      break;
    }
    case KW_TITLE:
      mHasTitle = true;
      mTitle = arg.text;
      break;
    case KW_PICTURE:
      if (!IsSafeName(arg.text)) return false;
      mPicture = arg.text;
      break;
    case KW_STAGES_TOTAL:
      if (mHasStages) QN_assert_failed("!nMissionScenariosTotal", __FILE__, __LINE__);
      mHasStages = true;
      nMissionScenariosTotal = v;
      break;
    case KW_STEP:
      if (index == 0) {
        // STEP depends on the total left by a STAGES line, which must come earlier in the script
        // or have been read by GetScenariosInMission.
        if (!nMissionScenariosTotal)
          QN_assert_failed(
              "nMissionScenariosTotal && \"STEP command must follow KW_STAGES_TOTAL command!!!\"",
              __FILE__, __LINE__);
        mStepNumber = v;
      } else {
        if (!IsSafeName(arg.text)) return false;
        // Names are stored in line order, whatever step number the line gives, and empty names
        // take no place in the table.
        if (!arg.text.empty()) mStages.Add(arg.text.c_str());
      }
      break;
    case KW_SAVE:
      if (index == 0) mSaveStep = v;
      if (index == 1) mSaveKind = v;
      if (index == 2) {
        if (!IsSafeName(arg.text)) return false;
        mSaveFile = arg.text;
      }
      break;
    case KW_MOB:
      if (!IsSafeName(arg.text)) return false;
      if (!mMob.empty()) QN_assert_failed("!mob", __FILE__, __LINE__);
      mMob = arg.text;
      break;
    case KW_CAPITALCTRL:
      if (index == 0) {
        mCountry = static_cast<unsigned>(v);
      } else {
        if (mCountry == 0) QN_assert_failed("cid", __FILE__, __LINE__);
        XChangeCapColorCmd cmd(mCountry, kCapitalColors[v]);
        Append(cmd);
      }
      break;
    case KW_DIFFICULTY:
      mDifficulty = v;
      break;
    case KW_DURATION:
      mDuration = v;
      break;
    case KW_DISABLE: {
      // The groups stand in the same order as the DISABLE names in the value table. LAND is
      // position 1 and therefore adds six unit types.
      static const std::vector<int> kGroups[5] = {
          {U_DESTROYER, U_BSHIP, U_CARRIER},
          {U_LBOT, U_HBOT, U_TANK, U_ARTILLERY, U_MORTAR, U_GTOWER},
          {U_LTRANSP, U_NTRANSP},
          {U_FIGHTER},
          {U_AMPHIBIA}};
      if (v < 5)
        mDisabled.insert(mDisabled.end(), kGroups[v].begin(), kGroups[v].end());
      else
        mDisabled.push_back(v - 5);
      break;
    }
    case KW_SCORE:
      if (index == 0) mScoreTurns = v;
      if (index == 1) mScoreRatio = arg.fractions[0];
      if (index == 2) mScoreStandard = v;
      break;
    case KW_NONE:
      break;
  }
  return true;
}

// Puts a country back to its starting state. The money comes from its economy class, with the
// ECON_LOW amount for a class out of range. Scenarios pass 1 for disabled and enable countries by
// COUNTRY lines; deathmatch passes 0.
void XScriptParser::ResetCountry(XCountry* k, int disabled) {
  k->colSecretAlly = COLOR_NONE;
  k->am = XCountry::Money[k->econ >= ECON_LOW && k->econ <= ECON_HIGH ? k->econ : ECON_LOW];
  k->bDisabled = disabled;
  k->bDisclosed = 0;
  k->colAttackedBy = COLOR_NONE;
  k->nBank = 0;
}

// The list handed to a country set-up goes before the game's own. With neither, the result is null
// and callers skip their check that the country exists.
const XCountryList* XScriptParser::Countries() const {
  return pCountryList ? pCountryList : (pGameData ? pGameData->country_list : nullptr);
}

void XScriptParser::SetCountryStatus(int status) {
  // Indexed by the COUNTRY status: 0 is neutral, 1 and 2 open allies, 3 and 4 secret allies, 5 and
  // 6 defeated allies. Green comes before red in each pair.
  static constexpr COLOR kAlly[7] = {COLOR_NONE, GREEN, RED, GREEN, RED, GREEN, RED};
  const COLOR ally = kAlly[status];
  // A country the map lacks gets no commands: its disclosure would fail and
  // stop the rest of the set-up, in the game and in its saves.
  if (const XCountryList* list = Countries(); list && !list->Get(mCountry)) {
    QN_assert_failed("country", __FILE__, __LINE__);
    XSmartLog::WriteError("SCRIPT: No country %u on the map: its COUNTRY line sets nothing",
                          mCountry);
    return;
  }
  // The list is changed directly only when a set-up call has supplied one; the commands below are
  // stored in either case.
  if (XCountry* k = pCountryList ? pCountryList->Get(mCountry) : nullptr) {
    k->bDisabled = 0;
    k->bDisclosed = 0;
    k->colCapitalColor = COLOR_NONE;
    k->colSecretAlly = ally;
    if (status >= 5) k->colAttackedBy = GetOpponentColor(ally);
  }
  // Open allies are disclosed and defeated ones get the opponent's capital colour, each with a
  // money command of 0. Neutral countries and secret allies store no command. Status 3, for
  // example, only marks the list entry as green's secret ally.
  if (status == 1 || status == 2) {
    XDiscloseCountryCmd disclose(mCountry, ally);
    Append(disclose);
    XMoneyCmd money(mCountry, MT_DISCLOSURE, 0);
    Append(money);
  } else if (status >= 5) {
    XChangeCapColorCmd capital(mCountry, GetOpponentColor(ally));
    Append(capital);
    XMoneyCmd money(mCountry, MT_DEFEAT, 0);
    Append(money);
  }
}

// ---- Parse -----------------------------------------------------------------------

int XScriptParser::Parse() {
  XSmartLog::WriteInfo("SCRIPT: Parsing script %s", mName.c_str());
  // Queries made before Parse may have set these flags and filled these names. Without the reset
  // their lines would be reported as repeats and the stage names would be stored twice.
  mHasDescription = mHasCongrats = mHasWallpaper = mHasStages = false;
  mMob.clear();
  mStages.Clear();
  int number = 0;
  for (const STRING_INFO& line : mLines) {
    ++number;
    mError = 0;
    mBadArgument = 0;
    if (!ParseString(line)) {
      mErrorLine = number;
      // A zero mError on failure means an argument was refused, and mBadArgument then gives its
      // place. Parsing stops at the first bad line, but the effects of earlier lines remain.
      if (mError)
        XSmartLog::WriteError("SCRIPT: Error %d in line %d", mError, number);
      else
        XSmartLog::WriteError("SCRIPT: Bad argument %d in line %d", mBadArgument, number);
      return 0;
    }
  }
  XSmartLog::WriteInfo("SCRIPT: The script is OK");
  // The collected commands are handed to the game only once every line has been accepted.
  if (pGameData) GetReadyHistory(pGameData);
  return 1;
}

void XScriptParser::GetReadyHistory(XGameData* game) {
  // Storing has left the stream at its end, so it is rewound before the history reads it.
  mReady.Seek(0, XSEEK_BEGIN);
  if (game && game->turn_history) game->turn_history->Restore(&mReady);
}

// ---- Queries ---------------------------------------------------------------------

int XScriptParser::ParseKeyword(KEYWORD kw, const char* what) {
  // Counts the lines carried out, leaving out those for other difficulties. The result is -1 at
  // the first bad line. The values land in members, so callers reset those first to be able to
  // tell a missing line from an old result.
  int applied = 0;
  for (const STRING_INFO& line : mLines) {
    // Lines with other or unknown keywords are passed over here, whereas Parse fails on an unknown
    // one.
    if (LineKeyword(line) != kw) continue;
    bool done = false;
    mError = 0;
    mBadArgument = 0;
    if (!ParseArguments(line, kw, &done)) {
      XSmartLog::WriteError("%s", what);
      const std::string assertion = std::string("0 && \"") + what + "\"";
      QN_assert_failed(assertion.c_str(), __FILE__, __LINE__);
      return -1;
    }
    if (done) ++applied;
  }
  return applied;
}

// The count covers the current difficulty only, so a script may name one map under [E--] and
// another under [-MH]. The result is never null, but it may be empty, and it points into a member
// that the next call clears.
const char* XScriptParser::GetMapInfo() {
  mMap.clear();
  mHasMap = false;
  const int n = ParseKeyword(KW_MAP, "Error parsing MAP command in the script !!!");
  if (n != 1)
    QN_assert_failed("nMapCommands == 1 && \"There must be one and the only MAP command !!!\"",
                     __FILE__, __LINE__);
  if (mMap.empty()) QN_assert_failed("map", __FILE__, __LINE__);
  return mMap.c_str();
}

int XScriptParser::GetPlayersInfo() {
  const int n = ParseKeyword(KW_PLAYER, "Error parsing PLAYER command in the script !!!");
  if (n < 0) return 0;
  if (n != 2 && n != 0) {
    QN_assert_failed("nPlayerCommands == 2 || nPlayerCommands == 0", __FILE__, __LINE__);
    return 0;
  }
  if (n == 0) return 0;
  // Two applied lines do not prove that both players exist, since both lines can name the same
  // player; hence the null tests before the comparison.
  if (!player[1] || !player[2] || player[1]->race == player[2]->race ||
      player[1]->color == player[2]->color) {
    QN_assert_failed("0 && \"Races or colors of players must be different !!!\"", __FILE__,
                     __LINE__);
    return 0;
  }
  return 1;
}

// The victory lists grow with each VICTORY line, so they must be emptied before the lines are read
// again, or the countries would be entered twice.
void XScriptParser::ResetVictory() {
  for (int n = 1; n <= 2; ++n) {
    if (!player[n]) continue;
    player[n]->nVictoryType = 0;
    player[n]->percentage = 100;
    player[n]->first_check_turn = 0;
    player[n]->victory_list.clear();
  }
}

// Index 0 means script player 1 and index 1 player 2. For another index or a player the script
// does not set up, the values of a newly made XPlayer are copied. The lines are read even when out
// is null.
void XScriptParser::GetVictoryConditions(XPlayer* out, int index) {
  ResetVictory();
  ParseKeyword(KW_VICTORY, "Error parsing VICTORY command in the script !!!");
  if (!out) return;
  const XPlayer fresh;
  const XPlayer* from =
      (index == 0 || index == 1) && player[index + 1] ? player[index + 1] : &fresh;
  out->nVictoryType = from->nVictoryType;
  out->percentage = from->percentage;
  out->first_check_turn = from->first_check_turn;
  out->victory_list = from->victory_list;
}

void XScriptParser::GetPlayersAndVictoryInfo(XScenario* scenario, int side, PLAYER_TYP kind) {
  (void)scenario;
  if (!pGameData || !pGameData->player || !pGameData->opponent) {
    QN_assert_failed("pGameData", __FILE__, __LINE__);
    return;
  }
  XPlayer* own = pGameData->player;
  XPlayer* other = pGameData->opponent;
  // A positive side makes the own player script player 2 and the opponent player 1; otherwise it
  // is the other way round. The victory conditions below use the same pairing.
  const int ownIndex = side > 0 ? 1 : 0;
  if (GetPlayersInfo()) {
    for (int i = 0; i < 2; ++i) {
      XPlayer* to = i == 0 ? own : other;
      const XPlayer* from = player[(i == 0 ? ownIndex : 1 - ownIndex) + 1];
      // Single members are copied instead of the whole player, so whatever else the game's players
      // hold is kept.
      to->race = from->race;
      to->player_type = from->player_type;
      to->color = from->color;
      to->next_unit_id = from->next_unit_id;
      if (to->player_type == PT_AI) to->SetName("AI");
    }
  } else {
    // Without usable PLAYER lines the side decides the races, and the opponent gets the opposite
    // player kind: if kind is AI, the opponent is human.
    own->SetRace(side > 0 ? HUMANS : ALIENS);
    own->player_type = kind;
    other->SetRace(side > 0 ? ALIENS : HUMANS);
    other->player_type = kind == PT_AI ? PT_HUMAN : PT_AI;
    for (XPlayer* p : {own, other})
      if (p->player_type == PT_AI) p->SetName("AI");
  }
  GetVictoryConditions(own, ownIndex);
  GetVictoryConditions(other, 1 - ownIndex);
}

int XScriptParser::GetCameraPosition() {
  mCameraSet = false;
  ParseKeyword(KW_CAMERA, "Error parsing CAMERA command in the script !!!");
  return mCameraSet ? 1 : 0;
}

int XScriptParser::GetScriptType() {
  mScriptType = SCT_NONE;
  if (ParseKeyword(KW_TYPE, "Error parsing SCRIPT TYPE command in the script !!!") < 0)
    return SCT_NONE;
  if (mScriptType == SCT_NONE) {
    QN_assert_failed("0 && \"Error parsing SCRIPT TYPE command in the script !!!\"", __FILE__,
                     __LINE__);
    return SCT_NONE;
  }
  // A scenario with a SAVE line for this difficulty is reported as a type of its own. The null
  // argument makes the call only count such lines, without changing a scenario.
  if (mScriptType == SCT_SCENARIO && IsNeedSaveCL(nullptr) > 0) return SCT_SCENARIO_SAVE;
  return mScriptType;
}

int XScriptParser::IsNeedSaveCL(XScenario* scenario) {
  mSaveFile.clear();
  mSaveStep = mSaveKind = 0;
  const int n = ParseKeyword(KW_SAVE, "Error parsing KW_SAVE command in the script !!!");
  if (n < 0) return 0;
  if (n > 1) QN_assert_failed("nRes == 1 || nRes == 0", __FILE__, __LINE__);
  if (scenario && n > 0) {
    scenario->bSaveMissionState = 1;
    if (mSaveKind == 0) scenario->bSaveCountryList = 1;
    // Clearing the array and copying at most one byte less than its size keeps the name
    // zero-terminated; a longer name is cut.
    std::memset(scenario->chMissionFile, 0, sizeof(scenario->chMissionFile));
    std::strncpy(scenario->chMissionFile, mSaveFile.c_str(), sizeof(scenario->chMissionFile) - 1);
    scenario->nStep = mSaveStep;
  }
  return n;
}

void XScriptParser::SetupScenarioCountries(XCountryList* list) {
  // The pointer is kept after the call and later COUNTRY lines write through it, so the list must
  // live as long as the parser uses it.
  pCountryList = list;
  if (!list) return;
  mScriptType = SCT_NONE;
  ParseKeyword(KW_TYPE, "Error parsing SCRIPT TYPE command in the script !!!");
  if (mScriptType == SCT_DEATHMATCH) {
    SetupDeathmatchCountries(list);
    return;
  }
  // Slot 0 is not used for a country. Every country starts disabled, and the COUNTRY lines read
  // next enable the ones they name, so countries the script leaves out stay disabled.
  for (int id = 1; id < XCountryList::SLOTS; ++id)
    if (XCountry* k = list->Get(static_cast<unsigned>(id))) ResetCountry(k, 1);
  ParseKeyword(KW_COUNTRY, "Error parsing COUNTRY command in the script !!!");
}

int XScriptParser::GetSecretAllies() {
  mSecretAllies[0] = mSecretAllies[1] = mSecretAllies[2] = 0;
  mHasSecretAllies = false;
  ParseKeyword(KW_SECRETALLY, "Error parsing SECRET ALLY command in the script !!!");
  return mHasSecretAllies ? 1 : 0;
}

void XScriptParser::SetupDeathmatchCountries(XCountryList* list) {
  pCountryList = list;
  if (!list) return;
  GetSecretAllies();
  int perClass[3] = {};
  for (int id = 1; id < XCountryList::SLOTS; ++id) {
    if (XCountry* k = list->Get(static_cast<unsigned>(id))) {
      ResetCountry(k, 0);
      if (k->econ >= ECON_LOW && k->econ <= ECON_HIGH) ++perClass[k->econ];
    }
  }
  // Without numbers from the script each side gets a third of every class, rounded down. Ten
  // countries of a class give 3 to red and 3 to green, and 4 stay without a secret side.
  if (!mSecretAllies[0] && !mSecretAllies[1] && !mSecretAllies[2])
    for (int c = 0; c < 3; ++c) mSecretAllies[c] = perClass[c] / 3;
  for (COLOR side : {RED, GREEN}) {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < mSecretAllies[c]; ++i) {
        XCountry* k = list->GetRandomCountry(static_cast<ECON_TYPE>(c), COLOR_NONE,
                                             mRandom ? mRandom : std::rand);
        // Running out of countries ends only this class for this side; the other classes and the
        // other side still get theirs.
        if (!k) {
          QN_assert_failed("tc", __FILE__, __LINE__);
          break;
        }
        k->colSecretAlly = side;
      }
    }
  }
}

namespace {
// Null means that no such line was carried out, while an empty string means the line was there
// with an empty text. The pointer goes into the parser's own string and lasts only until that
// string changes.
const char* TextOrNull(bool has, const std::string& s) {
  return has ? s.c_str() : nullptr;
}
}  // namespace

const char* XScriptParser::GetDescription() {
  mHasDescription = false;
  ParseKeyword(KW_DESCRIPTION, "Error parsing DESCRIPTION command in the script !!!");
  return TextOrNull(mHasDescription, mDescription);
}

// Unlike the queries built on ParseKeyword, a bad TITLE line is reported and the search goes on
// with the next one.
const char* XScriptParser::GetScenarioTitle() {
  mHasTitle = false;
  for (const STRING_INFO& line : mLines) {
    if (LineKeyword(line) != KW_TITLE) continue;
    bool done = false;
    if (!ParseArguments(line, KW_TITLE, &done)) {
      XSmartLog::WriteError("Error parsing TITLE command in the script !!!");
      QN_assert_failed("0 && \"Error parsing TITLE command in the script !!!\"", __FILE__,
                       __LINE__);
    } else if (done) {
      break;  // the first title counts
    }
  }
  return TextOrNull(mHasTitle, mTitle);
}

const char* XScriptParser::GetCongrats() {
  mHasCongrats = false;
  ParseKeyword(KW_CONGRATS, "Error parsing CONGRATS command in the script !!!");
  return TextOrNull(mHasCongrats, mCongrats);
}

const char* XScriptParser::GetPendingWallpaper() {
  mHasWallpaper = false;
  ParseKeyword(KW_WALLPAPER, "Error parsing WALLPAPER command in the script !!!");
  return TextOrNull(mHasWallpaper, mWallpaper);
}

// A missing line and an empty name both give null.
const char* XScriptParser::GetPictureName() {
  mPicture.clear();
  ParseKeyword(KW_PICTURE, "Error parsing PICTURE command in the script !!!");
  return mPicture.empty() ? nullptr : mPicture.c_str();
}

// Callers are expected to ask this of mission scripts only, since another type is reported by
// assertion as well as returned as false.
bool XScriptParser::IsMission() {
  mScriptType = SCT_NONE;
  ParseKeyword(KW_TYPE, "Error parsing SCRIPT TYPE command in the script !!!");
  if (mScriptType == SCT_MISSION) return true;
  QN_assert_failed("sct == SCT_MISSION", __FILE__, __LINE__);
  return false;
}

// The first STAGES line carried out decides, and later ones are not read. The result is -1 for a
// script that is not a mission, a bad line or no line at all. The total stays in the member, where
// STEP lines look for it.
int XScriptParser::GetScenariosInMission() {
  if (!IsMission()) return -1;
  nMissionScenariosTotal = 0;
  mHasStages = false;
  for (const STRING_INFO& line : mLines) {
    if (LineKeyword(line) != KW_STAGES_TOTAL) continue;
    bool done = false;
    if (!ParseArguments(line, KW_STAGES_TOTAL, &done)) {
      XSmartLog::WriteError("Error parsing KW_STAGES_TOTAL command in the script !!!");
      QN_assert_failed("0 && \"Error parsing KW_STAGES_TOTAL command in the script !!!\"", __FILE__,
                       __LINE__);
      return -1;
    }
    if (done) return nMissionScenariosTotal;
  }
  return -1;
}

int XScriptParser::MakeScenariosNameTable() {
  if (!IsMission()) return 0;
  // Emptied first, because the STEP lines append and a second call would otherwise double the
  // table.
  mStages.Clear();
  if (ParseKeyword(KW_STEP, "Error parsing KW_STEP command in the script !!!") < 0) return 0;
  return mStages.Count();
}

const char* XScriptParser::GetStageName(int i) {
  return mStages.Get(i);
}

// The result is 0 when there is no line or a bad one. With several lines the last one counts, and
// the surplus is only logged.
int XScriptParser::GetDifficulty() {
  mDifficulty = 0;
  const int n = ParseKeyword(KW_DIFFICULTY, "Error parsing DIFFICULTY command in the script !!!");
  if (n < 0) return 0;
  if (n > 1) XSmartLog::WriteError("Only one DIFFICULTY command is allowed in script !!!");
  return mDifficulty;
}

int XScriptParser::GetDuration() {
  mDuration = 0;
  const int n = ParseKeyword(KW_DURATION, "Error parsing DURATION command in the script !!!");
  if (n < 0) return 0;
  if (n > 1) XSmartLog::WriteError("Only one DURATION command is allowed in script !!!");
  return mDuration;
}

int XScriptParser::GetDisabledUnits(std::list<int>* list) {
  mDisabled.clear();
  const int n = ParseKeyword(KW_DISABLE, "Error parsing DISABLE command in the script !!!");
  if (n < 0) return 0;
  // Moves the entries to the front of the caller's list without copying, which leaves mDisabled
  // empty. Entries already in that list are kept, and a unit named both alone and through its
  // group appears twice.
  if (list) list->splice(list->begin(), mDisabled);
  return n > 0 ? 1 : 0;
}

// Reads the first SCORE line for this difficulty: 1 when one was carried out, 0 when there is none
// and the defaults 100, 0.5 and 0 stand, -1 on a bad line.
int XScriptParser::ParseScore() {
  mScoreTurns = 100;
  mScoreRatio = 0.5f;
  mScoreStandard = 0;
  for (const STRING_INFO& line : mLines) {
    // The difficulty is tested here as well as in ParseArguments, because the standard score is
    // changed before that call and a line for another level must not touch it.
    if (LineKeyword(line) != KW_SCORE || !(line.mask & mLevel)) continue;
    mScoreStandard = 100;  // a line without a third number
    bool done = false;
    if (!ParseArguments(line, KW_SCORE, &done)) {
      XSmartLog::WriteError("Error parsing SCORE command in the script !!!");
      QN_assert_failed("0 && \"Error parsing SCORE command in the script !!!\"", __FILE__,
                       __LINE__);
      return -1;
    }
    if (done) return 1;
    // Reached only by a SCORE line without arguments, which then counts as no line, so the
    // standard score goes back to 0.
    mScoreStandard = 0;
  }
  return 0;
}

// Each score query reads the script again, so the three may be called in any order. A bad line
// gives 0, while a script without a SCORE line gives the default of 100 turns.
int XScriptParser::GetScoreTurnsNumber() {
  return ParseScore() < 0 ? 0 : mScoreTurns;
}

float XScriptParser::GetScoreLostRatio() {
  return ParseScore() < 0 ? 0.0f : mScoreRatio;
}

int XScriptParser::GetScoreStandard() {
  return ParseScore() < 0 ? 0 : mScoreStandard;
}

}  // namespace Windows
