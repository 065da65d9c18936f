// Transforms: matrices reach OpenGL unchanged, the hold of temporary
// set-ups, and pixel coordinates checked by drawing a point.
#include <gtest/gtest.h>

#include "dx8/core/d3dx8math.h"
#include "dx8/core/dxerror.h"
#include "dx8_env.h"

namespace {

using namespace Windows;
using dx8test::readPixel;

class GlTransforms : public dx8test::GlTest {
 protected:
  static D3DXMATRIX glMatrix(GLenum which) {
    D3DXMATRIX m;
    glGetFloatv(which, &m._11);
    return m;
  }
};

TEST_F(GlTransforms, MatricesAreLoadedAsGiven) {
  makeDevice();
  Quarn::dxTransforms& t = device->transforms();
  D3DXMATRIX world, view, projection, m;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  D3DXMatrixRotationY(&view, 0.5f);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.3f, 1, 100);
  ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), 0);
  ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), 0);
  t.PrepareRenderMatrix(false);
  EXPECT_EQ(glMatrix(GL_PROJECTION_MATRIX), projection);

  // Only the view changes: the model-view becomes world * view, the
  // projection stays.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), 0);
  t.PrepareRenderMatrix(false);
  D3DXMATRIX expected = world * view;
  EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), expected);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(glMatrix(GL_PROJECTION_MATRIX), identity);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);

  // Other transform types are refused and change nothing.
  EXPECT_EQ(device->SetTransform(D3DTS_TEXTURE0, &identity), Quarn::kDxFail);
  ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &m), 0);
  EXPECT_EQ(m, view);
  EXPECT_EQ(device->GetTransform(D3DTS_TEXTURE0, &m), Quarn::kDxFail);
}

TEST_F(GlTransforms, HoldKeepsTemporaryMatrices) {
  makeDevice();
  Quarn::dxTransforms& t = device->transforms();
  D3DXMATRIX world, m;
  D3DXMatrixScaling(&world, 2, 2, 2);
  t.Push();
  EXPECT_TRUE(t.held());
  glLoadIdentity();
  device->SetTransform(D3DTS_WORLD, &world);  // ends the hold early
  EXPECT_FALSE(t.held());
  t.Pop();
  t.Push();
  glLoadIdentity();
  t.PrepareRenderMatrix(true);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), identity);  // loads nothing while held
  ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &m), 0);
  EXPECT_EQ(m, world);
  t.Pop();
  EXPECT_FALSE(t.held());
}

// Draws a white point at pixel (0, 0) of the projection and returns where
// it landed: true when in the top-left pixel, false when bottom-left.
class GlPixelCoords : public dx8test::GlTest {
 protected:
  void drawOrigin() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glPointSize(1);
    glBegin(GL_POINTS);
    glVertex2f(0.5f, 0.5f);
    glEnd();
  }
};

TEST_F(GlPixelCoords, TopLeftAndBottomLeftOrigins) {
  makeDevice(640, 480);
  const D3DVIEWPORT8 whole{.X = 0, .Y = 0, .Width = 640, .Height = 480, .MinZ = 0, .MaxZ = 1};
  device->SetViewport(&whole);
  int w = 0, h = 0;
  device->transforms().GetPixelCoordsLimits(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  device->StartTemporary2D();
  drawOrigin();
  device->CleanTemporary2D();
  dx8test::saveFrame("pixel-tl", 640, 480);
  EXPECT_EQ(readPixel(0, 479)[0], 255);  // OpenGL's top row
  EXPECT_EQ(readPixel(0, 0)[0], 0);

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  device->transforms().Push();
  device->transforms().SetPixelCoordsBL();
  drawOrigin();
  device->transforms().Pop();
  EXPECT_EQ(readPixel(0, 0)[0], 255);
  EXPECT_EQ(readPixel(0, 479)[0], 0);
}

}  // namespace
