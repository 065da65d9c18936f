// The builder whose scripts are not in the table yet: it runs its frame with
// no scripts, so the root builder's order and the summary stand.
#include "scenescripts/builder.h"
#include "scene/node/transform.h"

namespace Windows {

void enTransform::InitializeScriptSets_9() { ScriptTable::runBuilder(9, {}); }

}  // namespace Windows
