// Bounding boxes: named points, culling against the camera's view, ray and
// triangle tests against brute force, point tests and the debug geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using BoundingBoxTest = SceneTest;

// Compares component by component, so eps bounds the error on each axis and not the distance
// between the points.
void expectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A node with a class id and a targeting point of its choosing.
class Owner : public enDummyEffect {
 public:
  // The class id decides which mesh a box's polygon test asks, so the tests pass a geometry or
  // mesh instance id to reach those paths.
  explicit Owner(EN_CLASS_ID id = ENCLASS_TRANSFORM) { setClassID(id); }
  D3DXVECTOR3* getWorldTargettingPosition(D3DXVECTOR3* out) override {
    *out = target;
    return out;
  }
  // Given in world space, like the start points of the ray tests.
  D3DXVECTOR3 target;
};

// Records what a box asked of the geometry effects.
class FakeBoxGeometry : public enBoxGeometryHooks {
 public:
  // Routes the box geometry calls to this object for as long as it lives. Being the first member,
  // it is destroyed after the recorded values below.
  ScopedSceneHooks installed{{.boxGeometry = Quarn::hookTo<enBoxGeometryHooks>(this)}};
  enTransform* createBoxGeometry(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) override {
    ++created;
    size = hi - lo;
    // The caller owns the new effect. The debug geometry test counts live objects to see that the
    // box lets go of it.
    return new RecordingEffect;
  }
  void changeBox(enTransform*, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) override {
    ++changed;
    size = hi - lo;
  }
  int renderBoxGeometry(enTransform* g) override {
    ++rendered;
    // The offset of -7 marks a result that came through this hook, so a box that returned a plain
    // 0 of its own would be noticed.
    return dynamic_cast<enEffect*>(g)->apiRenderEffect() - 7;
  }
  int staticMeshIntersection(enTransform* g, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                             const D3DXVECTOR3& b) override {
    // Keeps the segment exactly as received, which shows the space the box converted it to before
    // asking.
    segment = {a, b};
    *out = hit;
    return 1;
  }
  int created = 0, changed = 0, rendered = 0;
  // The hit is reported in the mesh's own space; the world form of the query has to move it by the
  // owner's transform.
  D3DXVECTOR3 size, hit{0.5f, 0.5f, 0.5f};
  std::pair<D3DXVECTOR3, D3DXVECTOR3> segment;
};

TEST_F(BoundingBoxTest, NamedPointsOfEveryLocalPositionType) {
  enBoundingBox box;
  // Unequal sides give each axis its own values: x is 1, 3 or 5, y is 2, 5 or 8, z is 3, 7 or 11.
  // A mixed-up axis or a swapped corner therefore changes the result. Types 1 to 8 are corners, 9
  // to 14 face centres, 15 the centre, and 21 to 24 lie at y 0 and not on the box's floor at y 2.
  box.setCorners({1, 2, 3}, {5, 8, 11});
  struct Case {
    int type;
    D3DXVECTOR3 point;
  };
  // clang-format off
  const Case cases[] = {
      {.type = 0, .point = {0, 0, 0}},   {.type = 1, .point = {5, 8, 11}},
      {.type = 2, .point = {5, 8, 3}},   {.type = 3, .point = {1, 8, 3}},
      {.type = 4, .point = {1, 8, 11}},  {.type = 5, .point = {5, 2, 11}},
      {.type = 6, .point = {5, 2, 3}},   {.type = 7, .point = {1, 2, 3}},
      {.type = 8, .point = {1, 2, 11}},  {.type = 9, .point = {3, 8, 7}},
      {.type = 10, .point = {3, 2, 7}},  {.type = 11, .point = {5, 5, 7}},
      {.type = 12, .point = {1, 5, 7}},  {.type = 13, .point = {3, 5, 11}},
      {.type = 14, .point = {3, 5, 3}},  {.type = 15, .point = {3, 5, 7}},
      {.type = 21, .point = {1, 0, 3}},  {.type = 22, .point = {5, 0, 3}},
      {.type = 23, .point = {3, 0, 3}},  {.type = 24, .point = {3, 0, 11}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // No expected point holds -99, so a type that writes nothing fails the comparison.
    D3DXVECTOR3 p(-99, -99, -99);
    box.getPositionByLocalPositionTypeLocal(&p, EN_LOCALPOSITION_TYPE{c.type}, nullptr);
    expectNear(p, c.point);
  }
  D3DXVECTOR3 beyond(7, 7, 7);
  // Index 8 must leave the vector as it was and still return the pointer it was given. No point of
  // this box has x 7, so a write would show.
  EXPECT_EQ(box.getPoint(&beyond, 8)->x, 7);

  LogCapture log;
  // Unknown types must not touch the output. The world form is used because it could otherwise
  // transform a point that was never written.
  for (int type : {16, 26, -1}) {
    D3DXVECTOR3 p(-99, -99, -99);
    box.getPositionByLocalPositionTypeWorld(&p, EN_LOCALPOSITION_TYPE{type}, nullptr);
    expectNear(p, {-99, -99, -99});
  }
  // Checked once after the loop, so it proves at least one report and not one for each type.
  EXPECT_TRUE(log.Has("BBox don't know that local position type"));
}

TEST_F(BoundingBoxTest, RandomGroundPointDrawsThreeAndDropsTheSecond) {
  enBoundingBox box;
  box.setCorners({1, 2, 3}, {5, 8, 11});
  // The draws act as fractions of 2^31. The first is 0.5 and gives x = 1 + 4 * 0.5 = 3, the third
  // is 0.25 and gives z = 3 + 8 * 0.25 = 5. Had the second been used for z, the result would be
  // almost exactly 3.
  ScriptedRandom draws({1 << 30, 12345, 1 << 29});
  D3DXVECTOR3 p;
  box.getPositionByLocalPositionTypeLocal(&p, EN_LOCALPOSITION_TYPE{25}, nullptr);
  // The dropped draw still counts: code that draws later from the same sequence depends on how
  // many were taken.
  EXPECT_EQ(draws.draws, 3u);
  expectNear(p, {3, 0, 5});
}

TEST_F(BoundingBoxTest, RayPointsAndTheirFallbacks) {
  Owner owner;
  owner.setLocalPosition(10, 0, 0);
  // In the box's space this is (0, 0, 0.5), because the owner stands at x 10.
  owner.target = {10, 0, 0.5f};
  enBoundingBox& box = *owner.BoundingBox;
  box.setCorners({-1, -1, -1}, {1, 1, 1});
  // In the box's space the ray starts at (0, 5, 0). Toward (0, 0, 0.5) it reaches the top face y =
  // 1 after 0.8 of the way, which gives z = 0.8 * 0.5 = 0.4 for type 18.
  const D3DXVECTOR3 above(10, 5, 0);
  struct Case {
    int type;
    D3DXVECTOR3 point;
  };
  const Case cases[] = {
      {.type = 17, .point = {0, 1, 0}},     // toward the box node itself
      {.type = 18, .point = {0, 1, 0.4f}},  // toward the owner's target point
      {.type = 19, .point = {0, 0, 0}},     // no mesh: the aimed point itself
      {.type = 20, .point = {0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    D3DXVECTOR3 p(-99, -99, -99);
    box.getPositionByLocalPositionTypeLocal(&p, EN_LOCALPOSITION_TYPE{c.type}, &above);
    expectNear(p, c.point);
  }
  // A ray that misses leaves the point alone, in every space.
  const D3DXVECTOR3 aside(20, 5, 0);
  // The ray now runs along +x at y 5, starting beyond the box and above it, so it cannot meet it.
  owner.target = {30, 5, 0};
  D3DXVECTOR3 p(-99, -99, -99);
  box.getPositionByLocalPositionTypeWorld(&p, EN_LOCALPOSITION_TYPE{18}, &aside);
  expectNear(p, {-99, -99, -99});
  // A world box has no owner to aim at.
  enBoundingBox world;
  world.setCorners({-1, -1, -1}, {1, 1, 1});
  // The point still holds -99 from the miss above, so the check after this call also proves that
  // nothing was written.
  world.getPositionByLocalPositionTypeLocal(&p, EN_LOCALPOSITION_TYPE{20}, &aside);
  expectNear(p, {-99, -99, -99});
}

TEST_F(BoundingBoxTest, PolygonTestsGoToTheOwnersMesh) {
  FakeBoxGeometry geometry;
  // One owner for each path: a static mesh asked through the geometry hooks, a model asked through
  // the scene hooks, and a plain transform that has no mesh to ask.
  Owner mesh(ENCLASS_GEOMETRY), model(ENCLASS_MESHINSTANCE), plain;
  for (Owner* o : {&mesh, &model, &plain}) {
    o->setLocalPosition(10, 0, 0);
    o->BoundingBox->setCorners({-1, -1, -1}, {1, 1, 1});
  }
  const D3DXVECTOR3 from(10, 5, 0), to(10, -5, 0);
  D3DXVECTOR3 p;
  ASSERT_EQ(mesh.BoundingBox->getPolygonIntersectionPointWorld(&p, &from, &to), 1);
  // The world segment at x 10 arrives at x 0, since the owner's position is taken off before the
  // mesh is asked.
  expectNear(geometry.segment.first, {0, 5, 0});
  expectNear(geometry.segment.second, {0, -5, 0});
  // The fake's hit (0.5, 0.5, 0.5) comes back moved by the owner's x of 10.
  expectNear(p, {10.5f, 0.5f, 0.5f});

  hooks.modelHit = {0, 1, 0};
  // A hit point is prepared but the hit count is still 0, so the result must follow the count and
  // not the point.
  EXPECT_EQ(model.BoundingBox->getPolygonIntersectionPointLocal(&p, &from, &to), 0);
  hooks.modelHits = 1;
  ASSERT_EQ(model.BoundingBox->getPolygonIntersectionPointLocal(&p, &from, &to), 1);
  // The local form hands the model's point on without moving it into the world.
  expectNear(p, {0, 1, 0});
  expectNear(hooks.modelSegment.first, {0, 5, 0});
  EXPECT_EQ(plain.BoundingBox->getPolygonIntersectionPointLocal(&p, &from, &to), 0);
  enBoundingBox loose;
  // A box without an owner has no mesh to test and reports no hit.
  EXPECT_EQ(loose.getPolygonIntersectionPointLocal(&p, &from, &to), 0);
}

// The brute-force entry point of a ray into a box: the first of many small
// steps that lands inside, or none.
bool bruteEntry(const enBoundingBox& b, D3DXVECTOR3 o, D3DXVECTOR3 d, D3DXVECTOR3* out) {
  // With a unit direction each step below is 0.001 long, whatever the distance between start and
  // aim. The vectors are passed by value, so the caller's copies keep their length.
  D3DXVec3Normalize(&d, &d);
  for (int i = 0; i <= 200000; ++i) {
    // Computed from the step number and not by adding up steps, so rounding errors do not pile up
    // over thousands of steps. The walk covers 200 units, well beyond the distances used here.
    const D3DXVECTOR3 p = o + d * (i * 0.001f);
    // Faces count as inside. A start within the box is returned as it is, at step 0.
    if (p.x >= b.Minimum.x && p.x <= b.Maximum.x && p.y >= b.Minimum.y && p.y <= b.Maximum.y &&
        p.z >= b.Minimum.z && p.z <= b.Maximum.z) {
      *out = p;
      return true;
    }
  }
  return false;
}

TEST_F(BoundingBoxTest, RayEntryAgreesWithSteppingAlongTheRay) {
  enTransform owner;
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, 0.7f);
  // The translation is written after the rotation was built, because building the rotation fills
  // the whole matrix.
  turn._41 = 3, turn._42 = -2, turn._43 = 5;
  owner.setLocalTransform(&turn);
  enBoundingBox box;
  box.setTransformOwner(&owner);
  // The corners are in the owner's space and off centre, so a test that forgot the rotation or
  // assumed symmetry would disagree with the stepping.
  box.setCorners({-2, -1, -3}, {2, 3, 1});
  D3DXMATRIX world, back;
  box.getWorldTransform(&world);
  D3DXMatrixInverse(&back, nullptr, &world);

  std::mt19937 gen(7);
  std::uniform_real_distribution<float> far(-20, 20), near(-1.5f, 1.5f);
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    D3DXVECTOR3 startLocal(far(gen), far(gen), far(gen));
    // An x between -4 and 4 becomes 4 to 12, past the box's range of -2 to 2. The ray then begins
    // outside and the first point found inside is a true entry.
    if (box.IsPointInside_Box(&startLocal) || std::fabs(startLocal.x) < 4) startLocal.x += 8;
    // The offsets follow the box's centre (0, 1, -1), which keeps the aim at least 0.5 away from
    // the faces.
    const D3DXVECTOR3 aimLocal(near(gen), near(gen) + 1, near(gen) - 1);
    D3DXVECTOR3 start, aim;
    // The tested methods take world points while the stepping works in the box's space, so both
    // ends are carried over.
    D3DXVec3TransformCoord(&start, &startLocal, &world);
    D3DXVec3TransformCoord(&aim, &aimLocal, &world);
    D3DXVECTOR3 expected, got(-99, -99, -99);
    const bool brute = bruteEntry(box, startLocal, aimLocal - startLocal, &expected);
    const int result = box.getBBoxIntersectionPointLocal(&got, &start, &aim);
    // Stops at the first disagreement and prints the number of the ray, which the fixed seed lets
    // one find again.
    ASSERT_EQ(result, brute ? 1 : 0) << i;
    if (!brute) continue;
    ++hits;
    // The stepping may overshoot the face by up to one step of 0.001 and works in floats, hence
    // the wider tolerance.
    expectNear(got, expected, 5e-3f);
    D3DXVECTOR3 inWorld, expectedWorld;
    ASSERT_EQ(box.getBBoxIntersectionPointWorld(&inWorld, &start, &aim), 1);
    // The world result must be the local result carried through the box's transform, so the two
    // forms cannot drift apart.
    D3DXVec3TransformCoord(&expectedWorld, &got, &world);
    expectNear(inWorld, expectedWorld);
  }
  EXPECT_GT(hits, 150);  // aimed at the box, nearly all rays hit it
  // Unties the box from the owner before either local object is destroyed.
  box.setTransformOwner(nullptr);

  enBoundingBox plain;
  plain.setCorners({-1, -1, -1}, {1, 1, 1});
  D3DXVECTOR3 p(-99, -99, -99);
  const D3DXVECTOR3 inside(0, 0, 0), right(5, 0, 0), edge(1, 5, 0), below(1, -5, 0);
  ASSERT_EQ(plain.getBBoxIntersectionPointLocal(&p, &inside, &right), 1);
  expectNear(p, {1, 0, 0});  // from inside: where it leaves
  p = {-99, -99, -99};
  // Along y only: the x and z faces are never taken, the top face is.
  ASSERT_EQ(plain.getBBoxIntersectionPointLocal(&p, &edge, &below), 1);
  expectNear(p, {1, 1, 0});
  p = {-99, -99, -99};
  const D3DXVECTOR3 away(10, 0, 0);
  // The box lies behind the start. Its faces meet the line at negative distances, which must not
  // count as hits.
  EXPECT_EQ(plain.getBBoxIntersectionPointLocal(&p, &right, &away), 0);
  expectNear(p, {-99, -99, -99});
}

// Segment against triangle in double precision with the plain formula.
int bruteTriangle(const D3DXVECTOR3& p, const D3DXVECTOR3& q, const D3DXVECTOR3& a,
                  const D3DXVECTOR3& b, const D3DXVECTOR3& c, double* margin) {
  // Widens to double before subtracting, so the differences do not suffer float rounding.
  auto sub = [](const D3DXVECTOR3& u, const D3DXVECTOR3& v) {
    return std::array<double, 3>{double(u.x) - v.x, double(u.y) - v.y, double(u.z) - v.z};
  };
  auto cross = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
  };
  auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  };
  const auto e1 = sub(b, a), e2 = sub(c, a), n = cross(e1, e2), d = sub(q, p), pa = sub(p, a);
  // Position of the plane point along the segment, 0 at p and 1 at q. There is no branch for a
  // segment parallel to the plane or a triangle without area, where this would divide by zero.
  const double t = -dot(n, pa) / dot(n, d);
  const std::array<double, 3> x{pa[0] + t * d[0], pa[1] + t * d[1], pa[2] + t * d[2]};
  // Barycentric weights of the plane point by areas.
  const double area = dot(n, n);
  // Dividing by the squared length of the normal turns the signed areas into weights for e1 and
  // e2. For a = (0,0,0), b = (1,0,0), c = (0,0,1) and a segment from (0.2, 1, 0.2) to (0.2, -1,
  // 0.2), t is 0.5 and both weights are 0.2.
  const double s = dot(cross(x, e2), n) / area;
  const double r = dot(cross(e1, x), n) / area;
  *margin = std::min({t, 1 - t, s, r, 1 - s - r});
  // The margin is the smallest slack among the five limits, so a single sign test decides. In the
  // example above the slacks are 0.5, 0.5, 0.2, 0.2 and 0.6, giving 0.2 and a hit.
  return *margin >= 0 ? 1 : 0;
}

TEST_F(BoundingBoxTest, SegmentTriangleAgreesWithBarycentricAreas) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-10, 10);
  int hits = 0, checked = 0;
  for (int i = 0; i < 2000; ++i) {
    const D3DXVECTOR3 a(u(gen), u(gen), u(gen)), b(u(gen), u(gen), u(gen)),
        c(u(gen), u(gen), u(gen));
    const D3DXVECTOR3 p(u(gen), u(gen), u(gen)), q(u(gen), u(gen), u(gen));
    double margin = 0;
    const int expected = bruteTriangle(p, q, a, b, c, &margin);
    if (std::fabs(margin) < 1e-3) continue;  // too close to an edge to judge
    ++checked;
    D3DXVECTOR3 out;
    EXPECT_EQ(intersect_RayTriangle3(&p, &q, &a, &b, &c, &out), expected) << i;
    // The expected value is 0 or 1, so adding it counts the hits.
    hits += expected;
  }
  // These two floors keep the comparison meaningful: few samples may be skipped, and both outcomes
  // must really occur.
  EXPECT_GT(checked, 1900);
  EXPECT_GT(hits, 20);

  const D3DXVECTOR3 a(0, 0, 0), b(1, 0, 0), c(0, 0, 1), up(0.2f, 1, 0.2f), down(0.2f, -1, 0.2f);
  D3DXVECTOR3 out(-9, -9, -9);
  EXPECT_EQ(intersect_RayTriangle3(&up, &down, &a, &b, &c, &out), 1);
  expectNear(out, {0.2f, 0, 0.2f});
  // Using b twice leaves no area and so no normal, which has its own result, -1, apart from a
  // plain miss.
  EXPECT_EQ(intersect_RayTriangle3(&up, &down, &a, &b, &b, &out), -1);  // degenerate
  const D3DXVECTOR3 inPlaneA(-1, 0, 0.5f), inPlaneB(2, 0, 0.5f), abovePlane(-1, 1, 0),
      aboveB(2, 1, 0);
  // A segment lying in the plane gets 2, because there is no single point to report.
  EXPECT_EQ(intersect_RayTriangle3(&inPlaneA, &inPlaneB, &a, &b, &c, &out), 2);
  EXPECT_EQ(intersect_RayTriangle3(&abovePlane, &aboveB, &a, &b, &c, &out), 0);  // parallel
  // The plane point is written when reached, also outside the triangle.
  const D3DXVECTOR3 farUp(5, 1, 5), farDown(5, -1, 5);
  out = {-9, -9, -9};
  // The plane is crossed at (5, 0, 5), where the weights add up to 10 and not to at most 1, so the
  // result is 0.
  EXPECT_EQ(intersect_RayTriangle3(&farUp, &farDown, &a, &b, &c, &out), 0);
  expectNear(out, {5, 0, 5});
  const D3DXVECTOR3 short1(0.2f, 2, 0.2f), short2(0.2f, 1, 0.2f);
  out = {-9, -9, -9};
  // The segment goes from y 2 to y 1 and would need twice its length to reach the plane, so the
  // output stays untouched.
  EXPECT_EQ(intersect_RayTriangle3(&short1, &short2, &a, &b, &c, &out), 0);
  expectNear(out, {-9, -9, -9});
}

// A camera at the origin looking along +z with a quarter-turn view.
enCameraView viewAlongZ() {
  enCameraView v;
  const float h = 0.70710677f;
  // The normals point out of the view. Here h * (x - z) is positive to the right of the plane x =
  // z, so a point is inside when all four values are zero or less. The last component is 0 because
  // the planes pass through the eye at the origin.
  v.sides[0] = {h, 0, -h, 0};
  v.sides[1] = {-h, 0, -h, 0};
  v.sides[2] = {0, h, -h, 0};
  v.sides[3] = {0, -h, -h, 0};
  v.eye = {0, 0, 0};
  // Edge directions of the pyramid, going round from upper left over upper right and lower right
  // to lower left.
  const D3DXVECTOR3 corners[4] = {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
  for (int k = 0; k < 4; ++k) D3DXVec3Normalize(&v.corners[k], &corners[k]);
  v.width = 800;
  v.height = 600;
  return v;
}

TEST_F(BoundingBoxTest, VisibilityAgainstTheViewPyramid) {
  enBoundingBox box;
  box.setCorners({100, -1, 9}, {102, 1, 11});
  // With the camera installed below, a box here would lie far to the right of the view, so this 1
  // comes from the missing camera alone.
  EXPECT_EQ(box.IsVisible(1), 1);  // no camera: everything may be seen
  hooks.hasCamera = true;
  hooks.view = viewAlongZ();
  struct Case {
    const char* name;
    D3DXVECTOR3 lo, hi;
    int quick, exact;
  };
  // The quick test may keep a box the exact one drops, but must not drop one that is in view. For
  // "near but outside" the centre is about 1.41 beyond the right plane and half the diagonal is
  // 1.5, so a sphere round the box reaches in, while its nearest edge stays about 0.35 outside.
  const Case cases[] = {
      {.name = "ahead", .lo = {-1, -1, 49}, .hi = {1, 1, 51}, .quick = 1, .exact = 1},
      {.name = "far right", .lo = {99, -1, 9}, .hi = {101, 1, 11}, .quick = 0, .exact = 0},
      {.name = "straddling", .lo = {8, -1, 9}, .hi = {12, 1, 11}, .quick = 1, .exact = 1},
      {.name = "near but outside", .lo = {3.5f, -1, 2}, .hi = {5.5f, 1, 3}, .quick = 1, .exact = 0},
      // Encloses the pyramid's tip: no corner inside, no edge crossing.
      {.name = "round the eye", .lo = {-50, -50, -1}, .hi = {50, 50, 1}, .quick = 1, .exact = 1},
      // A wide slab: every corner beside the view, its edges across it.
      {.name = "across the view", .lo = {-10, 3, 3}, .hi = {10, 4, 5}, .quick = 1, .exact = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.setCorners(c.lo, c.hi);
    EXPECT_EQ(box.IsVisible(0), c.quick);
    EXPECT_EQ(box.IsVisible(1), c.exact);
  }
}

TEST_F(BoundingBoxTest, WorldBoxesFromLocalBoxes) {
  enTransform owner;
  owner.setLocalPosition(10, 0, 0);
  enBoundingBox local, world;
  local.setTransformOwner(&owner);
  local.setCorners({-0.05f, 0, 0}, {0.05f, 0, 0});
  // A box only 0.1 wide shrinks to one point, its maximum corner moved into the world: 0.05 + 10.
  world.buildWorldBoxFromLocalBox(&local);
  expectNear(world.Minimum, {10.05f, 0, 0});
  expectNear(world.Maximum, {10.05f, 0, 0});
  EXPECT_EQ(world.Radius, 0);
  local.setCorners({-0.1f, 0, 0}, {0.1f, 0, 0});
  // Set by hand together with the corners. With this size the world box keeps its extent, 9.9 to
  // 10.1.
  local.Radius = 0.1f;
  world.buildWorldBoxFromLocalBox(&local);
  expectNear(world.Minimum, {9.9f, 0, 0});
  expectNear(world.Maximum, {10.1f, 0, 0});

  // Merging into a box with an owner keeps the result in the owner's space.
  enBoundingBox other, merged;
  other.setCorners({0, 0, 0}, {1, 1, 1});
  merged.setTransformOwner(&owner);
  // In the world the first box spans x 9.9 to 10.1 and the second 0 to 1, together 0 to 10.1.
  // Taking off the owner's 10 gives -10 to 0.1.
  merged.mergeBoxes(&local, &other);
  expectNear(merged.Minimum, {-10, 0, 0});
  expectNear(merged.Maximum, {0.1f, 1, 1});

  LogCapture log;
  world.uniteWithWorldBox(&merged);  // reported, and still grown
  EXPECT_TRUE(log.Has("TransformOwner == NULL && BBox->getTransformOwner() == NULL"));
  // The merged box starts at -10 in its owner's space, so a minimum of 0 shows that the owner's
  // transform was applied before growing.
  expectNear(world.Minimum, {0, 0, 0});
  merged.buildWorldBoxFromLocalBox(&local);
  EXPECT_TRUE(log.Has("TransformOwner == NULL ("));
  // Both boxes are untied from the owner while all three objects still exist.
  merged.setTransformOwner(nullptr);
  local.setTransformOwner(nullptr);
}

TEST_F(BoundingBoxTest, PointTestsOnFacesAndAbove) {
  enTransform owner;
  owner.setLocalPosition(10, 0, 0);
  enBoundingBox box;
  box.setTransformOwner(&owner);
  box.setCorners({-1, -1, -1}, {1, 1, 1});
  struct Case {
    D3DXVECTOR3 p;
    int box, xz, sphere;
  };
  // Points are in world space. The box test excludes its faces while the XZ test includes them and
  // ignores height. At x 11.5 the point is 1.5 from the centre, less than the radius of about
  // 1.73, so the sphere test accepts it.
  const Case cases[] = {
      {.p = {10, 0, 0}, .box = 1, .xz = 1, .sphere = 1},
      {.p = {11, 0, 0}, .box = 0, .xz = 1, .sphere = 1},     // on a face
      {.p = {10, 50, 0}, .box = 0, .xz = 1, .sphere = 0},    // far above
      {.p = {11.5f, 0, 0}, .box = 0, .xz = 0, .sphere = 1},  // in the cube of the radius
      {.p = {0, 0, 0}, .box = 0, .xz = 0, .sphere = 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.IsPointInside_Box(&c.p), c.box);
    EXPECT_EQ(box.IsPointInside_BoxXZ(&c.p), c.xz);
    EXPECT_EQ(box.IsPointInside_Sphere(&c.p), c.sphere);
  }
  const D3DXVECTOR3 start(0, 0, 0), toward(1, 0, 0), aside(0, 0, 1), inside(10, 0.5f, 0);
  // From the origin the centre lies 10 along x. A ray along x runs through the sphere, one along z
  // passes it at distance 10.
  EXPECT_EQ(box.IsSphereIntersected(&start, &toward), 1);
  EXPECT_EQ(box.IsSphereIntersected(&start, &aside), 0);
  // A start within the sphere counts as a hit even though the second vector is zero here.
  EXPECT_EQ(box.IsSphereIntersected(&inside, &start), 1);
  box.setTransformOwner(nullptr);
}

TEST_F(BoundingBoxTest, ProjectionPointIgnoresItsType) {
  hooks.hasCamera = true;
  hooks.view = viewAlongZ();
  enBoundingBox box;
  box.setCorners({-0.5f, 0, 0}, {0.5f, 0.5f, 0.2f});
  D3DXVECTOR3 first, other;
  box.getProjectionPoint(&first, EN_PROJECTIONPOINT_TYPE{0});
  box.getProjectionPoint(&other, EN_PROJECTIONPOINT_TYPE{3});
  // Identity view and projection: x in the middle, y at the top edge.
  expectNear(first, {400, 150, 0.1f});
  expectNear(other, first);
}

TEST_F(BoundingBoxTest, DebugGeometryFollowsTheCorners) {
  FakeBoxGeometry geometry;
  // Taken before the box exists, so the counts below cover what the box creates and releases.
  const int before = LiveCounter::live;
  {
    enBoundingBox box;
    box.setCorners({0, 0, 0}, {1, 2, 3});
    // Until the box is made visible there is no geometry to draw and the result is 0.
    EXPECT_EQ(box.apiRenderEffect(), 0);
    box.makeVisuable();
    ASSERT_NE(box.DebugGeometry, nullptr);
    EXPECT_EQ(box.DebugGeometry->getTransformOwner(), &box);
    EXPECT_EQ(geometry.created, 1);
    box.setCorners({0, 0, 0}, {4, 4, 4});
    // Moving the corners updates the existing geometry. A second creation would raise the live
    // count checked below.
    EXPECT_EQ(geometry.changed, 1);
    expectNear(geometry.size, {4, 4, 4});
    EXPECT_EQ(box.apiRenderEffect(), -7);  // the geometry's own result
    EXPECT_EQ(geometry.rendered, 1);
    EXPECT_EQ(LiveCounter::live, before + 1);
  }
  // The inner block has ended, so the box's destructor must have released its geometry.
  EXPECT_EQ(LiveCounter::live, before);
}

}  // namespace
}  // namespace scenetest
