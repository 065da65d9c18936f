// Direct3D transforms on OpenGL's matrix stacks.
#include "dx8/d3d/transforms.h"

#include <GL/gl.h>

#include "dx8/core/dxerror.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {

// Transforms are stored with a changed flag and reach OpenGL when PrepareRenderMatrix runs, the
// projection through update and its render copy, world and view as one product. The Start calls
// and Push first bring OpenGL up to date, then save its matrices and set a hold, which keeps
// PrepareRenderMatrix from overwriting the special set-up until Done, Pop or SetTransform clears
// it. The pixel and unit-volume set-ups replace both matrices without saving them or setting a
// changed flag, so they belong between Push and Pop.
void dxTransforms::UserMatrixState::update() {
  if (!changed) return;
  changed = 0;
  render = user;
}

dxTransforms::UserMatrixState* dxTransforms::stateFor(Windows::D3DTRANSFORMSTATETYPE type) {
  switch (type) {
    case Windows::D3DTS_WORLD:
      return &mWorld;
    case Windows::D3DTS_VIEW:
      return &mView;
    case Windows::D3DTS_PROJECTION:
      return &mProjection;
    default:
      return nullptr;
  }
}

int dxTransforms::SetTransform(Windows::D3DTRANSFORMSTATETYPE type, const Windows::D3DMATRIX* m) {
  mHold = 0;
  UserMatrixState* state = stateFor(type);
  if (!state || !m) return kDxFail;
  state->user = *m;
  state->changed = 1;
  return 0;
}

int dxTransforms::GetTransform(Windows::D3DTRANSFORMSTATETYPE type, Windows::D3DMATRIX* m) {
  UserMatrixState* state = stateFor(type);
  if (!state || !m) return kDxFail;
  *m = state->user;
  return 0;
}

void dxTransforms::PrepareRenderMatrix(bool force) {
  if (mHold) return;
  if (force || mProjection.changed) {
    mProjection.update();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(mProjection.render);
  }
  if (force || mWorld.changed || mView.changed) {
    Windows::D3DXMATRIX worldView;
    // OpenGL has one model-view matrix, so a change to either part needs the whole product again.
    // Row vectors meet the left factor first, hence world before view.
    Windows::D3DXMatrixMultiply(&worldView, &mWorld.user, &mView.user);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(worldView);
    mWorld.changed = 0;
    mView.changed = 0;
  } else {
    glMatrixMode(GL_MODELVIEW);
  }
  QN_GL_QUICK_ERRORS("PrepareRenderMatrix");
}

void dxTransforms::StartWorldOnly() {
  // This must precede the hold, under which it would do nothing. The matrix pushed below is then
  // the current world-view product, and DoneWorldOnly gets it back without a reload.
  PrepareRenderMatrix(false);
  mHold = 1;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(mWorld.user);
  QN_GL_ERRORS("StartWorldOnly");
}

void dxTransforms::DoneWorldOnly() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  mHold = 0;
  QN_GL_ERRORS("DoneWorldOnly");
}

void dxTransforms::StartViewOnly() {
  PrepareRenderMatrix(false);
  mHold = 1;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(mView.user);
  QN_GL_QUICK_ERRORS("StartViewOnly");
}

void dxTransforms::DoneViewOnly() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  mHold = 0;
  QN_GL_QUICK_ERRORS("DoneViewOnly");
}

void dxTransforms::Push() {
  PrepareRenderMatrix(false);
  mHold = 1;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  QN_GL_ERRORS("push");
}

void dxTransforms::Pop() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  mHold = 0;
}

void dxTransforms::setPixelCoords(bool topLeft) {
  int w = 0, h = 0;
  GetPixelCoordsLimits(&w, &h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -10, 10);
  if (topLeft) {
    // (x, y) -> (x, h - y): y grows downwards from the top edge.
    glTranslatef(0, static_cast<float>(h), 0);
    // OpenGL multiplies from the right, so the scale acts before the translation: with h = 480, y
    // = 100 becomes -100 and then 380.
    glScalef(1, -1, 1);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void dxTransforms::SetPixelCoordsTL() {
  setPixelCoords(true);
  QN_GL_ERRORS("SetPixelCoordsTL");
}

void dxTransforms::SetPixelCoordsBL() {
  setPixelCoords(false);
  QN_GL_ERRORS("SetPixelCoordsBL");
}

void dxTransforms::SetUnitVolume() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace Quarn
