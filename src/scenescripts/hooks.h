// How engine start-up reaches the root builder: engine hooks whose
// initializeScriptSets builds the built-in script table. The services above
// derive their engine hooks from this class.
#pragma once

#include "engine/core/enginehooks.h"

namespace Windows {

class enScriptTableHooks : public enEngineHooks {
 public:
  // Runs enTransform::InitializeScriptSets.
  void initializeScriptSets() override;
};

}  // namespace Windows
