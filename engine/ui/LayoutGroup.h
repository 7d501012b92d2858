#pragma once

#include "engine/scene/Component.h"

namespace Engine {

class Canvas;

// A user-interface node that arranges its children; it belongs under a canvas.
class LayoutGroup final : public Component {
public:
    // The nearest canvas above, or none.
    Canvas* GetCanvas() const;

    // A layout node outside any canvas is a wiring mistake: logged, and it stays as it is.
    void OnActivation() override;
};

} // namespace Engine
