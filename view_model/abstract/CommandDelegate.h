#pragma once

#include "engine/core/Delegate.h"
#include "engine/core/Value.h"

#include <vector>

namespace ViewModel::Abstract {

// A command a view invokes to report back into the model.
using CommandDelegate = Engine::Delegate<>;
// The meaning of each position of args is fixed by the command that publishes it.
using CommandWithArgsDelegate = Engine::Delegate<const std::vector<Engine::Value>&>;

} // namespace ViewModel::Abstract
