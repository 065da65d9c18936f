// What the rules ask of the higher subsystems, in one record: the 3D view and
// the map file's 3D part (the scene), the text tables, the game screen, the
// computer player, the campaign's mission store and the local store of
// online games. The program installs it in one place; tests install
// recording fakes with ScopedRulesHooks. An empty field gives the inert
// answer written beside it.
#pragma once

#include <functional>
#include <string>

#include "platform/base/hooks.h"
#include "platform/win32/wintypes.h"
#include "rules/data/basetypes.h"
#include "rules/data/gamerecord.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCommandScreen;
class XCountry;
class XCountryList;
class XLogicMap;
class XPacket;
class XStream;
class MyFileStream;
class enComplexSprite;
class enMap;
class enTexture;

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
  virtual void GetMapSize(int& cellsWide, int& cellsHigh, float& cellWidth, float& cellDepth) = 0;
  // 0 or 1: the camera's following of the land height.
  virtual void SetLandFollowingMode(int on) = 0;
  // Places the main camera: a rotation (radians) and a position.
  virtual void SetCamera(float yaw, float pitch, float roll, float x, float y, float z) = 0;
  // Mini map: highlights the listed countries.
  virtual void HighlightCountries(const myList<XCountry*>& countries) = 0;
  // Mini map: builds it from the named map file.
  virtual void InitSmallMap(const char* mapName) = 0;
};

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
  // Writes the record of the game; false when it cannot be stored.
  virtual bool StoreGR(int gameId, const GAME_RECORD* record) = 0;
  // True when the player is known in the store; rankKey then holds the text
  // key of the player's rank.
  virtual bool GetPlayerInfo(const char* name, std::string& rankKey) = 0;
};

struct RulesHooks {
  // The 3D view; null while there is none (the game state then loads no 3D
  // map and places no camera).
  std::function<XMapView*()> mapView = {};
  // The map file's preview and 3D part (the scene). A texture (one
  // reference) from an image file in memory; null on failure. Empty: no
  // preview.
  std::function<enTexture*(const BYTE* image, DWORD size)> makeMapTexture = {};
  // A sprite (one reference) over the texture; null on failure. Empty: no
  // preview sprite.
  std::function<enComplexSprite*(enTexture* texture)> makeMapSprite = {};
  // Drop one reference of a texture or sprite made above. Empty: releasing
  // only clears the record's pointers.
  std::function<void(enTexture* texture)> releaseMapTexture = {};
  std::function<void(enComplexSprite* sprite)> releaseMapSprite = {};
  // Reads the 3D part from the stream's position. Empty: the 3D part is
  // refused.
  std::function<bool(enMap* map, MyFileStream* stream)> loadMapPhysic = {};
  // Text tables of the window toolkit: the visible text under a key, "" or
  // null when the key is not found. Empty: "".
  std::function<const char*(const char* key)> getString = {};
  // The country list of the game that the game screen controller currently
  // runs. Empty: null.
  std::function<XCountryList*()> currentCountryList = {};
  // The game screen controller plays one display order. Empty: nothing.
  std::function<void(COMMAND_DATA* cmd)> executeCommand = {};
  // The game screen's "ShowAI" flag (section "Misc"). Empty: false.
  std::function<bool()> showAI = {};
  // The game screen's small map redraws its country colours. Empty: nothing.
  std::function<void()> borderColorChanged = {};
  // The game screen drops its selection of an air base and plane. Empty:
  // nothing.
  std::function<void(bool flag)> unselectAviation = {};
  // The computer player of the running game (held by the game screen);
  // null when none plays.
  std::function<XAITemplate*()> computerPlayer = {};
  // The game screen the commands show themselves on (rules/game/cmdscreen.h);
  // null: the inert one.
  std::function<XCommandScreen*()> commandScreen = {};
  // The campaign's mission store (the front end): saves the state for the
  // next step of the mission at `path` (false on failure; empty: fails), and
  // counts the mission's steps (empty: none).
  std::function<bool(const char* path, int step)> saveMissionState = {};
  std::function<int(const char* path)> missionSteps = {};
  // The local store of online games (the lobby); null: none.
  std::function<XClientStorage*()> clientStorage = {};
};

// Installs the whole record and returns the one it replaced. The game
// installs it before any thread starts.
RulesHooks installRulesHooks(RulesHooks hooks);
const RulesHooks& installedRulesHooks();
// Appends "rules.<field>" for every field.
void listHooks(const RulesHooks& hooks, Quarn::HookList& list);
using ScopedRulesHooks = Quarn::ScopedHooks<RulesHooks, &installRulesHooks>;

// The calls the rules make through the record, each with its inert answer.
// The visible text under a key; "" for a null key or without an answer.
const char* HookGetString(const char* key);
XCountryList* HookCurrentCountryList();
// Nothing for a null order.
void HookExecuteCommand(COMMAND_DATA* cmd);
bool HookShowAI();
void HookBorderColorChanged();
void HookUnselectAviation(bool flag);
XMapView* GetMapView();
XAITemplate* GetComputerPlayer();
XClientStorage* GetClientStorage();

// The front end's game-wide god-mode flag; 0 at start.
extern int gGodMode;
// Non-zero while a tutorial script runs; 0 at start.
extern int gMobOn;

}  // namespace Windows
