// The combat-phase object, made for one turn by the computer player. Here
// only its frame: initialising it and playing the combat phase do nothing
// until the combat search is built.
#pragma once

#include "rules/data/helpers.h"

namespace Windows {

class XGameData;
class ai2Manager;
class ai2Plan;
class ai2Precalculator;
class ai2Typer;

class ai2Tactic {
 public:
  // Prepares the combat phase after the guerrilla phase's pass.
  void Initialize(XGameData* game, ai2Typer* typer, ai2Precalculator* precalculator) {
    pGameData = game;
    pTyper = typer;
    pPrecalculator = precalculator;
  }
  // Plays the combat phase for the given land plans (a copy of the
  // manager's list).
  void HandleCombatPhase(myList<ai2Plan*>& plans, ai2Manager* manager) {}

 private:
  XGameData* pGameData = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
};

}  // namespace Windows
