#pragma once

namespace Model::Abstract {

// Releases whatever the object holds (values, callbacks, subscribers); the object stays usable afterwards.
class ICleanupable {
public:
    virtual ~ICleanupable() = default;
    virtual void Cleanup() = 0;
};

} // namespace Model::Abstract
