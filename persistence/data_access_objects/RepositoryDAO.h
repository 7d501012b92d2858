#pragma once

#include "engine/core/Value.h"
#include "persistence/data_access_objects/TypeDescriptor.h"

namespace Persistence::DataAccessObjects {

// A value together with its declared type, as it passes between a state serializer and its repository.
struct RepositoryDAO {
    const TypeDescriptor* DataType = nullptr;
    Engine::Value Data;
};

} // namespace Persistence::DataAccessObjects
