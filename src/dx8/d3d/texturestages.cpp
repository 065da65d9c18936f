// Render and texture-stage states of the device over the fixed-function
// texture environment.
#define GL_GLEXT_PROTOTYPES 1
#include "dx8/d3d/texturestages.h"

#include <GL/glext.h>

#include <algorithm>
#include <bit>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/colourword.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {
namespace {

// Keeps the Direct3D render and stage states in one block, mBlock, and turns them into OpenGL
// calls. Render states are sent as soon as SetState gets them, while stage states only mark their
// stage dirty and wait for Update, which calls UpdateStage to set up the filters and combiner of
// that unit. SetTexture binds at once, after preparing the texture in the texture context.
// SetContext must come first, because it stores the contexts, counts the units and sends the whole
// block. Live stage objects form a list, so that a dying texture can be removed from each of them.
QN_FILE_LOGGER(textureStagesLog);

// The stages of every device, newest first.
dxTextureStages* gLiveStages = nullptr;

// Any non-zero value switches the capability on. The result is true in either case.
bool onOff(GLenum capability, Windows::DWORD value) {
  if (value)
    glEnable(capability);
  else
    glDisable(capability);
  return true;
}

// D3DCMPFUNC 1..8; 0 for any other value.
GLenum comparison(Windows::DWORD value) {
  // Direct3D numbers the comparisons from 1, hence the index value - 1: 4 reads kFuncs[3],
  // GL_LEQUAL. No OpenGL comparison is 0, so callers can take 0 as "unknown" and keep their old
  // function.
  constexpr GLenum kFuncs[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return value >= 1 && value <= 8 ? kFuncs[value - 1] : 0;
}

// D3DBLEND_ values the emulation knows; 0 for the others.
GLenum blendFactor(Windows::DWORD value) {
  // GL_ZERO is itself 0, so D3DBLEND_ZERO and an unknown value return the same number. The caller
  // has to look at the value again to tell them apart.
  switch (value) {
    case Windows::D3DBLEND_ZERO:
      return GL_ZERO;
    case Windows::D3DBLEND_ONE:
      return GL_ONE;
    case Windows::D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case Windows::D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case Windows::D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case Windows::D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Windows::D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    default:
      return 0;
  }
}

// D3DSTENCILOP_ 1..8; 0 for any other value.
GLenum stencilOp(Windows::DWORD value) {
  constexpr GLenum kOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE, GL_INCR,
                             GL_DECR, GL_INVERT, GL_INCR,    GL_DECR};
  return value >= 1 && value <= 8 ? kOps[value - 1] : 0;
}

// Fills the table only and calls no OpenGL, so it can run before a context exists; SetContext
// sends the values later. States not named here start at 0.
void setInitialRenderStates(std::array<Windows::DWORD, dxTextureStages::kRenderStates>& states) {
  states.fill(0);
  // Float states travel as the bits of the float in a DWORD: 1.0f is stored as 0x3F800000, and
  // SetState casts it back.
  const uint32_t one = std::bit_cast<uint32_t>(1.0f);
  states[Windows::D3DRS_ZENABLE] = 1;
  states[Windows::D3DRS_FILLMODE] = 3;
  states[Windows::D3DRS_SHADEMODE] = 2;
  states[Windows::D3DRS_ZWRITEENABLE] = 1;
  states[Windows::D3DRS_SRCBLEND] = Windows::D3DBLEND_ONE;
  states[Windows::D3DRS_DESTBLEND] = Windows::D3DBLEND_ZERO;
  states[Windows::D3DRS_CULLMODE] = Windows::D3DCULL_CCW;
  states[Windows::D3DRS_ZFUNC] = Windows::D3DCMP_LESSEQUAL;
  states[Windows::D3DRS_ALPHAFUNC] = Windows::D3DCMP_ALWAYS;
  states[Windows::D3DRS_FOGEND] = one;
  states[Windows::D3DRS_STENCILFAIL] = 1;
  states[Windows::D3DRS_STENCILZFAIL] = 1;
  states[Windows::D3DRS_STENCILPASS] = 1;
  states[Windows::D3DRS_STENCILFUNC] = Windows::D3DCMP_ALWAYS;
  states[Windows::D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  states[Windows::D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  states[Windows::D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  states[Windows::D3DRS_POINTSIZE] = one;
}

}  // namespace

// The 0 at the end stops the loops that walk this array, so a new target has to go in before it.
const GLenum dxTextureStages::gAllTexTypes[5] = {GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_ARB,
                                                 GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0};
// Runs parallel to gAllTexTypes: the same index must name the same target, as debugVerifyState
// uses one index for both.
const char* const dxTextureStages::gAllTexTypeNames[5] = {
    "GL_TEXTURE_2D", "GL_TEXTURE_RECTANGLE_EXT", "GL_TEXTURE_3D", "GL_TEXTURE_CUBE_MAP", "NULL"};

// Only the block is prepared here. Stage 0 starts by showing its texture, and the object joins the
// head of the live list so that ~StageTexture can find it.
dxTextureStages::dxTextureStages() {
  Stage& first = mBlock.stages[0];
  first.colourOp = Windows::D3DTOP_SELECTARG1;
  first.colourArg1 = Windows::D3DTA_TEXTURE;
  setInitialRenderStates(mBlock.renderStates);
  mNextLive = gLiveStages;
  gLiveStages = this;
}

// Walks the links rather than the objects, so that removing the head of the list needs no case of
// its own.
dxTextureStages::~dxTextureStages() {
  for (dxTextureStages** at = &gLiveStages; *at; at = &(*at)->mNextLive)
    if (*at == this) {
      *at = mNextLive;
      break;
    }
}

// The stages hold plain pointers to textures. Clearing them here, in every live device, keeps a
// later Update or Pop from reaching a deleted texture.
StageTexture::~StageTexture() {
  for (dxTextureStages* stages = gLiveStages; stages; stages = stages->mNextLive)
    stages->forget(this);
}

// Clears the saved blocks as well as the current one, since Pop would otherwise bring the pointer
// back. The stage is marked dirty but no OpenGL call is made, so the change shows at the next
// Update.
void dxTextureStages::forget(const StageTexture* texture) {
  auto clear = [texture](StateBlock& block) {
    for (Stage& s : block.stages)
      if (s.texture == texture) {
        s.texture = nullptr;
        s.dirty = 1;
      }
  };
  clear(mBlock);
  for (StateBlock& saved : mStack) clear(saved);
}

// Has to run before states or textures are set, because it decides which context is drawn in and
// how many units exist. It can be called again for a new context: the block survives and its
// render states are sent anew.
void dxTextureStages::SetContext(const OurContext& drawing, const OurContext& texture,
                                 CardSettings* settings) {
  mDrawing = drawing;
  mTexture = texture;
  mSettings = settings;
  // The unit query and the states below act on the current context, so the drawing context has to
  // be current first.
  if (!(drawing == OurContext::gCur)) drawing.use_();
  mRecording = 0;
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  // Stays between 1 and kStages, so that stage 0 is usable and no index passes the end of the
  // block's stages. With 32 units reported, mUnits is kStages if that is smaller.
  mUnits = std::clamp(units, 1, kStages);
  // Combiner and filter settings are not sent here; the next Update does that for the dirty
  // stages.
  for (Stage& stage : mBlock.stages) stage.dirty = 1;
  for (int state = 0; state < kRenderStates; ++state)
    SetState(static_cast<Windows::D3DRENDERSTATETYPE>(state), mBlock.renderStates[state]);
}

// Stages form a chain that ends at the first disabled colour operation. With stages 0 and 1 in use
// and 2 disabled the result is 2, even if stage 3 has an operation; with none disabled it is
// kStages.
int dxTextureStages::firstDisabledStage() const {
  int stage = 0;
  while (stage < kStages && mBlock.stages[stage].colourOp != Windows::D3DTOP_DISABLE) ++stage;
  return stage;
}

// Without card settings every extension counts as absent, and the callers take their fallbacks.
bool dxTextureStages::allows(const char* extension) const {
  return mSettings && mSettings->checkExtension(extension);
}

// Stores the value before translating it, so that SetContext and Update(true) can send it again.
// Returns kDxFail for a state outside the table, 1 for a state that is stored but has no OpenGL
// counterpart here, and 0 otherwise.
int dxTextureStages::SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value) {
  if (state >= static_cast<Windows::DWORD>(kRenderStates)) return kDxFail;
  mBlock.renderStates[state] = value;
  switch (state) {
    case Windows::D3DRS_ZENABLE:
      onOff(GL_DEPTH_TEST, value);
      break;
    case Windows::D3DRS_FILLMODE:
      glPolygonMode(GL_FRONT_AND_BACK, value == Windows::D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
      break;
    case Windows::D3DRS_SHADEMODE:
      glShadeModel(value == Windows::D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
      break;
    case Windows::D3DRS_ZWRITEENABLE:
      glDepthMask(static_cast<GLboolean>(value & 0xFF));
      break;
    case Windows::D3DRS_ALPHATESTENABLE:
      onOff(GL_ALPHA_TEST, value);
      break;
    case Windows::D3DRS_SRCBLEND:
    case Windows::D3DRS_DESTBLEND: {
      const GLenum factor = blendFactor(value);
      GLenum& slot =
          state == Windows::D3DRS_SRCBLEND ? mBlock.sourceBlend : mBlock.destinationBlend;
      // Since GL_ZERO is 0, the second test lets D3DBLEND_ZERO through while an unknown value
      // leaves the old factor in place. glBlendFunc takes both factors, so the other one is sent
      // again from the block.
      if (factor || value == Windows::D3DBLEND_ZERO) slot = factor;
      glBlendFunc(mBlock.sourceBlend, mBlock.destinationBlend);
      break;
    }
    case Windows::D3DRS_CULLMODE:
      if (value == Windows::D3DCULL_CW || value == Windows::D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        // Which faces count as front depends on the winding set with glFrontFace, which this code
        // leaves alone.
        glCullFace(value == Windows::D3DCULL_CW ? GL_FRONT : GL_BACK);
      } else {
        glDisable(GL_CULL_FACE);
      }
      break;
    case Windows::D3DRS_ZFUNC:
      if (const GLenum func = comparison(value)) glDepthFunc(func);
      break;
    case Windows::D3DRS_ALPHAREF:
      // Direct3D gives the reference as 0 to 255 and OpenGL wants 0 to 1: 128 becomes about 0.502.
      // The function and the reference are kept apart because each arrives alone but glAlphaFunc
      // needs both.
      alphaRef = static_cast<float>(value) / 255.0f;
      glAlphaFunc(alphaFunc, alphaRef);
      break;
    case Windows::D3DRS_ALPHAFUNC:
      if (const GLenum func = comparison(value)) alphaFunc = func;
      glAlphaFunc(alphaFunc, alphaRef);
      break;
    case Windows::D3DRS_ALPHABLENDENABLE:
      onOff(GL_BLEND, value);
      break;
    case Windows::D3DRS_FOGENABLE:
      onOff(GL_FOG, value);
      break;
    case Windows::D3DRS_FOGCOLOR: {
      float rgba[4];
      colourWordToFloats(value, rgba);
      glFogfv(GL_FOG_COLOR, rgba);
      break;
    }
    case Windows::D3DRS_FOGSTART:
      // The DWORD holds the bits of a float, so it is reinterpreted and not converted: 0x3F800000
      // is 1.0.
      glFogf(GL_FOG_START, std::bit_cast<float>(value));
      break;
    case Windows::D3DRS_FOGEND:
      glFogf(GL_FOG_END, std::bit_cast<float>(value));
      break;
    case Windows::D3DRS_STENCILENABLE:
      onOff(GL_STENCIL_TEST, value);
      break;
    case Windows::D3DRS_STENCILFAIL:
    case Windows::D3DRS_STENCILZFAIL:
    case Windows::D3DRS_STENCILPASS: {
      GLenum& slot = state == Windows::D3DRS_STENCILFAIL    ? stencilStencilFail
                     : state == Windows::D3DRS_STENCILZFAIL ? stencilDepthFail
                                                            : stencilAllPass;
      if (const GLenum op = stencilOp(value)) slot = op;
      glStencilOp(stencilStencilFail, stencilDepthFail, stencilAllPass);
      break;
    }
    case Windows::D3DRS_STENCILFUNC:
      if (const GLenum func = comparison(value)) stencilFunc = func;
      // glStencilFunc sets function, reference and mask together, so whichever one changes, the
      // other two are repeated from their last values.
      glStencilFunc(stencilFunc, stencilRef, stencilMask);
      break;
    case Windows::D3DRS_STENCILREF:
    case Windows::D3DRS_STENCILMASK:
      if (state == Windows::D3DRS_STENCILREF)
        stencilRef = static_cast<GLint>(value);
      else
        stencilMask = value;
      glStencilFunc(stencilFunc, stencilRef, stencilMask);
      break;
    case Windows::D3DRS_STENCILWRITEMASK:
      glStencilMask(value);
      break;
    case Windows::D3DRS_TEXTUREFACTOR:
      colourWordToFloats(value, mBlock.textureFactor);
      // The factor is sent as the constant colour of each unit that uses it, so every stage must
      // be set up again to pick up the new one.
      for (Stage& stage : mBlock.stages) stage.dirty = 1;
      break;
    case Windows::D3DRS_FOGVERTEXMODE:
      if (value == Windows::D3DFOG_LINEAR) glFogi(GL_FOG_MODE, GL_LINEAR);
      break;
    case Windows::D3DRS_NORMALIZENORMALS:
      onOff(GL_NORMALIZE, value);
      break;
    case Windows::D3DRS_POINTSIZE:
      glPointSize(std::bit_cast<float>(value));
      break;
    default:
      return 1;
  }
  QN_GL_QUICK_ERRORS("SetRenderState");
  return 0;
}

// Only records the value and marks the stage dirty; OpenGL sees it at the next Update. State types
// not listed are ignored with 0.
int dxTextureStages::SetState(Windows::DWORD stage, Windows::D3DTEXTURESTAGESTATETYPE type,
                              Windows::DWORD value) {
  const bool operation = type == Windows::D3DTSS_COLOROP || type == Windows::D3DTSS_ALPHAOP;
  if (stage >= static_cast<Windows::DWORD>(mUnits)) {
    // Switching off a stage the card does not have already holds, so it succeeds quietly.
    // SetOneTextureOnly and SetColorOnly rely on this when they disable stage 1 on a card with one
    // unit.
    if (operation && value == Windows::D3DTOP_DISABLE) return 0;
    textureStagesLog.warn("Set state on too high of texture stage! %d\n", static_cast<int>(stage));
    return kDxFail;
  }
  Stage& s = mBlock.stages[stage];
  Windows::DWORD* field = nullptr;
  switch (type) {
    case Windows::D3DTSS_COLOROP:
      field = &s.colourOp;
      break;
    case Windows::D3DTSS_COLORARG1:
      field = &s.colourArg1;
      break;
    case Windows::D3DTSS_COLORARG2:
      field = &s.colourArg2;
      break;
    case Windows::D3DTSS_ALPHAOP:
      field = &s.alphaOp;
      break;
    case Windows::D3DTSS_ALPHAARG1:
      field = &s.alphaArg1;
      break;
    case Windows::D3DTSS_ALPHAARG2:
      field = &s.alphaArg2;
      break;
    case Windows::D3DTSS_ADDRESSU:
      field = &s.addressU;
      break;
    case Windows::D3DTSS_ADDRESSV:
      field = &s.addressV;
      break;
    case Windows::D3DTSS_MAGFILTER:
      field = &s.magFilter;
      break;
    case Windows::D3DTSS_MINFILTER:
      field = &s.minFilter;
      break;
    case Windows::D3DTSS_MIPFILTER:
      field = &s.mipFilter;
      break;
    case Windows::D3DTSS_MIPMAPLODBIAS:
      field = &s.mipBias;
      break;
    default:
      return 0;
  }
  *field = value;
  s.dirty = 1;
  return 0;
}

void dxTextureStages::SetTexture(int stage, Windows::IDirect3DBaseTexture8* texture) {
  // The cast gives null for a null pointer and also for an object that is not a StageTexture; both
  // unbind the stage.
  SetTexture(stage, dynamic_cast<StageTexture*>(texture));
}

// Binds at once, unlike the stage states, and marks the stage dirty because filters and wrap modes
// belong to the bound texture and must be sent for the new one. The stage takes no reference.
void dxTextureStages::SetTexture(int stage, StageTexture* texture) {
  QN_GL_QUICK_ERRORS("pre-SetTexture");
  if (stage < 0 || stage >= mUnits) {
    textureStagesLog.warn("Set texture on too high stage! %d\n", stage);
    return;
  }
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
  Stage& s = mBlock.stages[stage];
  s.texture = texture;
  if (!texture) {
    glBindTexture(s.target, 0);
    glDisable(s.target);
  } else {
    const GLenum target = texture->glTarget();
    // A unit can have several targets enabled, and OpenGL then picks one by its own priority. The
    // old target is switched off so that it cannot win over the new one.
    if (s.target != target) {
      glDisable(s.target);
      glBindTexture(s.target, 0);
    }
    // While recording, the texture is bound without being checked or prepared. Otherwise its
    // pixels are brought up to date in the texture context before the drawing context binds it.
    if (!mRecording) {
      if (!(mTexture == OurContext::gCur)) mTexture.use_();
      texture->CheckContext(mTexture, true);
      texture->PrepareForUse();
      if (!(mDrawing == OurContext::gCur)) mDrawing.use_();
      // The active unit belongs to a context, and preparing a texture may bind on another unit, so
      // the unit is selected again before the binding.
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    }
    glEnable(target);
    glBindTexture(target, texture->glName());
    s.target = target;
    // A stage at or above the first disabled one takes no part in a draw.
    if (stage >= firstDisabledStage())
      glDisable(target);
    else
      mHighestStage = std::max(mHighestStage, stage);
    // The texture matrix is kept per unit, so it is loaded while this stage's unit is still
    // active. The mode then returns to GL_MODELVIEW, whatever it was before.
    glMatrixMode(GL_TEXTURE);
    texture->UpdateGLTextureMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  // Methods here that select another unit put unit 0 back before they return.
  glActiveTexture(GL_TEXTURE0);
  QN_GL_QUICK_ERRORS("SetTexture");
  s.dirty = 1;
}

void dxTextureStages::GetTexture(int stage, StageTexture** out) const {
  // A stage out of range gives null. No reference is added for the caller.
  if (!out) return;
  *out = stage >= 0 && stage < mUnits ? mBlock.stages[stage].texture : nullptr;
}

// Without force only dirty stages are sent. With force nothing is assumed about OpenGL's present
// state: render states, bindings and stages are all sent again.
void dxTextureStages::Update(bool force) {
  if (force) {
    for (int state = 0; state < kRenderStates; ++state)
      SetState(static_cast<Windows::D3DRENDERSTATETYPE>(state), mBlock.renderStates[state]);
    for (int stage = 0; stage < mUnits; ++stage) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
      for (const GLenum* target = gAllTexTypes; *target; ++target) glDisable(*target);
      glActiveTexture(GL_TEXTURE0);
      // All targets were just switched off, so the remembered one is reset to a plain start.
      // SetTexture then records the texture's real target, or leaves 2D for an empty stage.
      mBlock.stages[stage].target = GL_TEXTURE_2D;
      SetTexture(stage, mBlock.stages[stage].texture);
    }
  }
  for (int stage = 0; stage < mUnits; ++stage)
    if (force || mBlock.stages[stage].dirty) UpdateStage(stage, force);
}

GLint dxTextureStages::d3d2glTexAddress(Windows::DWORD mode, GLenum target) {
  // Rectangle textures allow no repeating wrap modes, so the requested mode is ignored for them.
  if (target == GL_TEXTURE_RECTANGLE_ARB) return GL_CLAMP;
  switch (mode) {
    case Windows::D3DTADDRESS_MIRROR:
      return allows("GL_ARB_texture_mirrored_repeat") ? GL_MIRRORED_REPEAT : GL_REPEAT;
    case Windows::D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

void dxTextureStages::UpdateStage(int stage, bool force) {
  QN_GL_QUICK_ERRORS("pre-UpdateGLWithTextureState");
  // A stage beyond the end of the chain is left alone and stays dirty, so it is set up once the
  // stages below it are enabled.
  if (stage > firstDisabledStage()) return;
  if (stage < 0 || stage >= mUnits) {
    textureStagesLog.warn("Update state on too high texture stage! %d\n", stage);
    return;
  }
  Stage& s = mBlock.stages[stage];
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
  if (force)
    for (const GLenum* target = gAllTexTypes; *target; ++target) glDisable(*target);

  if (s.colourOp == Windows::D3DTOP_DISABLE) {
    // Every unit from here up is switched off, also one a texture was bound
    // to meanwhile; the stages above are set up again once the chain reaches
    // them.
    for (int above = stage; above < mUnits; ++above) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(above));
      glDisable(mBlock.stages[above].target);
      if (above > stage) mBlock.stages[above].dirty = 1;
    }
    // The last stage in use is the one below: 1 when stage 2 ends the chain, -1 when stage 0 is
    // disabled.
    mHighestStage = stage - 1;
    glActiveTexture(GL_TEXTURE0);
    s.dirty = 0;
    return;
  }
  glEnable(s.target);
  mHighestStage = std::max(mHighestStage, stage);

  // Filters.
  const bool rectangle = s.target == GL_TEXTURE_RECTANGLE_ARB;
  glTexParameteri(s.target, GL_TEXTURE_MAG_FILTER,
                  s.magFilter == Windows::D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
  // An unset minification filter, 0, follows the magnification filter.
  const Windows::DWORD minFilter = s.minFilter ? s.minFilter : s.magFilter;
  const bool nearest = minFilter == Windows::D3DTEXF_POINT;
  // Rectangle textures have no mip levels, and a mipmap filter would make them incomplete. For
  // other targets the two choices combine: point minification with linear mips gives
  // GL_NEAREST_MIPMAP_LINEAR.
  const Windows::DWORD mip = rectangle ? Windows::D3DTEXF_NONE : s.mipFilter;
  GLint min = GL_LINEAR_MIPMAP_LINEAR;
  if (mip == Windows::D3DTEXF_NONE)
    min = nearest ? GL_NEAREST : GL_LINEAR;
  else if (mip == Windows::D3DTEXF_POINT)
    min = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
  else if (mip == Windows::D3DTEXF_LINEAR)
    min = nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
  glTexParameteri(s.target, GL_TEXTURE_MIN_FILTER, min);
  if (allows("GL_EXT_texture_lod_bias"))
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(s.mipBias));
  glTexParameteri(s.target, GL_TEXTURE_WRAP_S, d3d2glTexAddress(s.addressU, s.target));
  glTexParameteri(s.target, GL_TEXTURE_WRAP_T, d3d2glTexAddress(s.addressV, s.target));

  // Stage 0 has no stage below it, so the vertex colour stands in for the previous result.
  const GLint previous = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
  // Besides naming the source, this sends the texture factor when an argument asks for it, so it
  // must be called while the stage's unit is active.
  auto source = [&](Windows::DWORD argument) -> GLint {
    switch (argument) {
      case Windows::D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
      case Windows::D3DTA_TEXTURE:
        return GL_TEXTURE;
      case Windows::D3DTA_TFACTOR:
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, mBlock.textureFactor);
        return GL_CONSTANT;
      default:
        return previous;
    }
  };

  GLint rgbCombine = GL_REPLACE;
  float rgbScale = 1.0f;
  switch (s.colourOp) {
    case Windows::D3DTOP_SELECTARG1:
    case Windows::D3DTOP_SELECTARG2:
      break;
    case Windows::D3DTOP_MODULATE2X:
      rgbCombine = GL_MODULATE, rgbScale = 2.0f;
      break;
    case Windows::D3DTOP_ADD:
      if (allows("GL_EXT_texture_env_add"))
        rgbCombine = GL_ADD_SIGNED;
      else
        mValidationFailed = 1;
      break;
    // Without the extension the combiner stays at GL_REPLACE with the first argument, and the flag
    // makes Validate return 0.
    case Windows::D3DTOP_DOTPRODUCT3:
      if (allows("GL_ARB_texture_env_dot3"))
        rgbCombine = GL_DOT3_RGBA;
      else
        mValidationFailed = 1;
      break;
    default:
      rgbCombine = GL_MODULATE;
      break;
  }
  GLint rgb0 = source(s.colourArg1), rgb1 = source(s.colourArg2);
  // GL_REPLACE reads source 0 only, so selecting the second argument means moving it there. Alpha
  // does the same below.
  if (s.colourOp == Windows::D3DTOP_SELECTARG2) rgb0 = rgb1;

  GLint alphaCombine = GL_MODULATE;
  float alphaScale = 1.0f;
  // Values 1 to 3 are disable, select argument 1 and select argument 2, which all pass one source
  // through. Operations not handled here modulate.
  if (s.alphaOp >= 1 && s.alphaOp <= 3)
    alphaCombine = GL_REPLACE;
  else if (s.alphaOp == Windows::D3DTOP_MODULATE2X)
    alphaScale = 2.0f;
  GLint alpha0 = source(s.alphaArg1), alpha1 = source(s.alphaArg2);
  if (s.alphaOp == Windows::D3DTOP_SELECTARG2) alpha0 = alpha1;

  // With the unit off, the vertex colour passes through unchanged instead of being combined with a
  // texture that is not there.
  if (stage == 0 && !s.texture) glDisable(s.target);
  // A disabled alpha operation hands on the alpha from the stage below. GL_DOT3_RGBA writes the
  // dot product to alpha too, so the alpha combiner has no say in that case.
  if (s.alphaOp == Windows::D3DTOP_DISABLE || rgbCombine == GL_DOT3_RGBA) {
    alphaCombine = GL_REPLACE;
    alpha0 = previous;
  }
  // Swapping the factors of a product does not change it. The operands need no swap, since they
  // are set alike for every source.
  if (rgbCombine == GL_MODULATE && rgb0 == GL_TEXTURE) std::swap(rgb0, rgb1);
  if (alphaCombine == GL_MODULATE && alpha0 == GL_TEXTURE) std::swap(alpha0, alpha1);
  const bool plainReplace = rgbCombine == GL_REPLACE && alphaCombine == GL_REPLACE &&
                            rgb0 == GL_TEXTURE && alpha0 == GL_TEXTURE;
  // When colour and alpha both come straight from the texture, the simple mode is enough. The
  // combiner values are still sent but have no effect until the mode is GL_COMBINE.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, plainReplace ? GL_REPLACE : GL_COMBINE);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, rgbScale);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alphaScale);
  for (GLenum operand : {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB})
    glTexEnvi(GL_TEXTURE_ENV, operand, GL_SRC_COLOR);
  for (GLenum operand : {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA})
    glTexEnvi(GL_TEXTURE_ENV, operand, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, rgbCombine);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, rgb0);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, rgb1);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alphaCombine);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, alpha0);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, alpha1);
  s.dirty = 0;
  glActiveTexture(GL_TEXTURE0);
  QN_GL_QUICK_ERRORS("UpdateGLWithTextureState");
}

// Checks by really sending everything, so the OpenGL state is also refreshed. The flag is cleared
// first because UpdateStage only ever raises it.
int dxTextureStages::Validate() {
  mValidationFailed = 0;
  Update(true);
  return mValidationFailed ? 0 : 1;
}

void dxTextureStages::Push() {
  // The check comes before glPushAttrib, so a refused push leaves both the OpenGL stack and this
  // one untouched and they stay in step.
  if (mDepth >= kStackDepth) {
    textureStagesLog.error("push() called when stack full");
    return;
  }
  glPushAttrib(GL_POLYGON_BIT | GL_PIXEL_MODE_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT |
               GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT |
               GL_TEXTURE_BIT | GL_SCISSOR_BIT);
  QN_GL_ERRORS("glPushAttrib()");
  // The newest block is at index 0. With two saved, 0 and 1 move to 1 and 2, last one first so
  // that none is overwritten before it is copied.
  std::move_backward(mStack.begin(), mStack.begin() + mDepth, mStack.begin() + mDepth + 1);
  mStack[0] = mBlock;
  ++mDepth;
}

void dxTextureStages::Pop() {
  if (mDepth <= 0) {
    textureStagesLog.error("pop() called on empty stack");
    return;
  }
  // The block is put back without sending it; glPopAttrib restores the attribute groups that Push
  // saved.
  mBlock = mStack[0];
  --mDepth;
  // mDepth is already lowered here: from three saved blocks it is 2, and entries 1 and 2 move to 0
  // and 1.
  std::move(mStack.begin() + 1, mStack.begin() + mDepth + 1, mStack.begin());
  glPopAttrib();
  QN_GL_ERRORS("glPopAttrib()");
}

// Setting a null texture switches the unit's target off at once, while the disabled operation
// waits for Update. The cast chooses between the two SetTexture overloads, which a bare nullptr
// could not.
void dxTextureStages::SetAllTexturesOff() {
  for (int stage = 0; stage < mUnits; ++stage) {
    SetState(static_cast<Windows::DWORD>(stage), Windows::D3DTSS_COLOROP, Windows::D3DTOP_DISABLE);
    SetTexture(stage, static_cast<StageTexture*>(nullptr));
  }
}

// Shows the texture of stage 0 unchanged, without the vertex colour. It takes effect at the next
// Update.
void dxTextureStages::SetOneTextureOnly() {
  SetState(0, Windows::D3DTSS_COLOROP, Windows::D3DTOP_SELECTARG1);
  SetState(0, Windows::D3DTSS_ALPHAOP, Windows::D3DTOP_SELECTARG1);
  SetState(0, Windows::D3DTSS_COLORARG1, Windows::D3DTA_TEXTURE);
  SetState(0, Windows::D3DTSS_ALPHAARG1, Windows::D3DTA_TEXTURE);
  SetState(1, Windows::D3DTSS_COLOROP, Windows::D3DTOP_DISABLE);
}

// Shows the vertex colour alone. A texture on stage 0 stays bound but is not read by the combiner.
void dxTextureStages::SetColorOnly() {
  SetState(0, Windows::D3DTSS_COLOROP, Windows::D3DTOP_SELECTARG1);
  SetState(0, Windows::D3DTSS_ALPHAOP, Windows::D3DTOP_SELECTARG1);
  SetState(0, Windows::D3DTSS_COLORARG1, Windows::D3DTA_DIFFUSE);
  SetState(0, Windows::D3DTSS_ALPHAARG1, Windows::D3DTA_DIFFUSE);
  SetState(1, Windows::D3DTSS_COLOROP, Windows::D3DTOP_DISABLE);
}

void dxTextureStages::SetNoBlending() {
  SetState(Windows::D3DRS_ALPHATESTENABLE, 0);
  SetState(Windows::D3DRS_ALPHABLENDENABLE, 0);
}

void dxTextureStages::SetBasicAlphaBlending() {
  SetState(Windows::D3DRS_ALPHATESTENABLE, 0);
  SetState(Windows::D3DRS_ALPHABLENDENABLE, 1);
  SetState(Windows::D3DRS_SRCBLEND, Windows::D3DBLEND_SRCALPHA);
  SetState(Windows::D3DRS_DESTBLEND, Windows::D3DBLEND_INVSRCALPHA);
}

// Compares the enabled targets with the block and logs differences without mending them. It is
// meant to follow an Update, as pending stage changes have not reached OpenGL before that.
void dxTextureStages::debugVerifyState() {
  for (int stage = 0; stage < mUnits; ++stage) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    const Stage& s = mBlock.stages[stage];
    for (int t = 0; gAllTexTypes[t]; ++t) {
      const bool on = glIsEnabled(gAllTexTypes[t]) == GL_TRUE;
      if (gAllTexTypes[t] == s.target && s.colourOp != Windows::D3DTOP_DISABLE) {
        if (!on)
          textureStagesLog.error("Texture not enabled when we expect it on! Stage:%d, TextType:%s",
                                 stage, gAllTexTypeNames[t]);
      } else if (on) {
        textureStagesLog.error("Texture enabled when we do not expect it! Stage:%d, TextType:%s",
                               stage, gAllTexTypeNames[t]);
      }
    }
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace Quarn
