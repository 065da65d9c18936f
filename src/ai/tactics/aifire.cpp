// Fire plans of the first opponent.
#include "ai/tactics/aifire.h"

namespace Windows {

aiFire::~aiFire() {
  for (aiMove* m = pMove; m;) {
    aiMove* parent = m->pParent;
    delete m;
    m = parent;
  }
}

double aiFire::GetFinalEst() const {
  return dEstimate + (pMove ? pMove->dNegative + pMove->dPositive : 0.0);
}

}  // namespace Windows
