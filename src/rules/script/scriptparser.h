// The scenario script: keyword lines that set up a scenario, deathmatch map or
// campaign mission. The parser checks every line, answers the menus' and the
// game set-up's queries, and writes the script's set-up actions as command
// records into a ready history that the game restores into its turn history.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "rules/board/player.h"
#include "rules/data/stream.h"
#include "rules/script/stringstorage.h"

namespace Windows {

class XCountryList;
class XGameData;
class XScenario;

// Row numbers of the keyword table (1-based).
enum KEYWORD : int32_t {
  KW_NONE = 0,
  KW_UNIT = 1,
  KW_COUNTRY,
  KW_MAP,
  KW_PLAYER,
  KW_MOVE,
  KW_FIRE,
  KW_LOAD,
  KW_UNLOAD,
  KW_MESSAGE,
  KW_MONEY,
  KW_VICTORY,
  KW_DISCLOSURE,
  KW_CAMERA,
  KW_SECRETALLY,
  KW_TYPE,
  KW_DESCRIPTION,
  KW_TITLE,
  KW_PICTURE,
  KW_STAGES_TOTAL,
  KW_STEP,
  KW_SAVE,
  KW_MOB,
  KW_CAPITALCTRL,
  KW_DIFFICULTY,
  KW_DURATION,
  KW_DISABLE,
  KW_CONGRATS,
  KW_WALLPAPER,
  KW_SCORE,
};
inline constexpr int KEYWORD_COUNT = 29;

// Argument types; the named groups are listed in ScriptValues().
enum ARGUMENT_TYPE : int32_t {
  AT_PLAYER_TYPE = 1,  // "PLAYER", "AI"
  AT_COLOR = 2,        // "RED", "GREEN", "NONE"
  AT_RACE = 3,
  AT_PHASE = 4,
  AT_STRING = 5,  // text in double quotes
  AT_UINT = 6,    // decimal integer, 0 or more
  AT_COUNTRY_STATUS = 7,
  AT_UNIT_TYPE = 8,  // unit type name 0 to 25, letter case ignored
  AT_VICTORY_TYPE = 9,
  AT_VICTORY_KIND = 10,
  AT_DISCLOSE_TURN = 11,
  AT_MATRIX = 12,  // 16 decimal fractions
  AT_FLOAT = 13,   // one decimal fraction
  AT_SCRIPT_TYPE = 14,
  AT_MONEY_KIND = 15,
  AT_DISCLOSE_RULE = 16,
  AT_SAVE_KIND = 17,
  AT_DISABLE = 18,  // a group name, else 5 + a unit type
};
inline constexpr int ARGUMENT_TYPE_COUNT = 18;

// Script types (GetScriptType).
enum SCRIPT_TYPE : int32_t {
  SCT_NONE = 0,
  SCT_SCENARIO = 1,
  SCT_DEATHMATCH = 2,
  SCT_MISSION = 3,
  SCT_SCENARIO_SAVE = 4,  // a scenario with a SAVE line
};

// Difficulty masks of a line, and the levels that select them.
inline constexpr int DIFF_EASY = 1;
inline constexpr int DIFF_MEDIUM = 2;
inline constexpr int DIFF_HARD = 4;
inline constexpr int DIFF_ALL = 7;

struct KEYWORD_ROW {
  char keyword[28] = {};
  int nArguments = 0;
  ARGUMENT_TYPE types[10] = {};
};
struct VALUES_ROW {
  int nDifferentValues = 0;
  char names[10][24] = {};
};
// The keyword table, row k - 1 for KEYWORD k.
const KEYWORD_ROW* ScriptKeywords();
// The named values, row t - 1 for ARGUMENT_TYPE t (empty rows for the
// unnamed types).
const VALUES_ROW* ScriptValues();

// One line of the script.
struct STRING_INFO {
  char* text = nullptr;       // inside the parser's buffer, zero-terminated
  std::vector<char*> commas;  // each comma that starts an argument
  int mask = DIFF_ALL;        // difficulty mask of the line
};

class XScriptParser {
 public:
  static constexpr int NAME_SIZE = 260;

  // Reads the difficulty level from setting "AILevel" of "misc" (default 1;
  // 3 is taken as 4).
  XScriptParser();
  // With the given level (1, 2 or 4; 3 is taken as 4).
  explicit XScriptParser(int level);
  ~XScriptParser();
  XScriptParser(const XScriptParser&) = delete;
  XScriptParser& operator=(const XScriptParser&) = delete;

  // ---- Reading and checking

  // Decodes the container file (null: "script.txt") and cuts the text into
  // lines. 0 when it cannot be decoded, the parser then unchanged.
  int OpenScript(const char* name);
  // The same from plain decoded text of `size` bytes.
  int OpenText(const char* name, const char* text, int size);
  // Checks every line in order, applying each one's effects and writing its
  // commands into the ready history; logs the first failing line and returns
  // 0, or restores the ready history into the game's turn history and
  // returns 1. The game (for UNIT, DISCLOSURE, CAMERA) is the one attached.
  int Parse();
  // Restores the game's turn history from the whole ready history.
  void GetReadyHistory(XGameData* game);
  void SetGameData(XGameData* game) { pGameData = game; }

  // ---- Queries (each parses the lines of its keyword again)

  const char* GetMapInfo();
  int GetPlayersInfo();
  void GetVictoryConditions(XPlayer* out, int index);
  void GetPlayersAndVictoryInfo(XScenario* scenario, int side, PLAYER_TYP kind);
  int GetCameraPosition();
  int GetScriptType();
  int IsDeathmatch() { return GetScriptType() == SCT_DEATHMATCH; }
  int IsNeedSaveCL(XScenario* scenario);
  void SetupScenarioCountries(XCountryList* list);
  void SetupDeathmatchCountries(XCountryList* list);
  int GetSecretAllies();
  const char* GetDescription();
  const char* GetScenarioTitle();
  const char* GetCongrats();
  const char* GetPendingWallpaper();
  const char* GetPictureName();
  int GetScenariosInMission();
  int MakeScenariosNameTable();
  // Stage i's scenario name (0-based), null past the end; valid until the
  // next call.
  const char* GetStageName(int i);
  int GetDifficulty();
  int GetDuration();
  int GetDisabledUnits(std::list<int>* list);
  int GetScoreTurnsNumber();
  float GetScoreLostRatio();
  int GetScoreStandard();

  // ---- State read by the game set-up and tests

  int Level() const { return mLevel; }
  int LineCount() const { return static_cast<int>(mLines.size()); }
  const STRING_INFO& Line(int i) const { return mLines[static_cast<size_t>(i)]; }
  // Error code of the last failure (1 unknown keyword, 3 too many
  // arguments), its line (from 1) and bad argument (from 1).
  int ErrorCode() const { return mError; }
  int ErrorLine() const { return mErrorLine; }
  int BadArgument() const { return mBadArgument; }
  // Script player n (1 or 2); null when no line created it.
  const XPlayer* ScriptPlayer(int n) const;
  GAME_PHASE StartPhase(int n) const;
  XMemoryStream& ReadyHistory() { return mReady; }
  const int* SecretAllyCounts() const { return mSecretAllies; }
  float CameraValue() const { return mCameraValue; }
  const char* GetTutorialName() const { return mMob.empty() ? nullptr : mMob.c_str(); }

  // The random draw of deathmatch allies (std::rand by default).
  void SetRandom(int (*rnd)()) { mRandom = rnd; }

 private:
  struct Arg;
  void CutOntoStrings();
  // KEYWORD of the line, KW_NONE when its first capital run is no keyword;
  // `blank` tells a line of nothing but blanks.
  KEYWORD LineKeyword(const STRING_INFO& line, bool* blank = nullptr) const;
  bool ParseString(const STRING_INFO& line);
  bool ParseArguments(const STRING_INFO& line, KEYWORD kw, bool* applied = nullptr);
  bool IsArgumentValid(const char* begin, const char* end, ARGUMENT_TYPE at, Arg* out) const;
  // Applies argument `index`; false when its value is refused (a file name
  // that fails the shared name check).
  bool TreatArgument(KEYWORD kw, int index, const Arg& arg);
  // The UNIT line's hex is a hex of the attached game's map; its country (0
  // without a game, when the hex goes unchecked).
  bool UnitHexIsValid() const;
  unsigned UnitTerritory() const;
  static bool IsSafeName(const std::string& name);
  bool IsMission();
  // Parses the first SCORE line of the level: 1, 0 without one, -1 failed.
  int ParseScore();
  // Parses every line of the keyword; the number of lines that applied, or
  // -1 after logging `what` (and an assertion) at a failing line.
  int ParseKeyword(KEYWORD kw, const char* what);
  static void ResetCountry(class XCountry* k, int disabled);
  // The list COUNTRY and MONEY lines are checked against: the one given to
  // SetupScenarioCountries, else the attached game's; null without either.
  const XCountryList* Countries() const;
  // Sets up the current country and appends its status's commands; a
  // country the list lacks is an assertion and an error line, and sets and
  // appends nothing.
  void SetCountryStatus(int status);
  XPlayer* NewPlayer(int n);
  // Makes script player n (1 or 2) the line's player, a fresh record when
  // asked or missing; any other n is an assertion and no player.
  void SelectPlayer(int n, bool fresh);
  void ResetVictory();
  void Append(class XBasicCmd& cmd);

  std::string mName;
  std::vector<char> mText;
  std::vector<STRING_INFO> mLines;
  int mLevel = DIFF_EASY;
  XMemoryStream mReady;
  int mError = 0;
  int mErrorLine = 0;
  int mBadArgument = 0;
  unsigned mCountry = 0;
  struct UNIT_CMD {
    uint32_t uid = 0, uid2 = 0;
    int u_type = 0;
    COLOR color = COLOR_NONE;
    int x = 0, y = 0, x2 = 0, y2 = 0;
  } unit_cmd;
  XPlayer* player[3] = {};  // 1 and 2
  GAME_PHASE mStartPhase[3] = {};
  int mCurrentPlayer = 0;
  int mMoneyField = 0;
  int mDiscloseTurn = 0;
  bool mHasSecretAllies = false;
  bool mHasStages = false;
  int mVictoryKind = 0;
  std::string mDescription, mTitle, mCongrats, mWallpaper;
  bool mHasDescription = false, mHasTitle = false, mHasCongrats = false, mHasWallpaper = false;
  std::string mPicture, mMap, mMob;
  bool mHasMap = false;
  int mSaveStep = 0, mSaveKind = 0;
  std::string mSaveFile;
  int nMissionScenariosTotal = 0;
  int mStepNumber = 0;
  XStringStorage mStages;  // empty names are not stored
  int mScriptType = SCT_NONE;
  int mSecretAllies[3] = {};
  int mDifficulty = 0, mDuration = 0;
  std::list<int> mDisabled;
  int mScoreTurns = 100;
  float mScoreRatio = 0.5f;
  int mScoreStandard = 0;
  [[maybe_unused]] bool mScoreSet = false;
  float mCameraValue = 0.0f;
  [[maybe_unused]] float mCamera[16] = {};
  bool mCameraSet = false;
  XGameData* pGameData = nullptr;
  XCountryList* pCountryList = nullptr;
  [[maybe_unused]] XScenario* pScenario = nullptr;
  int (*mRandom)() = nullptr;
};

}  // namespace Windows
