// Texts of the lobby list's items and of the information panel.
#include "online/lobby/lobbytexts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gamescreen/textformat.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "online/store/deadlines.h"
#include "platform/base/logging.h"

namespace Windows {
namespace {

// The key's text formatted with the arguments when its conversions are
// exactly `expect`; otherwise the text as it stands (logged once per call).
std::string FormatKey(const char* key, const char* expect, ...) {
  const char* format = Online::LookupText(key);
  // The conversions must be checked before vsnprintf sees the text: one that asks for more or
  // other arguments than were passed would be undefined behaviour.
  if (!FormatMatches(format, expect)) {
    // An empty text is returned without a warning.
    if (format[0])
      XSmartLog::WriteWarning("Text '%s' does not take the arguments %s; shown as it stands", key,
                              expect);
    return format;
  }
  va_list args, again;
  va_start(args, expect);
  // The measuring pass uses up `args`, so the writing pass needs its own copy.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // One byte more than measured holds the terminator, and the final resize cuts it off: a
  // 12-character text uses 13 bytes, then 12. A formatting error or an empty result gives an empty
  // string.
  std::string out(size > 0 ? size_t(size) + 1 : 1, '\0');
  if (size > 0) std::vsnprintf(out.data(), out.size(), format, again);
  va_end(again);
  out.resize(size > 0 ? size_t(size) : 0);
  return out;
}

}  // namespace

int CountPercent(const char* text) {
  int n = 0;
  // Counts raw signs, so "%%" counts as two; a null text gives 0.
  for (const char* p = text; p && *p; ++p) n += *p == '%';
  return n;
}

std::string MessageItemLabel(const MESSAGE2_RECORD& r) {
  return std::string("MESSAGE from ") + FullName(r.peer);
}

std::string ChallengeItemLabel(const CHALLENGE3_RECORD& r) {
  const std::string name = FullName(ChallengeShownName(r));
  return FormatKey(OpponentSeatAgreed(r) ? "ni_020" : "ni_021", "s", name.c_str());
}

bool ChallengeMarkedForSending(const CHALLENGE3_RECORD& r) {
  return r.pending == CHALLENGE3_RECORD::PENDING_CHANGED ||
         r.pending == CHALLENGE3_RECORD::PENDING_NEW;
}

std::string GameItemLabel(const GAME_RECORD& r) {
  const char* opponent = OpponentAlias(r);
  const int id = static_cast<int>(r.game_id);
  // The number of signs in the table's text picks the argument list, and FormatKey then checks the
  // kinds. A literal "%%" adds two and so changes the case chosen.
  switch (CountPercent(Online::LookupText("ni_024"))) {
    case 2:
      return FormatKey("ni_024", "ds", id, opponent);
    case 4: {
      PLAYER6_RECORD player;
      const std::string rank =
          Online::XClientStorage::GetPlayerInfo(opponent, player) ? RankText(player.rank) : "";
      // The rank stays empty when the store has no information on the opponent.
      return FormatKey("ni_024", "dssd", id, rank.c_str(), opponent, OwnTurns(r));
    }
    default:
      QN_assert_failed("0", __FILE__, __LINE__);
      return std::to_string(r.game_id) + " " + opponent;
  }
}

std::string ResultText(const GAME_RECORD& r) {
  // Tested first, so the opponent's surrender wins over whatever the player's own result says.
  if (OpponentResult(r) == RESULT_SURRENDERED) return Online::LookupText("ni_012");
  switch (OwnResult(r)) {
    case RESULT_WON:
      return Online::LookupText("ni_009");
    case RESULT_LOST:
      return Online::LookupText("ni_010");
    case RESULT_SURRENDERED:
      return Online::LookupText("ni_011");
    // Also catches a game still being played, which is why GameInfoText tests stillPlays before it
    // uses the result in the current state.
    default:
      return "DRAW";
  }
}

std::string DeadlineLine(const XTIME& start, const XTIME& turnLimit, bool late) {
  // Zeroed so that the line is empty if RestToDeadline writes nothing.
  char line[512] = {};
  RestToDeadline(start, turnLimit, line, sizeof(line), late);
  return line;
}

std::string MessageInfoText(const MESSAGE2_RECORD& r) {
  // The length is bounded by the field, because a text that fills it completely has no terminator.
  return std::string(r.text, strnlen(r.text, sizeof(r.text)));
}

std::string ChallengeInfoText(const CHALLENGE3_RECORD& r, BATTLENET_MENU_STATE state) {
  const std::string deadline = DeadlineLine(r.issue_date, r.turn_limit, false);
  const std::string since = GetIssueDate(r.issue_date);
  const auto issued = [&] { return FormatKey("ni_006", "ss", since.c_str(), deadline.c_str()); };
  if (state == BMS_WAITING) return FormatKey("ni_002", "ss", since.c_str(), deadline.c_str());
  if (state != BMS_CURRENT) return "";
  std::string text;
  // Rejection is tested before acceptance, so a rejected challenge shows "ni_003" even if the
  // player had accepted it.
  if (r.flags & CHALLENGE3_RECORD::FLAG_REJECTED) {
    text = FormatKey("ni_003", "s", deadline.c_str());
  } else if (AcceptedByPlayer(r)) {
    // Returns at once, so an accepted challenge shows no note; the other two branches go on to
    // append it.
    return Online::LookupText("ni_004") + issued();
  } else {
    if (PlayerSeatAgreed(r)) text = Online::LookupText("ni_005");
    text += issued();
  }
  const std::string note(r.note, strnlen(r.note, sizeof(r.note)));
  if (!note.empty()) text += FormatKey("ni_007", "s", note.c_str());
  return text;
}

std::string GameInfoText(const GAME_RECORD& r, BATTLENET_MENU_STATE state,
                         const LOBBY_GAME_FACTS& facts) {
  // The clock shown is the player's own in the current state and the opponent's in the other two.
  const XTIME& start = state == BMS_CURRENT ? OwnDeadlineStart(r) : OpponentDeadlineStart(r);
  // A finished game never gets the late mark, however old its deadline is.
  const std::string deadline =
      DeadlineLine(start, r.turn_limit, state == BMS_CURRENT || state == BMS_WAITING);
  const bool stillPlays = OwnResult(r) == RESULT_PLAYING;
  const std::string result = ResultText(r);
  // Compares with the literal that ResultText returns by default; the two must be changed
  // together.
  const bool draw = result == "DRAW";
  const std::string sinceIssue = GetIssueDate(r.issue_date);
  const std::string sinceStart = GetIssueDate(start);
  const int own = OwnTurns(r);
  const char *a = sinceIssue.c_str(), *b = sinceStart.c_str(), *d = deadline.c_str();
  switch (state) {
    case BMS_CURRENT:
      if (stillPlays) return FormatKey(facts.outPack ? "ni_016" : "ni_013", "dsss", own, a, b, d);
      // Reached once the player's own result is no longer playing. With the opponent's turn still
      // to be shown, the panel keeps the text of a running game instead of announcing "ni_014".
      if (draw && facts.inPack) return FormatKey("ni_013", "dsss", own, a, b, d);
      if (draw) return FormatKey("ni_014", "dss", own, a, b);
      return FormatKey("ni_015", "sdss", result.c_str(), own, a, b);
    case BMS_WAITING:
      return FormatKey("ni_018", "dsss", own, a, b, d);
    case BMS_FINISHED:
      return FormatKey("ni_019", "sdsss", result.c_str(), own, a, b, d);
  }
  return "";
}

int ChallengeInfoRace(const CHALLENGE3_RECORD& r) {
  // Random outranks the seat. After that, either being in the first seat or "admin" as player1
  // gives 1.
  if (r.random_race == 1) return 2;
  return IsFirstSeat(r) || std::strcmp(r.player1, "admin") == 0 ? 1 : 0;
}

int GameInfoRace(const GAME_RECORD& r) {
  return IsFirstPlayer(r) ? 1 : 0;
}

}  // namespace Windows
