// The builders whose scripts are not in the table yet: each runs its frame
// with no scripts, so the root builder's order and the summary stand.
#include "scenescripts/builder.h"
#include "scene/node/transform.h"

namespace Windows {

void enTransform::InitializeScriptSets_2() { ScriptTable::runBuilder(2, {}); }
void enTransform::InitializeScriptSets_8() { ScriptTable::runBuilder(8, {}); }

}  // namespace Windows
