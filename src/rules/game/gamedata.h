// The whole state of one game as one side sees it: the two sides, the
// countries, the hex map, the units, the command histories, the phase and the
// kind of game; and every question the rules answer about it. It draws
// nothing; it tells the 3D view which map to show when it loads one.
//
// Queries that need a map-sized table keep one of their own for the life of
// the program and refill it on each call: they are not re-entrant and run on
// the game thread only.
#pragma once

#include <cstdint>

#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/board/unittype.h"
#include "rules/data/basetypes.h"
#include "rules/data/helpers.h"
#include "rules/data/stream.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XCountryList;
class XHistory;
class XScenario;
class XUnit;
class XUnitList;

// Strips of a capital and of a carrier.
inline constexpr int MAX_CITY_PLANES = 3;
inline constexpr int MAX_CARRIER_PLANES = 4;

// Distance of P to the segment A-C in plain (x, y) coordinates; 10,000 when
// P lies outside the segment's span.
float Distance(const XPOS& a, const XPOS& c, const XPOS& p);
// Whether a display path may run straight from A to C instead of through B:
// every valid hex but A inside the rectangle of A, B and C that lies within
// 1.1 of the segment A-C is free in the table, costs the same as B for the
// ability and belongs to B's country.
bool IsSmoothAllowed(const XPOS& a, const XPOS& b, const XPOS& c, const XLogicMap& map,
                     UNIT_ABILITY ua, const myTable<bool>& prohibited);

// Country counts of a side per economy class: border colour the side's,
// hidden allies, disclosed allies still standing, disclosed allies lost.
struct COUNTRY_STATS {
  int32_t counts[3][4] = {};
};

class XGameData {
 public:
  static constexpr int NAME_SIZE = 256;
  // The hex map stays this small until a map is loaded, which sizes its
  // cells and search heap; every game state loads one right after creation.
  static constexpr int INITIAL_MAP_SIDE = 1;

  // A game state with its owned objects created (InitFirst) and no map.
  XGameData();
  // The two constructors below are defined in rules/script/gamesetup.cpp,
  // above the script parser that the first one uses.
  // A game from a scenario script, for script player `side` (0 or 1; the
  // other player is the opponent), played by `kind`. The map is the script's,
  // with `countries` (a set-up list, may be null: the map's own) copied in.
  // With `applyScript` the script's set-up commands are applied and kept in
  // history; `allowOtherMap` lets the 3D view load another map (in hot seat
  // only side 0 may). An online game (`gameId` in the local store) then takes
  // its stored history and a pending incoming turn. `initialized` tells
  // whether it all worked; a failed game state is complete and can be
  // destroyed.
  XGameData(int side, const char* scriptName, GAME_TYPE type, int gameId, PLAYER_TYP kind,
            XCountryList* countries, bool applyScript, bool allowOtherMap);
  // A replay: the map with the starting country list, and the game's commands
  // restored into turn_history (not yet applied, the position at the
  // beginning) for a person playing `race`. `initialized` is 1 when the map
  // and the commands were read (XHistory::RestoreSaved: a record of unknown
  // type is damage).
  XGameData(const char* mapName, XCountryList* countries, XMemoryStream* commands, RACE race);
  // Deletes everything the game state owns. The shared turn buffer goes with
  // the last game state.
  ~XGameData();
  XGameData(const XGameData&) = delete;
  XGameData& operator=(const XGameData&) = delete;

  // ---- Construction, set-up and map loading

  // Creates the scenario, country lists, unit list, hex map, the two sides
  // and both histories, and the shared turn buffer when there is none.
  int InitFirst();
  // Reads the named map file ("maps/<name>"): the hex map and, without a
  // given country list, the map's own countries; with one, a copy of it
  // (and another into start_country_list). A person's game state also shows
  // the map in the 3D view and the mini map. 1 on success; 0 (logged) when
  // the file or its logic part cannot be read, the game state then keeping
  // its previous map and countries.
  int LoadMap(const char* mapName, XCountryList* countries, bool allowOtherMap);
  // The same from the logic part of a map file at the stream's position.
  int LoadMapStream(XStream* logic, const char* mapName, XCountryList* countries,
                    bool allowOtherMap);
  // Replaces each disabled type of the other race than the computer side's by
  // its counterpart, then sorts and removes repeats.
  void TreatDisabledUnitsList();
  // The first type of the other race with the same hit points, movement,
  // range, fire power and slots; type 0 (after an assertion) when none.
  static UNIT_TYPE GetAntipode(UNIT_TYPE t);
  // The disabled types, or null when the scenario gave none.
  myList<int>* GetDisabledUnits();

  // ---- Accessors

  // The country with the id (0 to 254); null for an empty entry.
  XCountry* GetCountry(unsigned int id) const;
  // The country whose territory holds the hex; entry 0 (null) for a position
  // that is no valid hex.
  XCountry* GetCountry(const XPOS& p) const;
  XUnit* GetUnit(unsigned int id) const;
  // The unit standing on the hex; null for an invalid hex.
  XUnit* GetUnit(const XPOS& p) const;
  int IsValidXY(int x, int y) const;
  // Turns ended by the side's colour (or by colour c), counted in history.
  int GetTurnNumber() const;
  int GetTurnNumber(COLOR c) const;
  COLOR GetOpponentColor() const;
  static COLOR GetOpponentColor(COLOR c) { return Windows::GetOpponentColor(c); }
  // Name of phase 1 to 8.
  static const char* GetPhaseText(GAME_PHASE p);

  // ---- Movement and transport

  // Whether the unit can reach (x, y) this turn.
  int CanThisUnitMoveTo(int x, int y, XUnit* unit) const;
  // Cost of the last leg when every waypoint can be reached in turn from the
  // unit's hex, else 0. x and y are not used. The unit is moved along and
  // put back.
  int CanThisUnitMoveTo(int x, int y, XUnit* unit, const myList<PandR>& waypoints) const;
  // The summed cost of walking the waypoints in order from the unit's hex,
  // each leg within the points left, with the standard prohibited table;
  // COST_IMPASSABLE when a leg cannot be walked. `last` gets the cost of the
  // last leg walked (0 after a failed one).
  int64_t WalkWaypoints(XUnit* unit, const myList<PandR>& waypoints, int* last) const;
  int CanThisUnitUnload(XUnit* transport, XUnit* passenger, int x, int y) const;
  int CanOneTransportAnother(XUnit* transport, XUnit* passenger) const;
  // Whether the plane may move from its current carrier to the neighbouring
  // new one.
  int CanThisUnitBeReloaded(XUnit* newCarrier, XUnit* currentCarrier, XUnit* plane) const;
  // The hexes the unit can reach with GetMP(n), with their costs (out is
  // emptied first). With viaHost and the unit inside a host: from every hex
  // the host can reach, with GetMP(0).
  void GetAvailMovement(myList<PandR>& out, const XUnit* unit, const myTable<bool>& prohibited,
                        int n, bool viaHost) const;
  // The same hexes, appended to out.
  void GetAvailMovement(myList<XPOS>& out, const XUnit* unit, const myTable<bool>& prohibited,
                        int n, bool viaHost) const;
  // The hex map's path search.
  int GetOptimalPathAndCost(myList<PandR>& path, const XUnit* unit, const XPOS& goal, int budget,
                            const myTable<bool>& prohibited) const;
  int GetOptimalPathAndCost(myList<PandR>& path, const XUnit* unit, const myTable<bool>& targets,
                            int budget, const myTable<bool>& prohibited) const;
  int GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua, const myList<XPOS>& starts,
                            const myTable<bool>& targets, int allowance, int budget,
                            const myTable<bool>& prohibited, bool skipStarts, int seaPrice) const;

  // ---- Fire

  // Damage the attacker would deal the victim, 0 when it cannot fire at it.
  // The weapon must be -1; with `check` a victim already shot at this turn
  // is refused.
  int CanOneShootAnother(XUnit* attacker, XUnit* victim, int weapon = -1, bool check = true) const;
  // Hexes the unit can fire at after moving this turn, each once, in the
  // order first found (appended).
  void GetAvailFire(myList<XPOS>& out, const XUnit* unit, const myTable<bool>& prohibited, int n,
                    bool viaHost) const;
  // Per hex the least movement after which the unit can fire at it;
  // COST_IMPASSABLE elsewhere.
  void GetAvailFire(myTable<int>& out, const XUnit* unit, const myTable<bool>& prohibited, int n,
                    bool viaHost) const;

  // ---- Set-up, territory and tables

  int CanSetupNewUnitHere(int x, int y, const UNIT* type, COLOR c, GAME_PHASE phase) const;
  int CanSetupGuerillaHere(int x, int y, const UNIT* type) const;
  // The country that owns the hex, also for a water hex that touches only
  // one country; 0 otherwise.
  unsigned int GetTerritoryID(int x, int y) const;
  // The country id when (x, y) is a hex of its capital, else 0.
  unsigned int IsCapital(int x, int y) const;
  int IsNotAnyUnitOrHiddenAlly(const XPOS& p) const;
  // Each resizes the table to the map, clears it and marks (see the .cpp).
  void BuildStdBusyTbl(myTable<bool>& t) const;
  void BuildSoftBusyTbl(myTable<bool>& t, COLOR c) const;
  void BuildStdProhibitedTbl(myTable<bool>& t, COLOR c) const;
  void BuildSoftProhibitedTbl(myTable<bool>& t, COLOR c) const;
  void BuildVerySoftProhibitedTbl(myTable<bool>& t, COLOR c) const;

  // ---- Relations and lists (for the side `player`)

  int IsEnemy(const XUnit* unit) const;
  int IsAlly(const XCountry* country) const;
  int IsHiddenAlly(const XCountry* country) const;
  int IsDisclosedAlly(const XCountry* country) const;
  int IsDisclosedEnemy(const XCountry* country) const;
  int IsMyTotalControl(const XCountry* country) const;
  int IsMyTerritoryControl(const XCountry* country) const;
  int IsEnemyTotalControl(const XCountry* country) const;
  int IsMixedControl(const XCountry* country) const;
  void GetMyUnits(myList<XUnit*>& out) const;
  void GetEnUnits(myList<XUnit*>& out) const;
  // Enemy units with hp above 0.
  void GetAliveEnUnits(myList<XUnit*>& out) const;
  void GetPassangers(myList<XUnit*>& out, const XUnit* transport) const;
  int GetNumberOfEnabledCountries() const;

  // ---- Phases, revenue and end of turn

  // amGuerilla in phase 1, amDisclosure in phase 4, nBank otherwise; phase 0
  // is the current one.
  int GetAvailPhaseMoney(const XCountry* country, GAME_PHASE phase) const;
  // The purse behind GetAvailPhaseMoney, for paying from it; country is not
  // null.
  int32_t& PhaseMoney(XCountry* country, GAME_PHASE phase) const;
  int isMustSetupGuerilla() const;
  void GetGuerillaList(myList<XCountry*>& out) const;
  void GetGuerillaList(myList<unsigned int>& out) const;
  // The allies the side may still disclose this turn: the turn's quota, at
  // most the allies hidden when it began, less this turn's disclosures; 0
  // without a scenario.
  int CanDiscloseMore() const;
  // The same for the side of colour c, in its own turn (a received turn is
  // checked against its sender's count).
  int CanDiscloseMore(COLOR c) const;
  // CanDiscloseMore when the first turn's disclosures are obligatory and
  // this is the side's first turn, else 0.
  int MustDiscloseMore() const;
  // Adds the side's disclosure of the country to turn_history (shown when a
  // person plays the side; undone commands are dropped). Returns 1.
  int DiscloseCountry(unsigned int id);
  // Pays revenue and contributions into the banks of colour c's countries.
  void CollectRevenue(COLOR c);
  void GetRevenueList(myList<XCountry*>& out) const;
  void GetAvailRevenueList(myList<XCountry*>& out) const;
  int IsFlagDestroyed(unsigned int id) const;
  int CanTakeIndemnityRightNow(unsigned int id) const;
  int EndTurn() { return 1; }

  // ---- Turn passing

  // Hands this side's finished turn on. Against the computer: the turn goes
  // into pBuffer and history; a person's side then has the computer player
  // play its whole turn (which sets bTurnMade). Hot seat: pBuffer, but the
  // RED side's first turn is held back and goes with its second. Online: the
  // received turn, then this one, are appended to the local store's history
  // and this one becomes the outgoing packet. 0 when an online turn was not
  // stored (an outgoing packet still waits, or the store failed), else 1.
  int SendTurn();
  // Takes the other side's turn from pBuffer into turn_history, positioned at
  // its beginning for replay. 0 online, and on a person's side against the
  // computer when no computer turn waits; else 1.
  int ReciveTurn();

  // ---- Statistics

  // Prices of the living units of colour c and of every other colour.
  void GetCUPs(COLOR c, int& mine, int& theirs) const;
  // Country values (the disclosure money of their class) by border colour;
  // withHidden also splits contested countries and counts hidden allies.
  void GetCCs(COLOR c, int& mine, int& theirs, bool withHidden) const;
  void GetCountryStats(COLOR c, COUNTRY_STATS* stats) const;
  // Living units per type, with the planes on carriers and capitals counted
  // as fighters of the base's colour.
  void GetAliveUnitStats(UNIT_TABLE* table) const;
  // Units ever bought (both histories) less the living ones, per type.
  void GetCasualtyUnitStats(UNIT_TABLE* table) const;
  // (enemy losses + 1) / (own losses + 1), losses valued at unit prices.
  float GetLostRatio() const;

  // ---- Air bases and planes (a base is a capital's city id or a carrier id)

  int IsBase(unsigned int id) const;
  int IsCapital(unsigned int id) const;
  COLOR GetBaseColor(unsigned int id) const;
  XPOS GetBasePos(unsigned int id) const;
  int GetPlanesNumber(unsigned int countryId) const;
  int GetPlanesTotalForBase(unsigned int id) const;
  int GetPlanesActedForBase(unsigned int id) const;
  int GetFirstReadyPlaneForBase(unsigned int id) const;
  int GetStripNo(unsigned int id, int n) const;
  int GetFreeStrip(unsigned int id) const;
  unsigned int GetUnitNoByStrip(unsigned int carrierId, int strip) const;
  // Moves the n-th plane of `from` onto the strip of `to`; its old strip, or
  // -1.
  int TransferPlanes(unsigned int from, int n, unsigned int to, int strip, bool flag);
  int CanTransferPlanes(unsigned int from, unsigned int to, int n, COLOR c) const;
  int CanTransferPlanes(unsigned int from, unsigned int to, int n, int strip, COLOR c) const;
  void SetBombAction(unsigned int id, int strip);
  int CanBombOrRedirect(unsigned int base, int strip, unsigned int target) const;
  int AreAliveEnemyToBomb(const XPOS& p) const;
  int GetPlayersPlanesTotal(COLOR c) const;
  void WriteLogInfoAbout(unsigned int id) const;
  // Transfer reach (mp / 10) and bombing reach (mp / 20) of the fighter.
  static int GetPlaneTransferRange();
  static int GetPlaneBombRange();

  // ---- Path smoothing, threats and estimates

  // Removes hexes from a display path where a straight run is as good.
  void SmoothPath(myList<XPOS>& path, const XUnit* unit, const myTable<bool>* prohibited) const;
  int CanAttackSmbThisTurn(const XUnit* unit) const;
  // Ids of the enemy units and capitals that could attack the hex next turn.
  void GetPotentialAttackersFromEnemies(myList<unsigned int>& out, const XPOS& target) const;
  void GetNeighborsOf(unsigned int id, myList<unsigned int>& out) const;
  int CountEnemiesInTheCountry(const XCountry* country) const;
  float GetProbabilityToBeEnemyAlly(const XCountry* country) const;
  static float GetUnitAngle(const XPOS& from, const XPOS& to);

  // ---- Statics

  // The shared stream through which finished turns pass. Created by the
  // first game state, deleted with the last one.
  static XMemoryStream* pBuffer;
  static int bTurnMade;
  static int ai_simulation;

  // ---- Fields

  myList<int> disabled_units;
  int has_disabled_units = 0;
  int turn_received = 0;
  XMemoryStream first_turns_stream;
  char map_name[NAME_SIZE] = {};
  char scenario_title[NAME_SIZE] = {};
  float camera_view[16] = {};  // the side's camera transform in hot seat
  GAME_TYPE game_type = GT_NONE;
  XCountryList* start_country_list = nullptr;
  int script_type = 0;
  int is_deathmatch = 0;
  XScenario* scenario = nullptr;
  GAME_PHASE game_phase = GPH_NONE;
  GAME_PHASE start_phase = GPH_NONE;
  int game_id = 0;
  XHistory* turn_history = nullptr;
  XHistory* history = nullptr;
  char script_name[NAME_SIZE] = {};
  XCountryList* country_list = nullptr;
  XLogicMap* logic_map = nullptr;
  XUnitList* all_units = nullptr;
  XPlayer* player = nullptr;
  XPlayer* opponent = nullptr;
  int GOD_MODE = 0;
  int disclosed_this_turn = 0;
  int initialized = 0;
  // How many checks the commands failed while applied to this game
  // (CommandCheckFailed); a replay of a saved history stops at one.
  int failed_checks = 0;

 private:
  // Construction steps of a script game; false ends construction.
  bool SetupFromScript(int side, const char* scriptName, PLAYER_TYP kind, XCountryList* countries,
                       bool applyScript, bool allowOtherMap);
  bool SetupOnline(int side);
  int SendOnlineTurn();
  // Restores turn_history from pBuffer and sets its position to the start.
  int TakeTurnFromBuffer();

  // Live game states; the turn buffer is deleted with the last.
  static int mLiveStates;
  // Online: the received turn is in the store's history, but its incoming
  // packet could not yet be deleted.
  bool mReceivedTurnStored = false;
  // Online: this turn is in the store's history; a retry after a failed
  // outgoing packet only writes the packet.
  bool mOwnTurnStored = false;
};

}  // namespace Windows
