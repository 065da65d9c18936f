// The trajectory effect: moves or turns its transform owner over time along
// a flight path, a straight move, a turn, a recoil, a spin, a tumble or a
// rocking, and ends itself when the motion has arrived. It draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

// Kinds of motion (enTrajectoryDescription::trajectoryKind) the code names.
constexpr int32_t kTrajectoryDrive = 0;
constexpr int32_t kTrajectoryTurn = 1;
constexpr int32_t kTrajectoryPointedLine = 4;
constexpr int32_t kTrajectoryLevelArc = 5;
constexpr int32_t kTrajectoryParabola = 6;
constexpr int32_t kTrajectoryFromPoints = 7;
constexpr int32_t kTrajectoryBoneRecoil = 18;
constexpr int32_t kTrajectorySmoothFly = 21;
constexpr int32_t kTrajectoryZigZag = 25;
constexpr int32_t kTrajectoryLastKind = 32;

// Surface kinds a trajectory records in its owner's command.
constexpr int32_t kSurfaceOnTarget = 0;
constexpr int32_t kSurfaceLand = 1;
constexpr int32_t kSurfaceWater = 2;

// One point of a path; tangents serve the Hermite interpolation.
struct enTrajectoryPoint {
  D3DXVECTOR3 position;
  D3DXVECTOR3 tangent;
};

// A node the trajectory aims at, kept safe to read for as long as the
// trajectory lives: a counted reference, or, for a node that carries the
// trajectory's owner (which would hold itself alive through the reference),
// a pointer checked against the owner's chain of transform owners.
class enTrajectoryTarget {
 public:
  // Takes node for a trajectory hung on owner (both may be null).
  void reset(enTransform* node, enTransform* owner);
  // The node, or null when there is none or it no longer carries owner.
  enTransform* get(enTransform* owner) const;

 private:
  boost::intrusive_ptr<enTransform> mCounted;
  enTransform* mCarrier = nullptr;
};

class enTrajectoryEffect : public enEffect {
 public:
  // One interval between two consecutive path points.
  struct enTrajectoryIntervalData {
    float lerpSpeed = 0;  // part of the interval passed per second
    float length = 0;
  };

  // No arrays, no target, kind 0, no vertical motion, a zero block.
  enTrajectoryEffect();
  ~enTrajectoryEffect() override;

  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }
  // The node update, then the motion; kDeadResult (with the death flag set)
  // once the motion has arrived or the node has died.
  uint32_t apiUpdate(float dt) override;
  // The description's speed curve drives speed.
  float* interpolatedMember(unsigned long member) override;

  // Sets the effect up for the kind of description: hangs it on owner
  // (copying owner's current command, with type 0, the first time), takes
  // the start from owner and the end from target (or endPoint / endMatrix
  // when there is no target), and builds the path or the move. Any pointer
  // may be null; a kind above 32 gets no set-up.
  void Initialize(const D3DXMATRIX* endMatrix, const D3DXVECTOR3* endPoint, float speed, float step,
                  enTrajectoryDescription description, enTransform* owner, enTransform* target,
                  const D3DXVECTOR3* pathPoints, unsigned long pathPointCount,
                  float verticalAcceleration, const D3DXVECTOR3* pathDirections);
  // A turn (kind 1) of the node the caller hangs the effect on, from the
  // orientation of from to that of to at angularSpeed radians per second.
  // Sets nothing else; the caller sets the type and the owner.
  void Initialize(const D3DXMATRIX* from, const D3DXMATRIX* to, float angularSpeed);

  // Advances the motion by dt seconds; 1 once it has ended, else 0.
  int apiUpdatePosition(float dt);

  // --- Set-up steps (public for the tests).
  void PreInitializeTargetAbleTrajectory(const D3DXMATRIX* endMatrix, const D3DXVECTOR3* endPoint,
                                         enTransform* target);
  void PreInitializeNonTargetAbleTrajectory(const D3DXMATRIX* endMatrix,
                                            const D3DXVECTOR3* endPoint);
  void InitializeFromPoints(const D3DXVECTOR3* pathPoints, unsigned long count,
                            const D3DXVECTOR3* pathDirections);
  void CalculateIntervalsData();
  void CutTrajectory();
  void InitializePointedLine();
  void InitializeGravityParabola();
  void InitializeSmoothFlyPath();
  void Initialize4PointsCurve();
  void InitializeObjectMove();
  void InitializeObjectRotation();
  void InitializeBoneRotation();
  void InitializeBoneMove();
  void CalculateRotationLerpSpeed();

  // The node aimed at (null when none, or no longer safe to read).
  enTransform* getTarget() const;

  // --- Fields.
  D3DXVECTOR3 rockLimitMin;
  D3DXVECTOR3 rockLimitMax;
  D3DXVECTOR3 startPosition;
  D3DXVECTOR3 endPosition;
  D3DXVECTOR3 currentPosition;
  float speed = 0;
  D3DXVECTOR3 angularVelocity;
  float lerpValue = 0;
  float lerpSpeed = 0;
  uint32_t currentInterval = 0;
  float verticalVelocity = 0;
  float verticalOffset = 0;
  float verticalAcceleration = 0;
  D3DXMATRIX startMatrix = identityMatrix();
  D3DXMATRIX endMatrix = identityMatrix();
  D3DXMATRIX currentMatrix = identityMatrix();
  // The stored points; a cut path keeps them all and passes pointCount.
  std::vector<enTrajectoryPoint> points;
  std::vector<D3DXVECTOR3> pointDirections;  // empty unless given
  uint32_t pointCount = 0;
  std::vector<enTrajectoryIntervalData> intervals;
  uint32_t intervalLimit = 0;
  float step = 0;
  enTrajectoryDescription description;
  enEffectParameters effectParameters;

 private:
  static D3DXMATRIX identityMatrix() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
  // The kind's part of Initialize.
  void setUpKind(const D3DXMATRIX* endMatrix, const D3DXVECTOR3* endPoint, enTransform* target,
                 const D3DXVECTOR3* pathPoints, unsigned long pathPointCount,
                 const D3DXVECTOR3* pathDirections);
  // The frame of the path kinds and of the other kinds.
  int updatePath(float dt);
  int updateMove(float dt);
  // The tumble of orientation modes 2 and 3.
  void tumble(enTransform* owner, float dt);
  // Stored point i (the last stored one beyond the array).
  const D3DXVECTOR3& storedPoint(uint32_t i) const;
  // Writes the outcome of a cut into the owner's current command.
  void setSurfaceKind(int32_t kind);

  enTrajectoryTarget target;         // the node aimed at
  enTrajectoryTarget commandTarget;  // the target of the command copy
};

}  // namespace Windows
