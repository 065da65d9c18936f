// A scene command: a command type with positions, a path, a target, a value
// and a parameter block. Copies own their own path, block and text.
#pragma once

#include <cstdint>

#include "scene/node/effectparameters.h"

namespace Windows {

class enTransform;

class enCommandData {
 public:
  enCommandData() = default;
  // Every field copied; points, block and text duplicated.
  enCommandData(const enCommandData& other);
  enCommandData& operator=(const enCommandData& other);
  ~enCommandData();

  // Replaces both paths with copies of count points (null: no array).
  void setPoints(const D3DXVECTOR3* points, const D3DXVECTOR3* second, uint32_t count);
  // Replaces the block with a copy (null = none).
  void setParameters(const enEffectParameters* p);
  // Replaces the text with a copy (null = none).
  void setText(const char* text);

  EN_COMMAND_TYPE Type{};
  D3DXVECTOR3 Destination;
  enTransform* Target = nullptr;
  float TimeStamp = 0;
  float Value = 0;
  D3DXVECTOR3* Points = nullptr;  // new[], PointCount of them
  uint32_t PointCount = 0;
  D3DXVECTOR3* SecondPoints = nullptr;
  D3DXVECTOR3 StartPoint;
  int32_t Number = 0;
  enTransform* EffectHost = nullptr;
  enTransform* Executor = nullptr;
  int32_t SurfaceKind = 0;
  int32_t HexX = 0;
  int32_t HexY = 0;
  EN_EFFECT_TYPE EffectType{};
  enEffectParameters* Parameters = nullptr;
  char* Text = nullptr;
  uint32_t TextLength = 0;

 private:
  void copyFrom(const enCommandData& other);
  void freeOwned();
};

}  // namespace Windows
