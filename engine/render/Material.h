#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

// A renderer's own material. It is an Object so that a colour tween holds a handle that reads empty once the
// renderer that owns the material is gone.
class Material final : public Object {
public:
    explicit Material(Rgba color = {1, 1, 1, 1}) : mainColor(color) {}

    Rgba mainColor;
};

} // namespace Engine
