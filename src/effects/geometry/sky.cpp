// The sky's start values.
#include "effects/geometry/sky.h"

namespace Windows {

enSky::enSky() {
  setClassID(ENCLASS_GEOMETRY);
  SkinNationality = EN_TEXTURESKIN_NATION0;
  LastProjectedPosition = D3DXVECTOR3(kNeverProjected, kNeverProjected, kNeverProjected);
}

}  // namespace Windows
