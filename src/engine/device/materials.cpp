// The 42 material presets and their application as differences against the
// device's state mirror.
#include <bit>

#include "engine/device/device.h"

namespace Windows {

namespace {

// Render-state and stage-state numbers the presets change.
enum : DWORD {
  // The numbers are Direct3D 8 render-state numbers and double as indexes into a preset's
  // renderStates array, so a wrong value here would silently change a different state.
  RS_ZENABLE = 7,
  RS_ZWRITE = 14,
  RS_ALPHATEST = 15,
  RS_SRCBLEND = 19,
  RS_DESTBLEND = 20,
  RS_CULL = 22,
  RS_ZFUNC = 23,
  RS_ALPHAREF = 24,
  RS_ALPHAFUNC = 25,
  RS_ALPHABLEND = 27,
  RS_FOG = 28,
  RS_FOGCOLOR = 34,
  RS_TEXTUREFACTOR = 60,
  RS_LIGHTING = 137,
  RS_POINTSIZE = 154,
};
// Texture-stage state numbers, used as the second index of stageStates; the first index is the
// stage.
enum : DWORD {
  TS_COLOROP = 1,
  TS_COLORARG1 = 2,
  TS_COLORARG2 = 3,
  TS_ALPHAOP = 4,
  TS_ALPHAARG1 = 5,
  TS_ALPHAARG2 = 6,
  TS_BUMP00 = 7,
  TS_BUMP11 = 10,
  TS_TEXCOORD = 11,
  TS_ADDRESSU = 13,
  TS_ADDRESSV = 14,
  TS_MAG = 16,
  TS_MIN = 17,
  TS_MIP = 18,
  TS_LODBIAS = 19,
  TS_ADDRESSW = 25,
};
constexpr DWORD kEqual = 3, kGreater = D3DCMP_GREATER;

// A preset under construction, in the words of the preset table.
struct Builder {
  // The builder holds nothing but this reference, so every setter writes straight into the preset.
  // Builders can be temporaries, and a chain needs no closing call, but the preset must outlive
  // the chain.
  enMaterialPreset& p;

  Builder& list(DWORD l) {
    p.renderList = l;
    return *this;
  }
  Builder& stages(DWORD n) {
    p.stages = n;
    return *this;
  }
  // Neither index is checked: stage and state must lie within the preset's stageStates array. A
  // later write to the same pair replaces the earlier one, which is how a preset overrides the
  // base.
  Builder& ts(DWORD stage, DWORD state, DWORD value) {
    p.stageStates[stage][state] = value;
    return *this;
  }
  Builder& rs(DWORD state, DWORD value) {
    p.renderStates[state] = value;
    return *this;
  }
  // Changes the operation alone; both arguments keep what the base or an earlier call in the chain
  // gave them.
  Builder& colour(DWORD s, DWORD op) { return ts(s, TS_COLOROP, op); }
  Builder& colour(DWORD s, DWORD op, DWORD a1, DWORD a2) {
    return ts(s, TS_COLOROP, op).ts(s, TS_COLORARG1, a1).ts(s, TS_COLORARG2, a2);
  }
  Builder& arg1(DWORD s, DWORD a) { return ts(s, TS_COLORARG1, a); }
  Builder& arg2(DWORD s, DWORD a) { return ts(s, TS_COLORARG2, a); }
  Builder& alpha(DWORD s, DWORD op) { return ts(s, TS_ALPHAOP, op); }
  Builder& alphaArg1(DWORD s, DWORD a) { return ts(s, TS_ALPHAARG1, a); }
  Builder& alphaArg2(DWORD s, DWORD a) { return ts(s, TS_ALPHAARG2, a); }
  Builder& linear(DWORD s) {
    return ts(s, TS_MAG, D3DTEXF_LINEAR)
        .ts(s, TS_MIN, D3DTEXF_LINEAR)
        .ts(s, TS_MIP, D3DTEXF_LINEAR);
  }
  Builder& magMinLinear(DWORD s) {
    return ts(s, TS_MAG, D3DTEXF_LINEAR).ts(s, TS_MIN, D3DTEXF_LINEAR);
  }
  // Besides point sampling this turns mip mapping off, so the top level of the texture is used at
  // every distance.
  Builder& point(DWORD s) {
    return ts(s, TS_MAG, D3DTEXF_POINT).ts(s, TS_MIN, D3DTEXF_POINT).ts(s, TS_MIP, D3DTEXF_NONE);
  }
  Builder& mip(DWORD s, DWORD f) { return ts(s, TS_MIP, f); }
  // Direct3D takes float states as the raw bits of the float in a DWORD, hence the bit cast: -1.2f
  // is stored as 0xBF99999A. An ordinary numeric conversion would lose the value.
  Builder& lodBias(DWORD s, float bias) { return ts(s, TS_LODBIAS, std::bit_cast<DWORD>(bias)); }
  Builder& address(DWORD s, DWORD mode) {
    return ts(s, TS_ADDRESSU, mode).ts(s, TS_ADDRESSV, mode);
  }
  // The factors are stored even when on is 0; they then have no effect until blending is switched
  // on.
  Builder& blend(DWORD src, DWORD dst, DWORD on) {
    return rs(RS_SRCBLEND, src).rs(RS_DESTBLEND, dst).rs(RS_ALPHABLEND, on);
  }
  Builder& opaque() { return blend(D3DBLEND_ONE, D3DBLEND_ZERO, 0); }
  // With the depth buffer off, Direct3D neither tests nor writes depth, so noZWrite is not needed
  // beside it.
  Builder& noDepth() { return rs(RS_ZENABLE, 0); }
  Builder& noCull() { return rs(RS_CULL, D3DCULL_NONE); }
  // Depth is still tested, so nearer geometry hides the surface, but the surface leaves no depth
  // behind for later draws.
  Builder& noZWrite() { return rs(RS_ZWRITE, 0); }
  // A pixel is kept when its alpha compares true against ref: with 0x20 and kGreater, alpha 33
  // passes and alpha 32 is dropped.
  Builder& alphaTest(DWORD ref, DWORD func) {
    return rs(RS_ALPHATEST, 1).rs(RS_ALPHAREF, ref).rs(RS_ALPHAFUNC, func);
  }
  Builder& textureFactor(DWORD v) { return rs(RS_TEXTUREFACTOR, v); }
  Builder& pointSize(float size) { return rs(RS_POINTSIZE, std::bit_cast<DWORD>(size)); }
};

}  // namespace

void enDevice::InitializeMaterials() {
  // The base every preset starts from: the device's defaults (the mirror
  // filled by SetDeviceDefaultState), a modulating, linear stage 0 and
  // alpha blending.
  enMaterialPreset base;
  // Must come before the builder below, which overrides single entries of these arrays; run later,
  // it would wipe those overrides out.
  fillDefaultStates(base.renderStates, base.stageStates);
  base.stages = 1;
  base.renderList = 2;
  {
    Builder b{base};
    b.colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE)
        .alpha(0, D3DTOP_SELECTARG1)
        .alphaArg1(0, D3DTA_TEXTURE)
        .alphaArg2(0, D3DTA_CURRENT)
        .linear(0)
        .address(0, D3DTADDRESS_WRAP)
        .ts(0, TS_ADDRESSW, D3DTADDRESS_WRAP)
        .ts(0, TS_TEXCOORD, 0)
        .blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1);
  }
  // Overwrites every preset with the whole base, so the chains below state differences alone and a
  // second call starts afresh. A change to the base reaches each preset that does not override it.
  for (auto& m : mMaterials) m = base;

  constexpr DWORD S1 = D3DTOP_SELECTARG1, S2 = D3DTOP_SELECTARG2, MOD = D3DTOP_MODULATE,
                  MOD2 = D3DTOP_MODULATE2X, ADD = D3DTOP_ADD;
  constexpr DWORD TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TF = D3DTA_TFACTOR;
  constexpr DWORD MIRROR = D3DTADDRESS_MIRROR, CLAMP = D3DTADDRESS_CLAMP;
  // Returns a builder on the array element itself, so a chain edits the stored preset in place and
  // has no result to assign.
  auto m = [this](int type) { return Builder{mMaterials[type]}; };

  m(0).stages(2).colour(1, MOD).linear(1).opaque();
  m(1).colour(0, MOD2).opaque().rs(RS_FOGCOLOR, 0xFFFBDD);
  m(2).opaque();
  m(3).list(8).point(0).noDepth().noCull();
  m(4).list(8)
      .colour(0, S1)
      .arg2(0, CUR)
      .point(0)
      .alphaTest(0xFF, kEqual)
      .blend(D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, 0)
      .rs(RS_LIGHTING, 0);
  m(5).colour(0, MOD2)
      .address(0, MIRROR)
      .colour(1, ADD, CUR, TEX)
      .address(1, CLAMP)
      .linear(1)
      .opaque()
      .rs(RS_FOG, 1)
      .rs(RS_FOGCOLOR, 0x114254);
  m(6).arg2(0, CUR).point(0).noDepth().noCull().opaque().pointSize(2.0f);
  m(7).list(7).colour(0, MOD2).alpha(0, MOD).alphaArg2(0, DIF).point(0).noZWrite();
  m(8).colour(0, S1).arg2(0, CUR);
  m(9).list(1).noDepth().blend(D3DBLEND_ONE, D3DBLEND_ONE, 1);
  // Stage 1 multiplies alpha by the texture factor's alpha and doubles it. The factor's 0x80 is
  // 128/255, and 2 x 0.502 is about 1, so this default leaves alpha nearly unchanged; smaller
  // factors fade the surface out.
  m(10)
      .list(3)
      .stages(2)
      .alphaArg1(0, DIF)
      .address(0, MIRROR)
      .colour(1, S2)
      .alpha(1, MOD2)
      .alphaArg2(1, TF)
      .linear(1)
      .noZWrite()
      .textureFactor(0x80000000);
  m(11).list(7).alpha(0, MOD).alphaArg2(0, DIF).address(0, CLAMP).noZWrite().noCull();
  m(12).list(8).colour(0, S1).arg2(0, CUR).point(0).noDepth();
  m(13).alphaArg2(0, DIF).noDepth().opaque();
  // The base selects alpha argument 1, here the texture factor, so alpha is a constant 0x60 =
  // 96/255. Under the base's blending about 38 percent of the surface colour is laid over the
  // background.
  m(14).list(7).alphaArg1(0, TF).textureFactor(0x60000000);
  m(15).list(8).arg2(0, CUR).point(0).noDepth().noCull().opaque().pointSize(3.0f);
  m(16).list(7).colour(0, MOD2).alpha(0, MOD).alphaArg1(0, DIF).alphaArg2(0, TEX).noZWrite();
  m(17).list(6).colour(0, MOD2).alphaTest(0x20, kGreater);
  // Just the destination factor is replaced; the source keeps the base's SRCALPHA. The result is
  // background plus colour times alpha, which can brighten the picture but not darken it.
  m(18)
      .list(7)
      .colour(0, MOD2)
      .alpha(0, MOD)
      .alphaArg2(0, DIF)
      .noZWrite()
      .rs(RS_DESTBLEND, D3DBLEND_ONE)
      .noCull();
  m(19)
      .list(1)
      .colour(0, S1, DIF, CUR)
      .mip(0, D3DTEXF_NONE)
      .noDepth()
      .alphaTest(0xFF, kEqual)
      .opaque()
      .noCull();
  m(20).list(6).mip(0, D3DTEXF_NONE).alphaTest(0x10, kGreater);
  m(21).list(6).colour(0, MOD2).alpha(0, MOD).alphaArg2(0, DIF).point(0).noZWrite();
  m(22).list(7).colour(0, S1).opaque();
  // The negative bias picks more detailed mip levels than the distance asks for, and the low alpha
  // reference drops nearly transparent pixels before they can write depth.
  m(23)
      .list(5)
      .alpha(0, MOD)
      .alphaArg2(0, DIF)
      .mip(0, D3DTEXF_POINT)
      .lodBias(0, -1.2f)
      .alphaTest(0x05, kGreater)
      .noCull();
  // Stage 1 passes the colour of stage 0 on unchanged, since it selects argument 1 and that is
  // CURRENT.
  m(24)
      .stages(2)
      .colour(0, S1)
      .arg2(0, CUR)
      .address(0, MIRROR)
      .mip(0, D3DTEXF_NONE)
      .colour(1, S1)
      .arg1(1, CUR)
      .alpha(1, S1)
      .linear(1)
      .rs(RS_SRCBLEND, D3DBLEND_SRCCOLOR)
      .rs(RS_DESTBLEND, D3DBLEND_ONE);
  m(25)
      .list(0)
      .stages(2)
      .colour(0, MOD2)
      .alphaArg1(0, DIF)
      .address(0, MIRROR)
      .colour(1, MOD2, CUR, TEX)
      .alpha(1, S1)
      .alphaArg1(1, CUR)
      .address(1, MIRROR)
      .magMinLinear(1);
  m(26).list(1).colour(0, S1, DIF, CUR).mip(0, D3DTEXF_NONE).noDepth().opaque().noCull();
  // Blending stays on from the base, giving source squared plus background times (1 - source):
  // black leaves the background as it is, and white covers it.
  m(27)
      .list(8)
      .colour(0, S1)
      .arg2(0, CUR)
      .point(0)
      .noDepth()
      .rs(RS_SRCBLEND, D3DBLEND_SRCCOLOR)
      .rs(RS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  m(28).list(9).point(0).noDepth().noCull();
  m(29)
      .list(4)
      .stages(2)
      .alphaArg1(0, DIF)
      .colour(1, S2)
      .alpha(1, MOD2)
      .alphaArg2(1, TF)
      .linear(1)
      .noZWrite()
      .textureFactor(0x80000000);
  m(30).arg2(0, CUR).point(0).noDepth().noCull().opaque().pointSize(4.5f);
  m(31).list(6).alpha(0, MOD).alphaArg2(0, DIF).address(0, CLAMP).noZWrite();
  m(32)
      .list(7)
      .alpha(0, MOD)
      .alphaArg2(0, DIF)
      .mip(0, D3DTEXF_POINT)
      .lodBias(0, -1.2f)
      .noZWrite()
      .alphaTest(0x05, kGreater)
      .noCull();
  m(33).list(9).alpha(0, MOD).alphaArg2(0, DIF).point(0).noDepth().noCull();
  m(34).list(9).stages(2).colour(1, MOD).linear(1).opaque().noCull();
  m(35).colour(0, MOD2).opaque().noCull().rs(RS_FOGCOLOR, 0xFFFBDD);
  // Stages 1 to 3 are given addressing and filters but no colour operation, so theirs comes from
  // the base. The two bump matrix entries are floats and pass as raw bits, like the bias.
  m(36)
      .stages(4)
      .colour(0, S1)
      .alphaArg1(0, TF)
      .address(0, MIRROR)
      .lodBias(0, -3.5f)
      .ts(1, TS_BUMP00, std::bit_cast<DWORD>(0.07f))
      .ts(1, TS_BUMP11, std::bit_cast<DWORD>(-0.07f))
      .address(1, MIRROR)
      .magMinLinear(1)
      .address(2, MIRROR)
      .linear(2)
      .address(3, MIRROR)
      .linear(3)
      .lodBias(3, -3.5f);
  // The reversed depth test draws pixels that lie farther away than what is already in the depth
  // buffer, so the surface shows where something covers it.
  m(37)
      .list(3)
      .colour(0, S1, DIF, CUR)
      .alphaArg1(0, DIF)
      .point(0)
      .opaque()
      .noCull()
      .rs(RS_ZFUNC, kGreater);
  // The copy must follow the chain for 25 and precede the one for 38. It brings over the list,
  // both stages and the blending, so later changes to 25 carry over to 38 as well.
  mMaterials[38] = mMaterials[25];
  m(38).stages(3).colour(2, MOD2, CUR, TEX).address(2, MIRROR).linear(2);
  m(39).list(8).colour(0, S1).arg2(0, CUR).alphaArg1(0, DIF).point(0);
  m(40)
      .stages(4)
      .colour(1, MOD)
      .linear(1)
      .colour(3, MOD)
      .linear(3)
      .colour(2, MOD)
      .arg2(2, DIF)
      .linear(2)
      .opaque();
  m(41).list(8).alpha(0, MOD).alphaArg2(0, DIF).point(0).noDepth();
}

HRESULT enDevice::apiApplyMaterial(EN_MATERIAL_TYPE type) {
  // Applying the current material again sends nothing, so states altered by other calls in the
  // meantime are not put back by it.
  if (type == mCurrentMaterial) return S_OK;
  // Guards the array index below; a refused type leaves the current material and all states
  // untouched.
  if (type >= EN_MATERIAL_COUNT) return E_INVALIDARG;
  mCurrentMaterial = type;
  const enMaterialPreset& p = mMaterials[type];
  for (DWORD s : ValidRenderStates) apiSetRenderState(s, p.renderStates[s]);
  // Keeps the loop inside the stage arrays should a preset name more stages than the device class
  // handles.
  const DWORD stages = p.stages < kStages ? p.stages : kStages;
  for (DWORD stage = 0; stage < stages; ++stage)
    for (DWORD s : ValidTextureStageStates) setStageState(stage, s, p.stageStates[stage][s]);
  // Direct3D stops at the first stage whose colour operation is DISABLE. A preset with 2 stages
  // sends 0 and 1 and disables stage 2, so leftovers of an earlier material there and above have
  // no effect. With all stages in use there is none left to disable.
  if (stages < kStages) setStageState(stages, TS_COLOROP, D3DTOP_DISABLE);
  return S_OK;
}

}  // namespace Windows
