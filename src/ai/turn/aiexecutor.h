// Turns the first opponent's decisions (a group's chain of moves, a fire
// plan, plane transfers and bombings) into commands of its game state's
// turn history, each applied as it is added.
#pragma once

#include <functional>
#include <utility>

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XBasicCmd;
class XCountry;
class XGameData;
class XHistory;
class aiFire;
class aiMove;
class aiMyMobileGroup;
class aiMyPlane;
class aiMyUnit;
class aiUnit;

class aiExecutor {
 public:
  // Neither is owned.
  aiExecutor(XHistory* turnHistory, XGameData* game) : pHistory(turnHistory), pGameData(game) {}

  // Every step of the chain that ends in `last` (the root issues nothing),
  // unit by unit in the step's order: an unload out of a transport, a move
  // to a free hex, or a load onto the transport standing there. Steps are
  // compared with their parents, not with the game.
  void Execute(const myVector<aiMyUnit*>& units, const aiMove* last) const;
  // The plan's chain, then a fire command per unit at its living target; a
  // unit that fired has no movement left and stands.
  void Execute(const myVector<aiMyUnit*>& units, const aiFire& fire) const;
  // The same fires, but a unit that no other unit still has to pass, whose
  // chain meets no other unit and whose path crosses no neutral country
  // outside its destination's is moved to its firing position in one move.
  // Targets of units handled so are cleared from the plan.
  void OptimizedExecute(const myVector<aiMyUnit*>& units, aiFire& fire) const;
  // The transport group's maneuvers, one after another: each is executed
  // over the members as they stood before the first, freed with its start
  // move, and followed by `refill` (which rebuilds the hard table). Ends
  // when the group has none left, when one adds no command the rules can
  // make, or after 10
  // per member (these two are logged). Returns how many were executed.
  int ExecuteManeuvers(aiMyMobileGroup& group, const std::function<void()>& refill,
                       const myTable<bool>& hard, const myTable<bool>& soft,
                       const myTable<int>& danger) const;
  // One transfer per pair, from the plane's capital to a free strip of the
  // destination's capital.
  void TransferPlanes(const myList<std::pair<aiMyPlane*, XCountry*>>& transfers) const;
  // One bombing per plane with a living target; dead targets are cleared.
  void BombByPlanes(const myVector<aiMyUnit*>& planes, aiFire& fire) const;

  // Commands added so far that the rules could make when they were added
  // (a command they refuse is added and applied all the same).
  int GetApplicable() const { return mApplicable; }

  // Frees the tables OptimizedExecute keeps between calls (they go at exit
  // too).
  static void FreeTables();

 private:
  void Fire(aiMyUnit* unit, aiUnit* target) const;
  // Adds the command to the turn's history, counting it when it can be made.
  void Add(XBasicCmd* cmd) const;

  XHistory* pHistory = nullptr;
  XGameData* pGameData = nullptr;
  mutable int mApplicable = 0;
};

}  // namespace Windows
