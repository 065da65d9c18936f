// The preview image and the 3D part (physical section) of a ".map" file,
// built from a map description: heights from the terrain, smoothed; a square
// power-of-two grid of land patches of 8 x 8 hex steps each (the land padded
// with sea); one texture per patch; the height field; the water, outer
// water, sky and detail textures; the parameter block; trees and bushes on
// the forest terrains; and the sea-coast lines.
#pragma once

#include <cstdint>
#include <string>

#include "lib/mapdesc.h"
#include "lib/writers.h"

namespace Tools {

// The hex geometry and sizes the writer uses.
constexpr float kMapColumnSpacing = 30.0f;
constexpr float kMapRowSpacing = 26.0f;
constexpr float kMapSeaLevel = 30.0f;
constexpr uint32_t kHexStepsPerPatch = 8;
// Height samples per hex step, and the most samples along a side (so that the
// height field fits the reader's buffer).
constexpr uint32_t kSamplesPerStep = 2;
constexpr uint32_t kMaxHeightSamples = 1024;
// The terrains that carry trees and bushes, and the vegetation effect types.
constexpr uint32_t kForestTerrains[] = {6, 12};
constexpr uint32_t kFirstVegetationType = 304;
constexpr uint32_t kVegetationTypes = 26;

// The base height of a terrain (the sea and unknown hexes lie below the sea).
float TerrainHeight(uint32_t terrain);

// A TGA picture of the map seen from above: a pixel per 4 world units, at
// most 256 pixels a side.
Bytes BuildPreviewImage(const MapDesc& desc);
// The physical section.
bool BuildPhysicPart(const MapDesc& desc, Bytes* out, std::string* error);

}  // namespace Tools
