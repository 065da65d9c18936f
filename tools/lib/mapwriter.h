// Map descriptions in plain text (the description itself: lib/mapdesc.h) and
// the ".map" writer: the file header, the logic part (height, width, then
// terrain and country of every cell) and the stored country list behind it;
// with the scene, also the preview image and the 3D part
// (lib/mapscenewriter.h).
//
// Plain-text description (lines; "#" starts a comment):
//
//   size WIDTH HEIGHT
//   terrain
//   <HEIGHT rows>
//   owners
//   <HEIGHT rows>
//   country CHAR ID "NAME" econ E capital X Y
//
// A row lists either every cell of the row (WIDTH characters) or only its
// hexes (the cells whose x has the row's parity); blanks inside a row are
// ignored. Terrain characters: 0-9, a-c for 10-12, "~" the sea (1), "?" a
// missing hex. Owner characters: "." none, else the CHAR of a country line.
// Cells that are not hexes and are not listed get the sea and no owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/mapdesc.h"
#include "lib/writers.h"
#include "rules/data/xpos.h"

namespace Tools {

bool ParseMapText(const std::string& text, MapDesc* out, std::string* error);
// A text description that ParseMapText reads back to the same map (every
// cell listed). Needs at most 62 countries for the owner characters.
bool FormatMapText(const MapDesc& desc, std::string* out, std::string* error);

// Only the logic part and the stored country list (what follows the header).
// Cells that are never hexes within the map check's bytes (XMap) are changed
// so that the part passes the check where they can bring it there; hexes and
// countries are written as described.
bool BuildLogicPart(const MapDesc& desc, Bytes* out, std::string* error);
// The whole ".map" file. Without the scene the preview image and the 3D part
// are empty (what the rules' tests and the computer players' games need).
bool BuildMapFile(const MapDesc& desc, Bytes* out, std::string* error, bool withScene = false);
bool WriteMapFile(const MapDesc& desc, const std::string& path, std::string* error,
                  bool withScene = false);

// True when the ".map" file's logic part passes the map check.
bool MapFilePassesCheck(const Bytes& file);
// The whole ".map" file with its scene, refused when it fails the map check.
bool WriteCheckedMapFile(const MapDesc& desc, const std::string& path, std::string* error);

// Reads a text description file and writes the complete ".map" file (which
// must pass the map check).
bool MakeMapFromTextFile(const std::string& in, const std::string& out, std::string* error);

}  // namespace Tools
