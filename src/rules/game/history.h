// The ordered list of a game's commands with a current position. Everything
// before `next` has been applied to the game; everything from it on has been
// undone, or restored and not yet replayed. Players, computer opponents and
// scripts change a game only by adding commands here; saved games, replays
// and turns store and restore it as a stream of command records.
#pragma once

#include <cstdint>
#include <list>

#include "rules/board/unittype.h"
#include "rules/game/command.h"
#include "rules/game/received.h"

namespace Windows {

class XStream;

// A new command of a known type code in its default state (records of 161
// give a command of type 162); null for any other code.
XBasicCmd* CreateCommand(uint32_t type);

class XHistory {
 public:
  using List = std::list<XBasicCmd*>;
  using Iterator = List::iterator;

  explicit XHistory(XGameData* g = nullptr) : game(g) {}
  // Destroys every command (set-up commands take their units with them).
  ~XHistory();
  XHistory(const XHistory&) = delete;
  XHistory& operator=(const XHistory&) = delete;

  // ---- Changes
  // Takes ownership of cmd: checks it (a command that cannot be made is
  // logged but still applied and kept), applies it, destroys the undone
  // commands when asked, and appends it with `next` at the end.
  void Add(XBasicCmd* cmd, bool bDisplay, bool bClearUndone);
  // Destroys the commands from `next` to the end.
  void ClearTillTheEnd();
  // False at the beginning and right after an end-phase command.
  bool CanBack() const;
  // Moves `next` one command back; the game state is the caller's business.
  void Back();
  // 0 at the beginning or with one command before `next`, else the type code
  // of the command before `next`.
  uint32_t CanUndoPhase() const;
  // Destroy the unit's last command of the current phase (and the undone
  // tail). Nothing of the removed command's effect is reverted. Return 0.
  int RemoveLastCommand(unsigned int uid);
  int RemoveLastCommand(unsigned int uid, int nPlane);
  // Destroys one applied command; false when it is not there.
  bool RemoveCommand(XBasicCmd* cmd);
  // Moves every command of `from` to the end of this history, in order,
  // without copying; `from` is left empty and `next` of both at their ends.
  void TakeAll(XHistory& from);
  // Destroys every command.
  void Clear();

  // ---- Replay
  // Applies the command at `next` and moves on; false at the end.
  bool RedoNext(bool bDisplay);
  void RedoFromCurrentTillEnd(bool bDisplay);
  // Applies the commands from the beginning up to `next` again; false at the
  // first that fails.
  bool RedoTillNext(bool bDisplay);
  bool RedoAll(bool bDisplay);
  // Applies from the beginning up to the first end-phase command (not the
  // first command) that ends `phase`; that command becomes `next`.
  void RedoFromBeginTillEndPhase(bool bDisplay, int phase);
  // Replays the applied commands without display, dropping those that can
  // no longer be made and every later command of their unit. Returns true.
  bool RedoTillNextIfPossible(bool bDisplay);

  // ---- Storage
  // Stores the applied commands, oldest first.
  bool Store(XStream* stream);
  // Appends the commands of a stream of records; they count as applied when
  // `next` was at the end. A record of unknown type is skipped. A payload
  // size above kMaxPayload, or a record cut short, fails the restore and
  // appends nothing.
  bool Restore(XStream* stream);

  // ---- The history of a saved game or a replay, read to load it
  // As Restore, but a record of unknown type, or a payload its command
  // cannot read whole (a damaged file), also fails the restore, and nothing
  // is appended.
  bool RestoreSaved(XStream* stream);
  // As RedoAll, but a command of a type a player makes (IsPlayerCommandType)
  // that fails one of its own checks while it is applied
  // (XGameData::failed_checks grows) also stops the replay with false: the
  // game it would go on with is another one. The other records are the
  // scenario's set-up (free placements, money, capital sides) and markers,
  // which the game applies past a failed check when it begins: the replay
  // takes them the same way.
  bool RedoAllSaved(bool bDisplay);

  // ---- Commands received from the other player
  // As Restore, but only the types a player can make are taken; any other
  // record, or a payload its command cannot read, refuses the whole stream.
  bool RestoreReceived(XStream* stream);
  // Checks the command at `next` as a command of the side `sender` (its
  // type, colour and units, CanBeMade, and its place in the sender's turn
  // before `next`: ReceivedTurnWalk) and applies it. A refused command is
  // neither applied nor passed; the result is false. Checked one after the
  // other, the commands of a turn cost its length.
  bool RedoNextReceived(bool bDisplay, COLOR sender);
  // RedoNextReceived up to the end; false at the first refused command.
  bool RedoReceivedTillEnd(bool bDisplay, COLOR sender);

  // ---- Queries over the applied commands
  uint32_t HasFired(unsigned int uid) const;
  uint32_t HasFired(unsigned int uid, int nWeapons) const;
  uint32_t GetVictim(unsigned int uid) const;
  XBasicCmd* GetFireCmdFor(unsigned int uid, int nWeapons) const;
  bool GetAllVictims(unsigned int uid, std::list<int>* out) const;
  // Pairs of (plane number, victim id), each cut to 16 bits.
  bool GetAllVictims(unsigned int uid, std::list<short>* out) const;
  uint32_t HasBombedThisPlane(unsigned int base, int nPlane) const;
  bool HasBombedThisPlane(unsigned int base, int nPlane, unsigned int victim) const;
  // Countries of this phase's set-up commands, sorted, without repeats.
  void GetAllCountries(std::list<unsigned int>* out) const;
  int GetMoneySpentForDeployment(unsigned int cid) const;
  void CountAllEverBoughtUnits(UNIT_TABLE* counts) const;
  // The unit's last command of the current phase, or hlist.end().
  Iterator FindLastCommandFor(unsigned int uid);
  Iterator FindLastCommandFor(unsigned int uid, int nPlane);
  bool HasRecentCommand(unsigned int uid);
  bool HasRecentCommand(unsigned int uid, int nPlane);
  XBasicCmd* GetNextCommand() const;
  int IsNewPhaseNow() const;
  // Over the whole list.
  int GetGamePhase() const;
  COLOR WhoseTurnFirst() const;
  int GetTurnNumber(COLOR c) const;
  bool isWaitingForTurn(COLOR c) const;
  // Shows the attack arrows of the unit's fire and bomb commands.
  void ShowArrows(unsigned int uid) const;
  void ChangeOrderForCamera() {}

  bool IsAtBegin() const { return next == hlist.begin(); }
  bool IsAtEnd() const { return next == hlist.end(); }
  void SetNextToBegin() { next = hlist.begin(); }
  void SetNextToEnd() { next = hlist.end(); }

  XGameData* game = nullptr;
  List hlist;
  Iterator next = hlist.end();
  std::list<uint32_t> dropped_capitals;
  // 0 while a restore runs and after Add met a command that cannot be made;
  // 1 once a restore has finished.
  int result = 1;

 private:
  // Which records a restore takes: every known type, an unknown one
  // skipped; every known type, with a payload its command reads whole (any
  // other record fails the restore); or as that, only the types a player
  // can make.
  enum class Records { SkipUnknown, KnownOnly, PlayerMade };

  // Restore and RestoreSaved: the stream's records by the rule.
  bool RestoreFrom(XStream* stream, Records rule);
  // Restores the records and appends them; nothing on a failed restore.
  bool Append(XStream* stream, Records rule);
  // Reads records into `out`; false (and `out` emptied) on a failed restore.
  bool ReadRecords(XStream* stream, List& out, Records rule);
  // Applies the commands from the beginning up to `next`; false at the
  // first that fails, or with `checked` at the first that fails a check.
  bool Replay(bool bDisplay, bool checked);
  // Destroys the command found by FindLastCommandFor.
  void RemoveFound(Iterator it);
  // Destroys one command without touching the game.
  static void Discard(XBasicCmd* cmd);

  // The received turn read so far by RedoNextReceived.
  ReceivedTurnWalk mReceived;
};

}  // namespace Windows
