// Creation of trajectory effects by the factory.
#include "effects/trajectory/trajectorybuilder.h"

#include "effects/common/creation.h"
#include "effects/trajectory/trajectory.h"
#include "scene/node/effectsfactory.h"

namespace Windows {

// Builds a trajectory effect and hands it to the caller. The owner's current command supplies the
// end point, target and paths, the parameter block the speed, step and acceleration. Motion is set
// up first, then the type, curves and child effects are added.
enEffect* CreateTrajectoryEffect(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                                 enTransform* owner, const enEffectParameters* params,
                                 const D3DXMATRIX* matrix) {
  const enEffectParameters none;
  // The default block is a local of this function, so the reference stays valid through both
  // Initialize calls.
  const enEffectParameters& block = params ? *params : none;
  auto* trajectory = new enTrajectoryEffect;
  if (owner) {
    // The command is read before Initialize copies it into the effect.
    const enCommandData& command = owner->CurrentCommand;
    trajectory->Initialize(matrix, &command.Destination, block.speed, block.step, d.trajectory,
                           owner, command.Target, command.Points, command.PointCount,
                           block.acceleration, command.SecondPoints);
  } else {
    // With no owner there is no command to read, so only the matrix can give an end.
    trajectory->Initialize(matrix, nullptr, block.speed, block.step, d.trajectory, nullptr, nullptr,
                           nullptr, 0, block.acceleration, nullptr);
  }
  trajectory->setType(type);
  addInterpolantsFromDescription(d, 0.0f, trajectory);
  addChildEffects(trajectory, d);
  return trajectory;
}

}  // namespace Windows
