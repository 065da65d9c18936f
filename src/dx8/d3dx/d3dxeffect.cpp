// The effect that does nothing.
#include "dx8/d3dx/d3dxeffect.h"

namespace Windows {

HRESULT D3DXCreateEffect(IDirect3DDevice8*, const void*, UINT, ID3DXEffect** effect,
                         ID3DXBuffer** errors) {
  if (errors) *errors = nullptr;
  if (effect) *effect = new Quarn::ID3DXEffectImp;
  return 0;
}

}  // namespace Windows
