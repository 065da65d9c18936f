// What the game state asks of the higher subsystems: the 3D view, its
// camera and the mini map when a map is loaded; the game screen when planes
// change base; the computer player; the local store of online games. The higher libraries install
// their implementations at start-up; tests install recording fakes. Without
// one the calls do nothing.
#pragma once

#include "rules/data/gamerecord.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XCountryList;
class XLogicMap;
class XPacket;
class XStream;

// The 3D game view, the main camera and the mini map.
class XMapView {
 public:
  virtual ~XMapView() = default;
  // Name of the 3D map loaded in the view; null when none is loaded.
  virtual const char* GetLoadedMapName() = 0;
  virtual void Load(const char* mapName) = 0;
  virtual void Unload() = 0;
  // Binds the view to a game state's map and countries; `justLoaded` tells
  // that the map was loaded for this call.
  virtual void ConnectToLogic(XLogicMap* map, XCountryList* countries, bool justLoaded) = 0;
  // The loaded 3D map: cells across and down, width and depth of a cell.
  virtual void GetMapSize(int& cellsWide, int& cellsHigh, float& cellWidth,
                          float& cellDepth) = 0;
  // 0 or 1: the camera's following of the land height.
  virtual void SetLandFollowingMode(int on) = 0;
  // Places the main camera: a rotation (radians) and a position.
  virtual void SetCamera(float yaw, float pitch, float roll, float x, float y, float z) = 0;
  // Mini map: highlights the listed countries.
  virtual void HighlightCountries(const myList<XCountry*>& countries) = 0;
  // Mini map: builds it from the named map file.
  virtual void InitSmallMap(const char* mapName) = 0;
};
void SetMapView(XMapView* view);
XMapView* GetMapView();

// The game screen drops its selection of an air base and plane.
using UnselectAviationHook = void (*)(bool flag);
void SetUnselectAviationHook(UnselectAviationHook hook);
void SeamUnselectAviation(bool flag);

// A computer player; both opponent generations implement it. MakeMove takes
// the person's turn through ReciveTurn of the computer side's own game
// state, plays the computer side's whole turn, and calls SendTurn and then
// EndTurn on that state before it returns. The base versions do nothing:
// a player that overrides none of them never moves.
class XAITemplate {
 public:
  virtual ~XAITemplate() = default;
  virtual void MakeMove() {}
  // Debug output of the player's thinking.
  virtual void ShowInfo() const {}
  // Reads the player's block of a saved game from the stream's position.
  virtual void Load(XStream& stream) {}
  // Writes the player's block of a saved game.
  virtual void Save(XStream& stream) {}
};
// The computer player of the running game (held by the game screen);
// null when none plays.
void SetComputerPlayer(XAITemplate* player);
XAITemplate* GetComputerPlayer();

// The local store of online games.
class XClientStorage {
 public:
  virtual ~XClientStorage() = default;
  // Fills the record of the game; false when the game is not stored.
  virtual bool RestoreGR(int gameId, GAME_RECORD* record) = 0;
  // Copies the game's command history into the stream; 0 when there is none.
  virtual int RestoreHistory(int gameId, XStream* out) = 0;
  // 1 when an incoming packet exists (and, with a packet, was read into it).
  virtual int GetInPack(int gameId, XPacket* packet) = 0;
  virtual int DelInPack(int gameId) = 0;
  // 1 when an outgoing packet exists (copied into the stream when given).
  virtual int GetOutPack(int gameId, XStream* out) = 0;
  // Writes the outgoing packet; 0 when one is still waiting.
  virtual int PutOutPack(int gameId, XStream* content) = 0;
  // Appends the stream to the game's stored history.
  virtual int StoreTurn(int gameId, XStream* content) = 0;
};
void SetClientStorage(XClientStorage* storage);
XClientStorage* GetClientStorage();

}  // namespace Windows
