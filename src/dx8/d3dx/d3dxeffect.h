// The D3DX effect: an effect that does nothing (no effect files are used).
#pragma once

#include "dx8/core/unknown.h"
#include "dx8/d3d/d3d8.h"
#include "dx8/d3dx/d3dxbuffer.h"

namespace Windows {

using D3DXHANDLE = const char*;

// Lets code written against the D3DX effect interface run while no effect is loaded or applied.
// D3DXCreateEffect hands out an ID3DXEffectImp through an ID3DXEffect pointer, and calls reach its
// overrides by virtual dispatch. The overrides keep no state, so their order does not matter:
// Begin, Pass and End change nothing, and a Set is not seen by a later Get. A pure virtual method
// added here needs an override in ID3DXEffectImp too, or that class becomes abstract and the new
// in D3DXCreateEffect no longer compiles.
class ID3DXEffect : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(void* desc) = 0;
  virtual HRESULT GetParameterDesc(D3DXHANDLE parameter, void* desc) = 0;
  virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, void* desc) = 0;
  virtual HRESULT GetPassDesc(D3DXHANDLE technique, UINT pass, void* desc) = 0;
  virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;
  virtual HRESULT CloneEffect(IDirect3DDevice8* device, ID3DXEffect** effect) = 0;
  virtual HRESULT GetCompiledEffect(ID3DXBuffer** buffer) = 0;
  virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
  virtual HRESULT GetTechnique(D3DXHANDLE* technique) = 0;
  virtual HRESULT SetDword(D3DXHANDLE name, DWORD value) = 0;
  virtual HRESULT GetDword(D3DXHANDLE name, DWORD* value) = 0;
  virtual HRESULT SetFloat(D3DXHANDLE name, float value) = 0;
  virtual HRESULT GetFloat(D3DXHANDLE name, float* value) = 0;
  virtual HRESULT SetVector(D3DXHANDLE name, const void* vector) = 0;
  virtual HRESULT GetVector(D3DXHANDLE name, void* vector) = 0;
  virtual HRESULT SetMatrix(D3DXHANDLE name, const void* matrix) = 0;
  virtual HRESULT GetMatrix(D3DXHANDLE name, void* matrix) = 0;
  virtual HRESULT SetTexture(D3DXHANDLE name, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT GetTexture(D3DXHANDLE name, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT SetVertexShader(D3DXHANDLE name, DWORD handle) = 0;
  virtual HRESULT GetVertexShader(D3DXHANDLE name, DWORD* handle) = 0;
  virtual HRESULT SetPixelShader(D3DXHANDLE name, DWORD handle) = 0;
  virtual HRESULT GetPixelShader(D3DXHANDLE name, DWORD* handle) = 0;
  virtual HRESULT SetString(D3DXHANDLE name, const char* text) = 0;
  virtual HRESULT GetString(D3DXHANDLE name, const char** text) = 0;
  virtual BOOL IsParameterUsed(D3DXHANDLE name) = 0;
  virtual HRESULT Validate() = 0;
  virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
  virtual HRESULT Pass(UINT pass) = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

// A new effect that does nothing (one reference) in *effect; *errors, when
// given, is set to null. 0.
HRESULT D3DXCreateEffect(IDirect3DDevice8* device, const void* data, UINT size,
                         ID3DXEffect** effect, ID3DXBuffer** errors);

}  // namespace Windows

namespace Quarn {

// Every operation does nothing and returns 0.
class ID3DXEffectImp : public UnknownImp<Windows::ID3DXEffect> {
 public:
  // The 0 reads as success although *device is not written and no reference is handed out, so a
  // caller finds there whatever it stored before the call.
  Windows::HRESULT GetDevice(Windows::IDirect3DDevice8**) override { return 0; }
  Windows::HRESULT GetDesc(void*) override { return 0; }
  Windows::HRESULT GetParameterDesc(Windows::D3DXHANDLE, void*) override { return 0; }
  Windows::HRESULT GetTechniqueDesc(Windows::D3DXHANDLE, void*) override { return 0; }
  Windows::HRESULT GetPassDesc(Windows::D3DXHANDLE, Windows::UINT, void*) override { return 0; }
  // *next is not written, so a loop that walks techniques until *next is null depends on the value
  // the caller put there itself.
  Windows::HRESULT FindNextValidTechnique(Windows::D3DXHANDLE, Windows::D3DXHANDLE*) override {
    return 0;
  }
  // No second effect is made: unlike D3DXCreateEffect, this leaves *effect as it was, and there is
  // no new reference to release.
  Windows::HRESULT CloneEffect(Windows::IDirect3DDevice8*, Windows::ID3DXEffect**) override {
    return 0;
  }
  Windows::HRESULT GetCompiledEffect(Windows::ID3DXBuffer**) override { return 0; }
  Windows::HRESULT SetTechnique(Windows::D3DXHANDLE) override { return 0; }
  Windows::HRESULT GetTechnique(Windows::D3DXHANDLE*) override { return 0; }
  // The value is dropped: after SetDword(name, 5), GetDword reports 0 as its status and leaves the
  // caller's variable alone.
  Windows::HRESULT SetDword(Windows::D3DXHANDLE, Windows::DWORD) override { return 0; }
  Windows::HRESULT GetDword(Windows::D3DXHANDLE, Windows::DWORD*) override { return 0; }
  Windows::HRESULT SetFloat(Windows::D3DXHANDLE, float) override { return 0; }
  Windows::HRESULT GetFloat(Windows::D3DXHANDLE, float*) override { return 0; }
  Windows::HRESULT SetVector(Windows::D3DXHANDLE, const void*) override { return 0; }
  Windows::HRESULT GetVector(Windows::D3DXHANDLE, void*) override { return 0; }
  Windows::HRESULT SetMatrix(Windows::D3DXHANDLE, const void*) override { return 0; }
  Windows::HRESULT GetMatrix(Windows::D3DXHANDLE, void*) override { return 0; }
  // No pointer is kept and no reference added, so the effect does not prolong the texture's life.
  Windows::HRESULT SetTexture(Windows::D3DXHANDLE, Windows::IDirect3DBaseTexture8*) override {
    return 0;
  }
  Windows::HRESULT GetTexture(Windows::D3DXHANDLE, Windows::IDirect3DBaseTexture8**) override {
    return 0;
  }
  Windows::HRESULT SetVertexShader(Windows::D3DXHANDLE, Windows::DWORD) override { return 0; }
  Windows::HRESULT GetVertexShader(Windows::D3DXHANDLE, Windows::DWORD*) override { return 0; }
  Windows::HRESULT SetPixelShader(Windows::D3DXHANDLE, Windows::DWORD) override { return 0; }
  Windows::HRESULT GetPixelShader(Windows::D3DXHANDLE, Windows::DWORD*) override { return 0; }
  Windows::HRESULT SetString(Windows::D3DXHANDLE, const char*) override { return 0; }
  Windows::HRESULT GetString(Windows::D3DXHANDLE, const char**) override { return 0; }
  // This 0 is a BOOL and not a status: it reads as false, so a caller is told that the parameter
  // is not used.
  Windows::BOOL IsParameterUsed(Windows::D3DXHANDLE) override { return 0; }
  Windows::HRESULT Validate() override { return 0; }
  // *passes is not written. A caller that sets its count to 0 first runs its pass loop zero times;
  // with 1 it runs once, and Pass does nothing.
  Windows::HRESULT Begin(Windows::UINT*, Windows::DWORD) override { return 0; }
  Windows::HRESULT Pass(Windows::UINT) override { return 0; }
  Windows::HRESULT End() override { return 0; }
  // The effect holds no device resources, so there is nothing to let go here or to make again in
  // OnResetDevice.
  Windows::HRESULT OnLostDevice() override { return 0; }
  Windows::HRESULT OnResetDevice() override { return 0; }
};

}  // namespace Quarn
