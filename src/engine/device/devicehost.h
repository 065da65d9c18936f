// What the device wrapper asks of the engine around it: the window, pausing,
// the device objects of the resource cache, the scene the shaders read and
// the nearest light source. The engine installs its host; tests install a
// recording one. Every call has a harmless default.
#pragma once

#include "dx8/d3d/d3d8.h"

namespace Windows {

// The scene values the shaders read: light direction, land material, colour.
struct enSceneDescription {
  float lightDirection[3] = {0, -1, 0};
  D3DMATERIAL8 landMaterial{};
  float colour[4] = {0, 0, 0, 0};
};

// A light source near a shading group, as the 3D view reports it.
struct enNearestLight {
  float position[3] = {0, 0, 0};
  D3DCOLORVALUE colour{};
  float attenuation[3] = {1, 0, 0};  // constant, linear, quadratic
  float distance = 0;
};

// Finds the light source nearest to a world position; the 3D view answers
// it.
class enLightSourceQuery {
 public:
  virtual ~enLightSourceQuery() = default;
  // False when no source lights the position.
  virtual bool nearestLight(const float position[3], enNearestLight* out) = 0;
};
// The installed query (EngineHooks::lightSource); null without one.
enLightSourceQuery* lightSourceQuery();

class enDeviceHost {
 public:
  virtual ~enDeviceHost() = default;

  // The engine's window, null before it exists; the wrapper hands over the
  // one it creates.
  virtual HWND window() { return nullptr; }
  virtual void setWindow(HWND) {}
  virtual void pause() {}
  virtual void resume() {}
  // The resource cache's device objects around a device reset.
  virtual void releaseDeviceObjects() {}
  virtual void restoreDeviceObjects() {}
  // The display took a new size: the camera's viewport, the windows, the
  // timer's reset flag.
  virtual void displayChanged(UINT width, UINT height) {}
  virtual void deviceCreated() {}
  virtual bool foreground() { return true; }
  virtual void setForeground() {}
  virtual void acquireInput() {}
  virtual void quitRequested() {}
  // Texture and surface tables: rebuilt after a reset; all textures resized
  // when the texture options change.
  virtual void rebuildTextureTables() {}
  virtual void resizeTextures(UINT depth, UINT resolution) {}
  // The top surface of the named cursor image with one reference, or null.
  virtual IDirect3DSurface8* cursorSurface(const char* file) { return nullptr; }
  // The engine's software cursor image fetched again under the file name.
  virtual void reloadSoftwareCursor(const char* file) {}
  virtual const enSceneDescription* scene() { return nullptr; }
  virtual void cameraPosition(float out[3]) { out[0] = out[1] = out[2] = 0; }
  // The nearest light source to a world position; false when none. By
  // default the installed light-source query's answer.
  virtual bool nearestLight(const float position[3], enNearestLight* out);
  // A message box with caption and icon style (the platform's, by default).
  virtual void messageBox(const char* text, const char* caption, UINT style);
  // Waits while the device is lost (the platform's Sleep, by default).
  virtual void sleep(DWORD milliseconds);
};

}  // namespace Windows
