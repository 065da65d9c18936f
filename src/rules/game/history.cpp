// A game's command history: adding, undoing, replaying, storing and restoring commands.
#include "rules/game/history.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/logging.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/cmdscreen.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/received.h"
#include "rules/game/setupcmds.h"

namespace Windows {

// Keeps a game's commands in one owning list, split by `next` into an applied front and an undone
// or waiting tail. New commands go through Add, which applies them at once; commands from a stream
// are first built by ReadRecords through CreateCommand, then appended and replayed later. Replays
// run the front part again or move `next` through the tail, and queries mostly read the front
// part, often only back to the last end-phase command. Changes that destroy commands also reset
// the received-turn walk, which RedoNextReceived passes along with the list and `next`.
XBasicCmd* CreateCommand(uint32_t type) {
  switch (type) {
    case CMD_MOVE:
      return new XMoveCmd;
    case CMD_FIRE:
      return new XFireCmd;
    case CMD_SETUP:
      return new XSetupCmd;
    case CMD_CHANGE_CAP_COLOR:
      return new XChangeCapColorCmd;
    case CMD_BOMB:
      return new XBombCmd;
    case CMD_TRANSFER:
      return new XTransferCmd;
    case CMD_LOAD:
      return new XLoadCmd;
    case CMD_UNLOAD:
      return new XUnloadCmd;
    case CMD_MESSAGE:
      return new XMessageCmd;
    case CMD_RELOAD:
      return new XReloadCmd;
    case CMD_DISCLOSE_COUNTRY:
      return new XDiscloseCountryCmd;
    case CMD_SETUP_GUERILLA:
      return new XSetupGuerillaCmd;
    case CMD_END_PHASE:
      return new XEndPhaseCmd;
    case CMD_END_TURN:
      return new XEndTurnCmd;
    case CMD_DUMB_SETUP:
      return new XDumbSetupCmd;
    case CMD_MONEY:
      return new XMoneyCmd;
    case CMD_VICTORY:
      return new XVictoryCmd;
    case CMD_MESSAGE2_OLD:
    case CMD_MESSAGE2:
      return new XMessageCmd2;
    default:
      // ReadRecords turns this null into a skipped record or a failed restore, depending on its
      // rule.
      return nullptr;
  }
}

namespace {

// A bomb command from the base.
bool IsBombBy(XBasicCmd* cmd, uint32_t base) {
  return cmd->GetType() == CMD_BOMB && cmd->GetActiveUnit() == base;
}

bool IsSetupType(uint32_t type) {
  return type == CMD_SETUP || type == CMD_SETUP_GUERILLA || type == CMD_DUMB_SETUP;
}

}  // namespace

XHistory::~XHistory() {
  Clear();
}

// The game link is cut before the delete, so the destructor finds no game to change. Null is
// accepted.
void XHistory::Discard(XBasicCmd* cmd) {
  if (cmd) cmd->game = nullptr;
  delete cmd;
}

void XHistory::Clear() {
  // Taken out one at a time, so a set-up command's destructor never meets a
  // half-destroyed list.
  while (!hlist.empty()) {
    XBasicCmd* cmd = hlist.back();
    hlist.pop_back();
    delete cmd;
  }
  // The old `next` may point at a command just destroyed, so it has to be set again before anyone
  // reads it.
  next = hlist.end();
  mReceived.Reset();
}

// ---- Changes -------------------------------------------------------------------

void XHistory::Add(XBasicCmd* cmd, bool bDisplay, bool bClearUndone) {
  if (!cmd) {
    QN_assert_failed("cmd", __FILE__, __LINE__);
    return;
  }
  // CanBeMade and ApplyCommand look up units through this pointer, so it is set before either
  // runs.
  cmd->game = game;
  if (!cmd->CanBeMade()) {
    // Add returns nothing, so this is what a caller can test. A later successful Add does not set
    // it back to 1; a finished restore does.
    result = 0;
    QN_assert_failed("nResult", __FILE__, __LINE__);
    XSmartLog::WriteError("Can't add a command No. %d. It cannot be made",
                          static_cast<int>(cmd->GetType()));
  }
  cmd->ApplyCommand(bDisplay);
  // The new command is applied before the undone tail goes. With A B applied and C undone, adding
  // D gives A B D; without clearing it gives A B C D, and C then counts as applied because `next`
  // moves to the end.
  if (bClearUndone) ClearTillTheEnd();
  hlist.push_back(cmd);
  next = hlist.end();
}

void XHistory::ClearTillTheEnd() {
  if (next != hlist.end()) mReceived.Reset();
  while (next != hlist.end()) {
    XBasicCmd* cmd = *next;
    // erase returns the following position, which keeps `next` valid while its command is unlinked
    // and then destroyed.
    next = hlist.erase(next);
    delete cmd;
  }
}

// The begin test must come first, since std::prev has nothing to step to there. An end-phase
// command just before `next` is a barrier, so stepping back stays within the current phase.
bool XHistory::CanBack() const {
  if (next == hlist.begin()) return false;
  return (*std::prev(next))->GetType() != CMD_END_PHASE;
}

void XHistory::Back() {
  if (!CanBack()) QN_assert_failed("CanBack()", __FILE__, __LINE__);
  // This guard covers only the beginning of the list. If execution goes on after the assertion
  // above, an end-phase command is stepped over as well.
  if (next != hlist.begin()) --next;
}

uint32_t XHistory::CanUndoPhase() const {
  // With only A applied the answer is 0; with A and B applied it is the type of B.
  if (next == hlist.begin() || std::prev(next) == hlist.begin()) return 0;
  return (*std::prev(next))->GetType();
}

int XHistory::RemoveLastCommand(unsigned int uid) {
  ClearTillTheEnd();
  RemoveFound(FindLastCommandFor(uid));
  return 0;
}

int XHistory::RemoveLastCommand(unsigned int uid, int nPlane) {
  ClearTillTheEnd();
  RemoveFound(FindLastCommandFor(uid, nPlane));
  return 0;
}

// Both callers have cleared the undone tail, so `next` is the end of the list and erasing an
// earlier element leaves it valid. The not-found result of FindLastCommandFor is that same end
// position.
void XHistory::RemoveFound(Iterator it) {
  if (it == hlist.end()) {
    QN_assert_failed("itCmd != hlist.end()", __FILE__, __LINE__);
    return;
  }
  XBasicCmd* cmd = *it;
  hlist.erase(it);
  delete cmd;
  mReceived.Reset();
}

bool XHistory::RemoveCommand(XBasicCmd* cmd) {
  if (!cmd) return false;
  // A command in the undone tail is destroyed here and then not found, so the result is false
  // although the command is gone. The search compares addresses only and does not read through
  // `cmd`.
  ClearTillTheEnd();
  Iterator it = std::find(hlist.begin(), next, cmd);
  if (it == next) return false;
  hlist.erase(it);
  delete cmd;
  mReceived.Reset();
  return true;
}

void XHistory::TakeAll(XHistory& from) {
  // The commands must point at their new game before they are spliced in, because afterwards they
  // can't be told apart from this history's own.
  for (XBasicCmd* cmd : from.hlist) cmd->game = game;
  hlist.splice(hlist.end(), from.hlist);
  // Splicing moves the nodes themselves, so the old `from.next` could now point into this list.
  from.next = from.hlist.end();
  from.mReceived.Reset();
  next = hlist.end();
}

// ---- Replay --------------------------------------------------------------------

bool XHistory::RedoNext(bool bDisplay) {
  if (next == hlist.end()) {
    QN_assert_failed("CanRedo()", __FILE__, __LINE__);
    return false;
  }
  XBasicCmd* cmd = *next;
  // `next` moves before the command is applied, so a command that fails is passed too.
  // RedoFromCurrentTillEnd relies on this to reach the end.
  ++next;
  return cmd->ApplyCommand(bDisplay);
}

void XHistory::RedoFromCurrentTillEnd(bool bDisplay) {
  while (next != hlist.end()) RedoNext(bDisplay);
}

bool XHistory::RedoTillNext(bool bDisplay) {
  return Replay(bDisplay, false);
}

bool XHistory::RedoAll(bool bDisplay) {
  // Undone commands become applied ones by this step, so the replay covers the whole list.
  next = hlist.end();
  return Replay(bDisplay, false);
}

bool XHistory::RedoAllSaved(bool bDisplay) {
  next = hlist.end();
  return Replay(bDisplay, true);
}

// Runs over the applied commands without moving `next`. The game is not reset here, and when a
// command fails, the ones before it stay applied.
bool XHistory::Replay(bool bDisplay, bool checked) {
  dropped_capitals.clear();
  for (Iterator it = hlist.begin(); it != next; ++it) {
    XBasicCmd* cmd = *it;
    // ApplyCommand can return true although a check failed on the way, as a move of a unit without
    // a colour does. Comparing the counter finds that: 3 before and 4 after stops a checked
    // replay.
    const int failed = cmd->game ? cmd->game->failed_checks : 0;
    if (!cmd->ApplyCommand(bDisplay)) {
      XSmartLog::WriteError("Could not apply command!");
      return false;
    }
    // A record no player makes is the scenario's set-up (free placements,
    // money, capital sides) or a marker: the game applied it past any failed
    // check when it began, and its saved history takes it the same way.
    if (checked && IsPlayerCommandType(cmd->GetType()) && cmd->game &&
        cmd->game->failed_checks != failed) {
      XSmartLog::WriteError("Replay stopped: a command No. %u failed its check",
                            static_cast<unsigned>(cmd->GetType()));
      return false;
    }
  }
  return true;
}

void XHistory::RedoFromBeginTillEndPhase(bool bDisplay, int phase) {
  for (Iterator it = hlist.begin(); it != hlist.end(); ++it) {
    auto* end_phase = dynamic_cast<XEndPhaseCmd*>(*it);
    if (end_phase && end_phase->ended_phase == phase && it != hlist.begin()) {
      // The matching end-phase command is not applied; it waits as the next one to redo. The walk
      // ignores the old `next` and the results of ApplyCommand.
      next = it;
      return;
    }
    (*it)->ApplyCommand(bDisplay);
  }
  next = hlist.end();
}

// Commands of the other player, each checked before it is applied.
bool XHistory::RestoreReceived(XStream* stream) {
  // Stays 0 unless Append gets to its end.
  result = 0;
  if (!stream) return false;
  return Append(stream, Records::PlayerMade);
}

bool XHistory::RedoNextReceived(bool bDisplay, COLOR sender) {
  if (next == hlist.end()) return false;
  // The check comes before `next` moves, so after a refusal the same command is still waiting.
  if (!mReceived.Check(game, hlist, next, sender)) return false;
  return RedoNext(bDisplay);
}

bool XHistory::RedoReceivedTillEnd(bool bDisplay, COLOR sender) {
  while (next != hlist.end())
    if (!RedoNextReceived(bDisplay, sender)) return false;
  return true;
}

// Each command is tested against the game as the kept commands before it have left it. When a
// unit's command is dropped, its later ones go too, as they may build on it: with moves of unit 7,
// a shot of unit 9 and another move of unit 7, a failing first move takes the last one along, and
// the walk goes on with the shot. The parameter is ignored and nothing is displayed.
bool XHistory::RedoTillNextIfPossible(bool) {
  dropped_capitals.clear();
  // Set by a dropped transfer whose source is a capital, and kept for the rest of the walk. From
  // then on, capitals that are the passive unit of other dropped later commands are noted as well.
  bool collecting = false;
  auto note_capital = [this](uint32_t id) {
    if (game && game->IsCapital(id)) dropped_capitals.push_back(id);
  };
  for (Iterator it = hlist.begin(); it != next;) {
    XBasicCmd* cmd = *it;
    if (cmd->CanBeMade()) {
      cmd->ApplyCommand(false);
      ++it;
      continue;
    }
    const uint32_t uid = cmd->GetActiveUnit();
    // A command with no active unit has no followers to drop, so it goes alone.
    if (uid) {
      if (cmd->GetType() == CMD_TRANSFER) {
        if (!game->IsBase(uid)) QN_assert_failed("pGameData->IsBase(uid)", __FILE__, __LINE__);
        const uint32_t source = cmd->GetPassiveUnit();
        if (game->IsCapital(source)) {
          dropped_capitals.push_back(source);
          collecting = true;
        }
      }
      // Erasing from a std::list leaves other positions valid, so `it` and `next` survive this
      // inner loop.
      for (Iterator later = std::next(it); later != next;) {
        if ((*later)->GetActiveUnit() != uid) {
          ++later;
          continue;
        }
        if (collecting) note_capital((*later)->GetPassiveUnit());
        Discard(*later);
        later = hlist.erase(later);
        mReceived.Reset();
      }
    }
    // The dropped commands never took effect here: they go without touching
    // the game (a set-up command would otherwise take a unit with it).
    Discard(cmd);
    it = hlist.erase(it);
    mReceived.Reset();
  }
  // unique removes only neighbours that are equal, so the ids are sorted first.
  if (dropped_capitals.size() >= 2) {
    dropped_capitals.sort();
    dropped_capitals.unique();
  }
  return true;
}

// ---- Storage -------------------------------------------------------------------

bool XHistory::Store(XStream* stream) {
  if (!stream) return false;
  for (Iterator it = hlist.begin(); it != next; ++it) (*it)->Store(stream);
  return true;
}

// Each record is a header with the type, a little-endian payload size and the payload. A header
// that can't be read counts as the normal end; a break after it is a failure. Commands collect in
// `out`, so the caller's history is untouched until all records are read.
bool XHistory::ReadRecords(XStream* stream, List& out, Records rule) {
  auto fail = [&out]() {
    for (XBasicCmd* cmd : out) Discard(cmd);
    out.clear();
    return false;
  };
  const bool whole = rule != Records::SkipUnknown;
  std::vector<BYTE> buffer(kMaxPayload);
  for (;;) {
    XBasicCmd header;
    if (!header.Restore(stream)) return true;  // the stream is exhausted

    const uint32_t type = header.GetType();
    // The unique_ptr frees the command on every early exit below; ownership passes to `out` only
    // at the end.
    std::unique_ptr<XBasicCmd> cmd(CreateCommand(type));
    if (!cmd) {
      XSmartLog::WriteError("History Recieved unknown command!");
      if (whole) return fail();
    } else if (rule == Records::PlayerMade && !IsPlayerCommandType(type)) {
      XSmartLog::WriteError(
          "Refused a command No. %u from the other player: a command a player "
          "cannot make",
          type);
      return fail();
    }
    uint32_t size = 0;
    if (!ReadLE(stream, &size)) {
      XSmartLog::WriteError("COMMAND READ FAILED: the stream ends in a record header");
      return fail();
    }
    // The buffer holds kMaxPayload bytes, so the size must be checked before the read.
    if (size > kMaxPayload) {
      XSmartLog::WriteError("COMMAND READ FAILED: SIZE TOO LARGE!");
      return fail();
    }
    if (size && !stream->Read(buffer.data(), static_cast<int>(size))) {
      XSmartLog::WriteError("COMMAND READ FAILED: the stream ends in a payload");
      return fail();
    }
    // An unknown record is skipped only after its size and payload are consumed; otherwise the
    // next header would be read from the middle of this record.
    if (!cmd) continue;

    // Each payload gets its own stream, so a command that reads too much or too little can't shift
    // the records after it.
    XMemoryStream payload;
    if (size) payload.Write(buffer.data(), static_cast<int>(size));
    payload.Seek(0, XSEEK_BEGIN);
    const bool parsed = cmd->Restore(&payload);
    // Under SkipUnknown a command whose payload did not parse is still kept, with whatever its
    // Restore filled in.
    if (whole && !parsed) {
      XSmartLog::WriteError("COMMAND READ FAILED: bad payload of a command No. %u", type);
      return fail();
    }
    cmd->game = game;
    out.push_back(cmd.release());
  }
}

bool XHistory::Restore(XStream* stream) {
  return RestoreFrom(stream, Records::SkipUnknown);
}

bool XHistory::RestoreSaved(XStream* stream) {
  return RestoreFrom(stream, Records::KnownOnly);
}

bool XHistory::RestoreFrom(XStream* stream, Records rule) {
  result = 0;
  if (!stream) {
    QN_assert_failed("stream", __FILE__, __LINE__);
    XSmartLog::WriteError("Restoring history failed. No history");
    return false;
  }
  return Append(stream, rule);
}

// Records are read into a separate list and spliced in only on success. With A B applied,
// appending C makes all three applied; with B undone, `next` stays on B and C waits behind it.
bool XHistory::Append(XStream* stream, Records rule) {
  List restored;
  if (!ReadRecords(stream, restored, rule)) return false;
  const bool at_end = next == hlist.end();
  hlist.splice(hlist.end(), restored);
  if (at_end) next = hlist.end();
  result = 1;
  return true;
}

// ---- Queries -------------------------------------------------------------------

uint32_t XHistory::HasFired(unsigned int uid) const {
  // The victim's id serves as the yes answer, and 0 means no shot was found.
  return GetVictim(uid);
}

uint32_t XHistory::HasFired(unsigned int uid, int nWeapons) const {
  if (!(nWeapons >= -1 && nWeapons <= 1)) {
    QN_assert_failed("nWeapons >= -1 && nWeapons <= 1", __FILE__, __LINE__);
    return 0;
  }
  // Only -1, meaning no particular weapon, has an answer. 0 and 1 pass the range test but end in
  // the assertion below.
  if (nWeapons == -1) return HasFired(uid);
  QN_assert_failed("0", __FILE__, __LINE__);
  return 0;
}

// Gives the victim of the unit's oldest applied fire command, even if it fired again later.
uint32_t XHistory::GetVictim(unsigned int uid) const {
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it)
    if ((*it)->GetType() == CMD_FIRE && (*it)->GetActiveUnit() == uid)
      return (*it)->GetPassiveUnit();
  return 0;
}

XBasicCmd* XHistory::GetFireCmdFor(unsigned int uid, int nWeapons) const {
  if (!(uid && nWeapons >= -1 && nWeapons <= 1)) {
    QN_assert_failed("uid && nWeapons >=-1 && nWeapons <= 1", __FILE__, __LINE__);
    return nullptr;
  }
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it) {
    if ((*it)->GetType() != CMD_FIRE || (*it)->GetActiveUnit() != uid) continue;
    if (nWeapons == -1) return *it;
    // For 0 or 1 each matching shot is reported here and the search goes on, so the result ends as
    // null.
    QN_assert_failed("0", __FILE__, __LINE__);
  }
  return nullptr;
}

// Victims are added to what `out` already holds, and the result tells whether the list is
// non-empty. Pass an empty list to learn whether this base bombed at all.
bool XHistory::GetAllVictims(unsigned int uid, std::list<int>* out) const {
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it)
    if (IsBombBy(*it, uid)) out->push_back(static_cast<int>((*it)->GetPassiveUnit()));
  return !out->empty();
}

bool XHistory::GetAllVictims(unsigned int uid, std::list<short>* out) const {
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it) {
    if (!IsBombBy(*it, uid)) continue;
    out->push_back(static_cast<short>((*it)->GetPlaneNo() & 0xFFFF));
    // Ids above 16 bits do not survive: 70000 is stored as 4464.
    out->push_back(static_cast<short>((*it)->GetPassiveUnit() & 0xFFFF));
  }
  return !out->empty();
}

uint32_t XHistory::HasBombedThisPlane(unsigned int base, int nPlane) const {
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it)
    if (IsBombBy(*it, base) && (*it)->GetPlaneNo() == nPlane) return (*it)->GetPassiveUnit();
  return 0;
}

bool XHistory::HasBombedThisPlane(unsigned int base, int nPlane, unsigned int victim) const {
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it)
    if (IsBombBy(*it, base) && (*it)->GetPlaneNo() == nPlane && (*it)->GetPassiveUnit() == victim)
      return true;
  return false;
}

void XHistory::GetAllCountries(std::list<unsigned int>* out) const {
  if (next == hlist.begin()) return;
  for (auto it = std::prev(List::const_iterator(next)); it != hlist.begin(); --it) {
    if ((*it)->GetType() == CMD_END_PHASE) break;
    const auto* setup = dynamic_cast<const XUnitSetupCmd*>(*it);
    if (setup && IsSetupType(setup->GetType()) && setup->cid) out->push_back(setup->cid);
  }
  // Sorting covers entries that were in `out` before the call too.
  out->sort();
  out->unique();
}

// Adds up prices backwards from `next` to the end-phase command that opened the current phase. The
// total is returned only when that command is met, so one must precede the deployment. Two units
// priced 10 and 15 after it give 25; a unit type without a table row adds nothing.
int XHistory::GetMoneySpentForDeployment(unsigned int cid) const {
  int spent = 0;
  if (next != hlist.begin()) {
    for (auto it = std::prev(List::const_iterator(next));; --it) {
      if ((*it)->GetType() == CMD_END_PHASE) return spent;
      auto* setup = dynamic_cast<const XSetupCmd*>(*it);
      if (setup && setup->cid == cid) {
        const UNIT* row = XUnit::Get(setup->unit_type);
        if (row) spent += row->price;
      }
      if (it == hlist.begin()) break;
    }
  }
  QN_assert_failed("0", __FILE__, __LINE__);
  return 0;
}

void XHistory::CountAllEverBoughtUnits(UNIT_TABLE* counts) const {
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it) {
    const auto* setup = dynamic_cast<const XUnitSetupCmd*>(*it);
    if (!setup || !IsSetupType(setup->GetType())) continue;
    const int t = setup->unit_type;
    // The type comes from the command, so it is checked before it indexes the table. Counts are
    // added to what the caller passes in.
    if (t >= 0 && t < LOADABLE_TYPES) ++(*counts)[t];
  }
}

XHistory::Iterator XHistory::FindLastCommandFor(unsigned int uid) {
  if (next == hlist.begin()) {
    QN_assert_failed("next != hlist.begin()", __FILE__, __LINE__);
    return hlist.end();
  }
  // The first command is examined before the loop stops, and the iterator is not moved back past
  // it.
  for (Iterator it = std::prev(next);; --it) {
    if ((*it)->GetType() == CMD_END_PHASE) break;
    if ((*it)->GetActiveUnit() == uid) return it;
    if (it == hlist.begin()) break;
  }
  return hlist.end();
}

XHistory::Iterator XHistory::FindLastCommandFor(unsigned int uid, int nPlane) {
  if (next == hlist.begin()) {
    QN_assert_failed("next != hlist.begin()", __FILE__, __LINE__);
    return hlist.end();
  }
  // A plane number out of range is only reported; the search still runs.
  if (!(nPlane >= 0 && nPlane < 4))
    QN_assert_failed("nPlane >= 0 && nPlane < 4", __FILE__, __LINE__);
  for (Iterator it = std::prev(next);; --it) {
    if ((*it)->GetType() == CMD_END_PHASE) break;
    if ((*it)->GetActiveUnit() == uid && (*it)->GetPlaneNo() == nPlane) return it;
    if (it == hlist.begin()) break;
  }
  return hlist.end();
}

bool XHistory::HasRecentCommand(unsigned int uid) {
  // With no applied commands the search raises its assertion before answering false, so test
  // IsAtBegin first where that can happen.
  return FindLastCommandFor(uid) != hlist.end();
}

bool XHistory::HasRecentCommand(unsigned int uid, int nPlane) {
  return FindLastCommandFor(uid, nPlane) != hlist.end();
}

XBasicCmd* XHistory::GetNextCommand() const {
  return next == hlist.end() ? nullptr : *next;
}

// Looks at the undone side: gives the new phase when `next` is an end-phase command followed by
// something other than another phase or turn end. An end-phase command that is last in the list
// gives 0.
int XHistory::IsNewPhaseNow() const {
  if (next == hlist.end()) return 0;
  auto* end_phase = dynamic_cast<const XEndPhaseCmd*>(*next);
  if (!end_phase) return 0;
  auto following = std::next(List::const_iterator(next));
  if (following == hlist.end()) return 0;
  const uint32_t t = (*following)->GetType();
  if (t == CMD_END_PHASE || t == CMD_END_TURN) return 0;
  return end_phase->new_phase;
}

// Searches from the back of the whole list, so an undone end-phase command counts as well. Without
// one the phase is 6.
int XHistory::GetGamePhase() const {
  for (auto it = hlist.rbegin(); it != hlist.rend(); ++it)
    if (auto* end_phase = dynamic_cast<const XEndPhaseCmd*>(*it)) return end_phase->new_phase;
  return 6;
}

// The first end-turn command tells who had the first turn. An empty history gives RED quietly; one
// with commands but no turn end raises the assertion first.
COLOR XHistory::WhoseTurnFirst() const {
  for (XBasicCmd* cmd : hlist)
    if (cmd->GetType() == CMD_END_TURN) return cmd->GetColor();
  if (!hlist.empty()) QN_assert_failed("hlist.size() == 0", __FILE__, __LINE__);
  return RED;
}

int XHistory::GetTurnNumber(COLOR c) const {
  int turns = 0;
  // Stops at `next`, so turn ends that were undone are not counted.
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it)
    if ((*it)->GetType() == CMD_END_TURN && (*it)->GetColor() == c) ++turns;
  return turns;
}

bool XHistory::isWaitingForTurn(COLOR c) const {
  if (hlist.empty()) return false;
  // Reads the last command of the whole list, applied or not.
  return hlist.back()->GetType() == CMD_END_TURN && hlist.back()->GetColor() == c;
}

void XHistory::ShowArrows(unsigned int uid) const {
  XGameData* shown = CommandScreen().ShownGame();
  if (!shown) shown = game;
  for (auto it = hlist.begin(); it != List::const_iterator(next); ++it) {
    if ((*it)->GetActiveUnit() != uid) continue;
    const uint32_t type = (*it)->GetType();
    if (type != CMD_FIRE && type != CMD_BOMB) continue;
    const uint32_t victim = (*it)->GetPassiveUnit();
    // Only a shot needs its victim among the units of the shown game; a bomb command's victim is
    // passed on without this lookup.
    if (type == CMD_FIRE && (!shown || !shown->all_units->Find(victim))) {
      QN_assert_failed("myGameMain->pGameData->all_units->Find(victim_id)", __FILE__, __LINE__);
      continue;
    }
    COMMAND_DATA order;
    order.code = DC_ARROW;
    order.id = uid;
    order.id2 = victim;
    order.amount = 1.0f;
    HookExecuteCommand(&order);
  }
}

}  // namespace Windows
