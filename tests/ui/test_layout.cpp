// Screen layout by resolution and member callbacks.
#include <gtest/gtest.h>

#include "ui/core/functor.h"
#include "ui/core/scrdata.h"

namespace {

using Windows::XScrData;

// Pins the layout numbers for a set of resolutions and checks that a callback made from a member
// function runs on the object it was given. The layout test sets a resolution and reads the
// numbers back from the one record that GetScreenData returns. The callback tests use Base and
// Derived as small targets with a virtual and a plain member.
TEST(ScreenLayout, ClassesAndPanelPlaces) {
  struct Case {
    // The class needs both sides to be large enough: 1024x700 stays in class 1 for its height, and
    // 799x1200 falls to class 0 for its width.
    int w, h, cls;
    int panelLeft, panelTop, innerWidth, v1, v2;
  };
  // The panel keeps its size and sits in the bottom right corner: 1024x768 gives 1024 - 224 = 800
  // and 768 - 592 = 176. On a lower screen the top goes negative, 480 - 592 = -112.
  const Case cases[] = {
      {.w = 800,
       .h = 600,
       .cls = 1,
       .panelLeft = 576,
       .panelTop = 8,
       .innerWidth = 216,
       .v1 = 20,
       .v2 = 35},
      {.w = 640,
       .h = 480,
       .cls = 0,
       .panelLeft = 416,
       .panelTop = -112,
       .innerWidth = 216,
       .v1 = 20,
       .v2 = 35},
      {.w = 1600,
       .h = 1024,
       .cls = 3,
       .panelLeft = 1376,
       .panelTop = 432,
       .innerWidth = 216,
       .v1 = 22,
       .v2 = 62},
      {.w = 1600,
       .h = 1200,
       .cls = 4,
       .panelLeft = 1376,
       .panelTop = 608,
       .innerWidth = 216,
       .v1 = 22,
       .v2 = 62},
      {.w = 1280,
       .h = 1024,
       .cls = 3,
       .panelLeft = 1056,
       .panelTop = 432,
       .innerWidth = 216,
       .v1 = 22,
       .v2 = 62},
      {.w = 1024,
       .h = 700,
       .cls = 1,
       .panelLeft = 800,
       .panelTop = 108,
       .innerWidth = 216,
       .v1 = 20,
       .v2 = 35},
      {.w = 1024,
       .h = 768,
       .cls = 2,
       .panelLeft = 800,
       .panelTop = 176,
       .innerWidth = 216,
       .v1 = 16,
       .v2 = 46},
      {.w = 799,
       .h = 1200,
       .cls = 0,
       .panelLeft = 575,
       .panelTop = 608,
       .innerWidth = 216,
       .v1 = 20,
       .v2 = 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(XScrData::GetResolution(c.w, c.h), c.cls);
    XScrData::SetResolution(c.w, c.h);
    const XScrData* d = XScrData::GetScreenData();
    EXPECT_EQ(d, &XScrData::current);
    EXPECT_EQ(d->panelLeft, c.panelLeft);
    EXPECT_EQ(d->panelTop, c.panelTop);
    EXPECT_EQ(d->panelRight, c.w);
    EXPECT_EQ(d->panelBottom, c.h);
    EXPECT_EQ(d->panelWidth, 224);
    EXPECT_EQ(d->panelHeight, 592);
    EXPECT_EQ(d->panelInnerWidth, c.innerWidth);
    EXPECT_EQ(d->classValue1, c.v1);
    EXPECT_EQ(d->classValue2, c.v2);
    EXPECT_EQ(d->viewRight, c.w);
    EXPECT_EQ(d->viewHeight, c.h);
    EXPECT_EQ(d->screenWidth, c.w);
    EXPECT_EQ(d->screenHeight, c.h);
  }
  // The record is static, so the last row's odd size would stay set for tests that run later.
  XScrData::SetResolution(800, 600);
}

struct Base {
  virtual ~Base() = default;
  virtual int hit() { return 1; }
  int add(int v) { return total += v; }
  int total = 0;
};
struct Derived : Base {
  int hit() override { return 2; }
};

TEST(MemberCallbacks, VirtualMembersRunTheOverride) {
  Derived d;
  // A pointer to a virtual member is resolved on the object at the call, so naming Base::hit still
  // gives 2.
  Functor0<int> f = makeFunctor(d, &Base::hit);
  EXPECT_EQ(f(), 2);
}

TEST(MemberCallbacks, CopiesCallTheSameObject) {
  Base b;
  Functor1<int, int> f = makeFunctor(b, &Base::add);
  Functor1<int, int> copy = f;
  f(3);
  // 3 from the first call plus 4 here; a callback holding its own copy of the object would return
  // 4.
  EXPECT_EQ(copy(4), 7);
  EXPECT_EQ(b.total, 7);
}

}  // namespace
