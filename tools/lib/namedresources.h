// Every resource the game names on the paths a player takes: the names its
// code and built-in tables give, and those the data's own files add (the
// textures of texture skins and mesh descriptors, the frames of frame lists,
// the music tracks). The demo data build writes placeholders for the first
// kind; the resources check looks for both.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Tools {

// The names of the code and the built-in tables: the effect descriptions'
// and the effect code's (EffectDescriptionResources, EffectCodeResources),
// the start-up precache list, the 3D view's skins, the water's frame lists,
// the damage overlays, the
// cursors, the system fonts with their atlases, and the unit types' pictures
// and icons. Sorted, without repeats (letter case folded).
std::vector<std::string> GameResourceNames();

// The text-table keys the game looks up by the names of its tables: the unit
// types' names and the right panel's phase labels. Without repeats.
std::vector<std::string> GameTextKeys();

// The text-table keys of the countries stored in a map file ("maps/<name>"
// under the working folder, as the game reads it); empty when the file or
// its country list cannot be read.
std::vector<std::string> MapCountryKeys(const std::string& mapName);

// Reads a resource by name as the game finds it; false when there is none.
using ResourceReader = std::function<bool(const std::string& name, std::string* bytes)>;

// The names a found resource adds: a texture skin (".txs") or a mesh's
// descriptor ("<mesh>.ini", read through read) its nation textures, a frame
// list (".fat") its frames.
std::vector<std::string> NamesWithin(const std::string& name, const ResourceReader& read);

// The music tracks of a music list ("music.ini": each key's first value).
std::vector<std::string> MusicTracks(const std::string& musicIni);

struct ResourceCheck {
  std::vector<std::string> missing;  // in the order they were met
  size_t checked = 0;                // names looked for
};

// Looks for names and for every name that a found one adds, once each.
ResourceCheck CheckResources(const std::vector<std::string>& names, const ResourceReader& read);

}  // namespace Tools
