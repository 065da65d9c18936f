// The second-generation computer player: it takes the opponent's turn into
// its own game state, plays its whole turn there by adding commands, and
// hands the turn back; and it keeps its plans in a saved game.
#pragma once

#include <cstdint>

#include "ai2/core/ai2defs.h"
#include "ai2/core/hooks.h"
#include "rules/board/player.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class ai2Manager;
class ai2Precalculator;
class ai2Typer;
class ai2Util;

// First word of this player's block in a saved game.
inline constexpr int32_t kAI2BlockMarker = -200;

class XAI2 : public XAITemplate {
 public:
  // Works on the game state of the computer's side (not owned).
  explicit XAI2(XGameData* pGameData);
  ~XAI2() override;
  XAI2(const XAI2&) = delete;
  XAI2& operator=(const XAI2&) = delete;

  // Plays the side's whole turn: takes the opponent's turn, passes the
  // phases 7, 1, 2, 5, 4 and 6 with their end-phase commands and the
  // end-of-turn command, and hands the turn back.
  void MakeMove() override;
  // The manager's debug labels.
  void ShowInfo() const override;
  // The block: the marker -200, the plan count, per plan its id and its
  // members' ids; every word 32-bit little-endian.
  void Save(XStream& stream) override;
  // Reads a block of Save. A block with any other first word is a
  // first-generation player's: it goes to the installed hook and this
  // player starts with an empty manager, as it does after any failure
  // (logged once).
  void Load(XStream& stream) override;

  // Takes the opponent's turn from the turn stream, applies it (in a
  // deathmatch's first turn only at the end of the turn, before it is sent)
  // and moves it into the game history.
  void PlayTurn();
  // Records the end of the current phase and enters `phase`; phase 6 also
  // ends the turn.
  void GoToNextPhase(GAME_PHASE phase);
  // Sets up the planned units of the current money phase.
  void PurchaseUnits();

  ai2Manager* GetManager() const { return pManager; }
  const ai2Typer* GetTyper() const { return pTyper; }
  const ai2Util* GetUtil() const { return pUtil; }
  const ai2Precalculator* GetPrecalculator() const { return pPrecalculator; }

 private:
  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  ai2Manager* pManager = nullptr;

  // Buys the plan's planned units of the current money phase and turn 0
  // (a disclosure first for a hidden ally in the disclose phase), adds the
  // new units to it when `keepUnit`, and drops every planned unit of the
  // phase. `checkHex` reports a unit without a hex. A disclosure or set-up
  // the rules refuse is logged and not added.
  template <class Plan>
  void PurchaseFor(Plan* plan, bool checkHex, bool keepUnit);
  // Adds the disclosure of the hidden ally while the rules allow one more
  // this turn; otherwise logs why not.
  void Disclose(const XCountry* country);
  // In a deathmatch's first turn, played blind: the opponent's turn, which
  // PlayTurn appended to the game history unapplied, goes before this one
  // (ApplyOpponentsTurnFirst), so both sides end the round alike.
  void ApplyHeldBackTurn();
  // The player's parts, made for the game state, and their deletion.
  void CreateParts();
  void DeleteParts();
  // Index in the game history of the first command of that turn; -1 none.
  int mHeldBackFrom = -1;
  // The countries and units before this blind turn.
  XMemoryStream mBoardBefore;
};

}  // namespace Windows
