// The device's render states and texture-stage states. Render states reach
// OpenGL at once; texture-stage states are stored and flagged, and Update
// sets up the flagged stages (texture environment combiners) before a draw.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "dx8/d3d/d3d8.h"
#include "dx8/gl/cardsettings.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;

// What a texture bound to a stage offers the stages: its OpenGL name and
// target, its upload into a context and its coordinate matrix.
class StageTexture {
 public:
  // Every device's stages forget the texture (their records and their save
  // stacks), so that none keeps a pointer to it.
  virtual ~StageTexture();
  virtual GLuint glName() const = 0;
  virtual GLenum glTarget() const = 0;
  // Uploads the texture the first time it is bound in context (when create
  // is set); whether the context has it.
  virtual bool CheckContext(const OurContext& context, bool create) = 0;
  // Sends changed pixels again.
  virtual void PrepareForUse() = 0;
  // Loads the texture-coordinate matrix (GL_TEXTURE mode is current).
  virtual void UpdateGLTextureMatrix() = 0;
};

class dxTextureStages {
 public:
  static constexpr int kRenderStates = 173;  // states 0..172
  static constexpr int kStages = 8;
  static constexpr int kStackDepth = 4;
  // No argument given (stages 1-7's first colour argument, every first
  // alpha argument).
  static constexpr Windows::DWORD kNoArgument = 0xFFFFFFFFu;

  struct Stage {
    int dirty = 1;
    GLenum target = GL_TEXTURE_2D;
    StageTexture* texture = nullptr;  // not owned
    Windows::DWORD colourOp = Windows::D3DTOP_DISABLE;
    Windows::DWORD colourArg1 = kNoArgument;
    Windows::DWORD colourArg2 = Windows::D3DTA_DIFFUSE;
    Windows::DWORD alphaOp = Windows::D3DTOP_SELECTARG1;
    Windows::DWORD alphaArg1 = kNoArgument;
    Windows::DWORD alphaArg2 = Windows::D3DTA_DIFFUSE;
    Windows::DWORD magFilter = Windows::D3DTEXF_POINT;
    Windows::DWORD minFilter = Windows::D3DTEXF_POINT;
    Windows::DWORD mipFilter = Windows::D3DTEXF_NONE;
    Windows::DWORD mipBias = 0;  // the bits of a float
    Windows::DWORD addressU = Windows::D3DTADDRESS_WRAP;
    Windows::DWORD addressV = Windows::D3DTADDRESS_WRAP;
  };

  struct StateBlock {
    std::array<Stage, kStages> stages{};
    std::array<Windows::DWORD, kRenderStates> renderStates{};
    float textureFactor[4] = {0, 0, 0, 0};
    GLenum sourceBlend = GL_ONE;
    GLenum destinationBlend = GL_ZERO;
  };

  // The texture targets a stage may use, zero-ended, with their names.
  static const GLenum gAllTexTypes[5];
  static const char* const gAllTexTypeNames[5];

  // OpenGL state that several render states make together, shared by every
  // device.
  static inline GLenum alphaFunc = GL_GREATER;
  static inline float alphaRef = 0;
  static inline GLenum stencilStencilFail = GL_KEEP;
  static inline GLenum stencilDepthFail = GL_KEEP;
  static inline GLenum stencilAllPass = GL_KEEP;
  static inline GLenum stencilFunc = GL_ALWAYS;
  static inline GLint stencilRef = 0;
  static inline GLuint stencilMask = 0xFFFFFFFFu;

  dxTextureStages();
  ~dxTextureStages();
  dxTextureStages(const dxTextureStages&) = delete;
  dxTextureStages& operator=(const dxTextureStages&) = delete;

  // Takes the card settings of the device's render target (made there when
  // it has none) and the device's contexts.
  void ResetDevice(IDirect3DDeviceImp* device);
  // Copies the contexts and the settings, makes the drawing context current,
  // reads the unit count, marks every stage dirty and sends every stored
  // render state again.
  void SetContext(const OurContext& drawing, const OurContext& texture, CardSettings* settings);
  // 0 when applied to OpenGL, 1 when stored only (not handled here), -2020
  // above 172, storing nothing.
  int SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value);
  // Stores and flags; 0, or -2020 (with a warning) for a stage beyond the
  // unit count, except for turning an operation off there.
  int SetState(Windows::DWORD stage, Windows::D3DTEXTURESTAGESTATETYPE type, Windows::DWORD value);
  // Binds the texture (null unbinds) on the stage's unit, which stays off
  // while the stage or one below it is disabled; a stage beyond the unit
  // count only warns.
  void SetTexture(int stage, StageTexture* texture);
  void SetTexture(int stage, Windows::IDirect3DBaseTexture8* texture);
  void GetTexture(int stage, StageTexture** out) const;
  // A texture that goes: every stage that holds it, here and in the save
  // stack, holds none and is set up again before the next draw. Sends
  // nothing to OpenGL.
  void forget(const StageTexture* texture);
  // Sets up the dirty stages (every state and stage with force).
  void Update(bool force);
  void UpdateStage(int stage, bool force);
  GLint d3d2glTexAddress(Windows::DWORD mode, GLenum target);
  // 1 when every stage could be set up by this card.
  int Validate();
  // Saves (at most four deep) and restores the state block with the OpenGL
  // attributes it touches.
  void Push();
  void Pop();
  void StartRecord() { mRecording = 1; }
  void DoneRecord() { mRecording = 0; }
  void StartRecordedRender() {}
  void DoneRecordedRender() {}

  void SetAllTexturesOff();
  void SetOneTextureOnly();
  void SetColorOnly();
  void SetNoBlending();
  void SetBasicAlphaBlending();
  void debugVerifyState();

  Windows::DWORD renderState(int state) const { return mBlock.renderStates[state]; }
  const Stage& stage(int stage) const { return mBlock.stages[stage]; }
  const float* textureFactor() const { return mBlock.textureFactor; }
  int depth() const { return mDepth; }
  int unitCount() const { return mUnits; }
  int highestEnabledStage() const { return mHighestStage; }
  const OurContext& drawingContext() const { return mDrawing; }
  CardSettings* cardSettings() const { return mSettings; }

 private:
  bool allows(const char* extension) const;
  // The lowest stage whose colour operation is disable (kStages for none):
  // it and every stage above it take no part in a draw.
  int firstDisabledStage() const;

  friend class StageTexture;

  StateBlock mBlock;
  int mHighestStage = 0;
  std::array<StateBlock, kStackDepth> mStack{};
  int mDepth = 0;
  int mRecording = 1;
  int mValidationFailed = 0;
  int mUnits = 2;
  OurContext mDrawing;
  OurContext mTexture;
  CardSettings* mSettings = nullptr;     // not owned
  dxTextureStages* mNextLive = nullptr;  // the next of every device's stages
};

}  // namespace Quarn
