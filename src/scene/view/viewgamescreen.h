// The game screen as the 3D game view and the editor see it: the one screen
// object (null outside a game), the fields the view reads and the calls that
// receive picked and hovered hexes. The game screen implements it; tests
// install a recording fake.
#pragma once

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XWin;

class XViewGameScreen {
 public:
  virtual ~XViewGameScreen() = default;

  // The game screen of the running game; null outside a game.
  static XViewGameScreen* theScreen;

  // The game state (phase, game type, logic map, countries); null before
  // the screen holds one.
  virtual XGameData* gameData() = 0;
  // 1 while the replay speed panel holds the playback paused, else 0.
  virtual int pauseWord() = 0;
  // The screen's window, which F9 gives the keyboard focus.
  virtual XWin* window() = 0;

  // A left click on a hex; unitId 0 when no unit was hit, alt while an Alt
  // key is held.
  virtual void onHexSelectedLeft(XPOS hex, unsigned unitId, bool alt) = 0;
  // A right click on a hex.
  virtual void onHexSelectedRight(XPOS hex, unsigned unitId) = 0;
  // Shows what lies under the hovered hex.
  virtual void OnMouseMove(int x, int y) = 0;
  // Starts the playlist of "./music.ini" section "music" for the map.
  virtual void PlayMusicForThisPlanet() = 0;
  // The screen's mini map: the map file it shows, and the countries it
  // highlights. The base versions do nothing.
  virtual void InitSmallMap(const char* /*mapName*/) {}
  virtual void HighlightCountries(const myList<XCountry*>& /*countries*/) {}
};

}  // namespace Windows
