// The first-generation computer player: it takes the opponent's turn into
// its own game state, plays its whole turn there in five blocks, each of
// which may fail on its own, and hands the turn back.
#pragma once

#include "ai/core/ailevel.h"
#include "ai/forces/aimyforces.h"
#include "rules/board/player.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

namespace Windows {

class XGameData;
class XStream;
class aiEnForces;
class aiEnUnit;
class aiExecutor;
class aiFire;
class aiManager;
class aiMyForces;
class aiScripter;
class aiTyper;
class aiUtil;

class XAI : public XAITemplate {
 public:
  // Works on the game state of the computer's side (not owned). Builds its
  // parts and publishes them in the process-wide pointers; in simulation
  // only the kind table, and the first turn builds the parts.
  explicit XAI(XGameData* game);
  // Frees the parts and clears the process-wide pointers that point at them.
  ~XAI() override;
  XAI(const XAI&) = delete;
  XAI& operator=(const XAI&) = delete;

  // Plays the side's whole turn: phases 7, 1, 2, 5, 4, 6 with their
  // end-phase commands and the end-of-turn command, then hands the turn
  // back. A failing block is logged and the turn goes on; a failure in the
  // last block still ends the turn and hands it back once.
  void MakeMove() override;
  // The groups' tasks over their units and the manager's plans, drawn while
  // the game screen shows the computer's thinking.
  void ShowInfo() const override;

  // The saved-game block (aiblock.cpp): own groups, enemy groups and plans
  // as little-endian words. Nothing is written or read in simulation.
  void Save(XStream& stream) override;
  void Load(XStream& stream) override;
  // Load reading the block from the stream's position to its end; false
  // (after a log line, with the parts as they were) for a short, oversized
  // or inconsistent block. With showAI the manager runs once after loading.
  bool LoadBlock(XStream& stream, bool showAI);

  // Points the process-wide pointers (game state, util, typer, forces) at
  // this player's parts, for a process that holds two players with parts.
  void MakeCurrent();

  // Takes the opponent's turn from the turn stream, replays it (in a
  // deathmatch's first turn only just before this turn is sent) and moves
  // it into the game history.
  void PlayTurn();
  // Records the end of the current phase and enters `next`; phase 6 also
  // ends the turn.
  void GoToNextPhase(GAME_PHASE next);
  // Frees the candidate moves the turn left behind; their number.
  int CollectMemLeaks();

  // The guerrilla phase's step (aiguerilla.cpp): spends every guerrilla
  // virtual group on rings of infantry and mortars around the invaders and
  // on the purchaser's choice.
  void SetupGuerilla();
  // The deployment and disclosure phases' step (aiguerilla.cpp): spends
  // every virtual group of the type (VGT_TREASURE or VGT_DISCLOSURE), then
  // removes them all.
  void PurchaseUnits(AI_VIRTUAL_GROUP_TYPE type);
  // Sets one unit of the kind down on the hex with a setup command (a
  // guerrilla setup in phase 1) and returns the id the command holds. A
  // command the rules refuse (a hex of the invasion boundary the unit cannot
  // stand on, money short) is not made: 0, and the turn counts it in one
  // line at its end.
  uint32_t SetUnit(AI_UNIT_KIND kind, const XCountry* country, const XPOS& pos);

  // ---- Combat phase (aicombat.cpp)

  // Transport groups of every plan load, drive and unload until a pass of
  // a plan moves nothing (or after 10 passes per transported unit).
  void DragAndDrop();
  // Every group other than a transport group searches and carries out its
  // moves and fires until it finds nothing more to do (or a search adds no
  // command, or after 10 searches per unit); then no own unit has movement
  // points left.
  void MoveAndFire();
  // Planes fly to safer or better fields, bomb, and fly on.
  void AirManeuvers();
  // The group's moves and fires for now (the caller owns the result), or
  // null when they neither fire nor move any unit.
  aiFire* GetOptimal(const aiMyGroup* group, bool unused = false) const;

  // The parts; null in simulation before the first turn.
  const aiMyForces* GetMyForces() const { return pMyForces; }
  const aiEnForces* GetEnForces() const { return pEnForces; }
  const aiManager* GetManager() const { return pManager; }

  // "AILevel" of section "misc" (default 3) held to 1..3.
  static int ReadLevel();
  // Reads this player's block of a saved game for the second-generation
  // player (the answer of Ai2Hooks::skipFirstGenerationBlock): from the
  // stream's position to its end, with the show-AI display off, leaving the
  // stream after the block. False when the block cannot be read.
  static bool ReadBlockOfFirstGeneration(XGameData* game, XStream& stream);

 protected:
  // Called before each step of a block, with the block's and the step's
  // name ("END", "SendTurn"); a derived player may fail there.
  virtual void OnStep(const char* block, const char* step) {}

 private:
  void BuildParts();
  void FreeParts();
  void Publish();
  void EndBlock(bool simulation);
  // In a deathmatch's first turn, played blind: the opponent's turn, which
  // PlayTurn kept back, goes before this one (ApplyOpponentsTurnFirst).
  void ApplyHeldBackTurn();

  XGameData* pGameData = nullptr;
  aiManager* pManager = nullptr;
  aiScripter* pScripter = nullptr;
  aiUtil* pUtil = nullptr;
  aiExecutor* pExecutor = nullptr;
  aiTyper* pTyper = nullptr;
  aiMyForces* pMyForces = nullptr;
  aiEnForces* pEnForces = nullptr;

  // Index in the game history of the first held-back command; -1 none.
  int mHeldBackFrom = -1;
  // The countries and units before the blind turn.
  XMemoryStream mBoardBefore;
  bool mTurnEnded = false;
  // Set-ups of this turn that SetUnit did not make.
  int mRefusedSetups = 0;
};

// Some enemy unit can reach the hex in its next turn: on its own, or a
// passenger of a transport after a ride. Empty transports never qualify.
bool CanReachNextTurn(const XPOS& hex, const myList<aiEnUnit*>& enemies, const XGameData* game,
                      const myTable<bool>& prohibited);

}  // namespace Windows
