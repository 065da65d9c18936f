// The path mover: an effect that drives the node it hangs on along a path of
// ground points, straight along each leg and on a circular arc at each bend,
// slower on slopes, facing its way and standing on the land.
#pragma once

#include <cstdint>
#include <list>

#include "dx8/core/d3dx8math.h"
#include "scene/node/effect.h"

namespace Windows {

// The distance before and after a bend at which its arc starts and ends.
extern const float turnDistance;

class enMover : public enEffect {
 public:
  // The effect base only; the factory hangs it on its owner and initialises.
  enMover() = default;
  // Deletes the path.
  ~enMover() override;

  // One step of movement along the path. 0 while moving; kDeadResult (with
  // the death flag set) once the last point is reached, or at once without
  // an owner or a path. A land too steep to climb (speed 0) costs the frame
  // and moves nothing.
  uint32_t apiUpdate(float dt) override;
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }

  // Takes the path over (deleted with the mover; null is an empty path) and
  // the base speed in world units a second. Faces the first point from the
  // owner's ground position.
  void Initialize(std::list<D3DXVECTOR3>* path, float speed);
  // 1 when the path bends at its first point seen from p (the mover will
  // take it on an arc), else 0; 0 for fewer than two points or where p or
  // the next point is the first point itself.
  int checkIsNextTurnSmooth(const D3DXVECTOR3* p) const;

  std::list<D3DXVECTOR3>* Path = nullptr;  // owned; first = the point approached
  D3DXVECTOR3 Direction{0, 0, 0};          // unit, the way of travel
  float BaseSpeed = 0;
  float CurrentSpeed = 0;  // base speed for the slope under the owner
  D3DXVECTOR3 TurnExit{0, 0, 0};
  D3DXVECTOR3 TurnCentre{0, 0, 0};
  float RemainingArc = 0;  // 0 while not turning
  float TurnRadius = 0;
  float TurnSense = 1.0f;  // sign of the turn about the vertical
  int32_t CornerFlag = 0;

 private:
  // The owner's local position on the ground plane (height 0).
  D3DXVECTOR3 ownerGroundPosition() const;
  // Starts the arc of the bend at the first point; p is the present point
  // and becomes the arc's entry. Returns the time spent reaching the entry.
  float beginTurn(D3DXVECTOR3* p, float speed);
};

}  // namespace Windows
