// The vegetation and river editor of the 3D game view: a catalogue of
// placeable effect types with a preview in front of the camera, placing and
// deleting objects under the mouse, random forests, rivers between two rows
// of bank markers, and the vegetation file. A developer tool: the view owns
// at most one, and only code written for it creates one.
#pragma once

#include <list>

#include "engine/base/effecttype.h"

namespace Windows {

class enEffect;
class enString;
class enTransform;

// Effect types with a role of their own in the editor.
inline constexpr int kEditorSingleType = 816;     // one at most: a click moves it
inline constexpr int kEditorFactoryPlaced = 817;  // stays where the factory puts it
inline constexpr int kEditorLeftBank = 818;
inline constexpr int kEditorRightBank = 819;
inline constexpr int kEditorRiver = 820;
inline constexpr const char* kEditorRiverMeshFile = "river_edited.smd";
inline constexpr const char* kEditorRiverTexture = "river.txs";

struct enEditorEffect {
  enEffect* preview = nullptr;  // one reference; drawn in camera space
  EN_EFFECT_TYPE type{};        // placed by a click, marks editable objects
};

class enEditor {
 public:
  // An empty catalogue, no current entry.
  enEditor();
  // Cleanup, then frees the catalogue.
  virtual ~enEditor();
  enEditor(const enEditor&) = delete;
  enEditor& operator=(const enEditor&) = delete;

  // Makes the polygon-count text; the catalogue stays as it is.
  void Initialize();
  // Fills the catalogue with the vegetation types 304 to 329 and the unit
  // models of both races; the first entry becomes current.
  void specialInitialize();
  // Drops every preview and entry and the polygon-count text.
  void Cleanup();
  // A new front entry of type placed, previewed by an effect of type preview;
  // it becomes current.
  void registerEffect(EN_EFFECT_TYPE placed, EN_EFFECT_TYPE preview);
  int isEffectRegistered(EN_EFFECT_TYPE type);
  // The current entry moves one on (wrapping to the first) or one back
  // (wrapping to the last); nothing while the catalogue is empty.
  void setNextEffect();
  void setPrevEffect();
  // A new effect of type from the factory, fed to the world tree (else added
  // as an outer object); neither moved nor oriented. The caller holds the
  // creation reference. Null when the factory makes none.
  enEffect* PlaceCurrentEffect(EN_EFFECT_TYPE type);
  // Removes the catalogued object under the mouse from the world tree.
  void DeleteEffect();
  // One frame's keys and mouse buttons; nothing while the catalogue is empty
  // but the random forest keys.
  void ProcessInput();
  // The current preview and the polygon count; nothing without an entry.
  void Draw();
  // Removes every object of a catalogued type from the world tree.
  void clearForest();
  // Plants the forest set's trees over the forest hexes of the running game.
  void generateRandomForest(int set);
  // Writes a record for every catalogued object (and each river's mesh into
  // "river_edited.smd"); reads records back, placing one object each.
  // Nothing happens when the file cannot be opened.
  void saveVegetation(const char* path);
  void loadVegetation(const char* path);

  // The type of the current entry; 0 while the catalogue is empty.
  EN_EFFECT_TYPE currentType() const;
  const std::list<enEditorEffect>& catalogue() const { return mCatalogue; }

 private:
  // The place step of a left click.
  void placeAtMouse();
  // The river between the bank markers (key R).
  void buildRiver();

  std::list<enEditorEffect> mCatalogue;
  std::list<enEditorEffect>::iterator mCurrent = mCatalogue.end();
};

// The polygon-count text shown under the view (made by Initialize) and the
// river-bank markers placed so far, in placing order; each marker holds one
// reference. The banks outlive the editor.
extern enString* polys;
extern std::list<enTransform*> leftBank;
extern std::list<enTransform*> rightBank;

}  // namespace Windows
