// The start and end orientations of the hand-built turning trajectories: a
// gun's aim at its model's command target (types 40 and 56) and a node's
// turn toward its command target (type 65), and the end matrix of a flight
// to a command's position and angles (type 64).
#pragma once

#include "dx8/core/d3dx8math.h"

namespace Windows {

class enTransform;

struct enTurn {
  D3DXMATRIX start;
  D3DXMATRIX end;
  enTransform* hangOn = nullptr;  // the node the turn turns
};

// The aim of the gun numbered index (bone type 8, else 9) below bone at
// bone's command target; step (type 56 only, aimHigh) picks the higher of
// the two aims tilted by 3.14 / (step / 2). Without a gun (assertion) or
// without a target the turn keeps bone's own matrix and hangs on bone.
enTurn gunAim(enTransform* bone, unsigned long index, float step, bool aimHigh);
// node's world matrix turning to face its command target.
enTurn turnToTarget(enTransform* node);
// Rotation by the command's yaw (StartPoint.y) and pitch (StartPoint.x),
// translated to its destination.
D3DXMATRIX commandPose(const enTransform* node);

}  // namespace Windows
