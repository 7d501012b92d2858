#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace Gameplay {

// Keeps its own node at a fixed horizontal offset from the target and at a fixed height, after every frame so
// that it sees the target where the frame left it. The offset comes from the two designer-entered reference
// positions, once, on start; the camera's rotation is never touched.
class CameraFollow : public Engine::Component {
public:
    Engine::Ref<Engine::Node> target;
    Engine::Vec3 targetPos{0};
    Engine::Vec3 camPos{0};

    Engine::Vec3 Offset() const { return offset; }
    float Ypos() const { return ypos; }

    void OnStart() override;
    void AfterEveryFrame() override;

private:
    Engine::Vec3 offset{0};
    float ypos = 0;
};

} // namespace Gameplay
