#pragma once

namespace Model::Observable {

// Re-reads a value from its source and notifies only when the source changed.
class IValuePollable {
public:
    virtual ~IValuePollable() = default;
    virtual void Poll() = 0;
};

} // namespace Model::Observable
