#pragma once

namespace Engine {

// Marks a class that creates objects on the container's behalf; the container asks nothing of it.
class IFactory {
public:
    virtual ~IFactory() = default;
};

} // namespace Engine
