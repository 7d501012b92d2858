#pragma once

#include "engine/scene/FieldInfo.h"

#include <optional>
#include <string>

namespace Helpers {

// Colour names for coloured debug output (rich-text colour values).
class DebugHelpers {
public:
    static constexpr const char* COLOR_GOOD = "green";
    static constexpr const char* COLOR_BAD = "red";
    static constexpr const char* COLOR_DEPENDENCY = "#deb887ff";
    static constexpr const char* COLOR_EVENT = "#00ffffff";
    static constexpr const char* COLOR_INIT = "#bcee68ff";
    static constexpr const char* COLOR_DEINIT = "#c41e3aff";

    // The debug text of a field's current value on instance: a primitive's ordinary text, a text itself
    // (absent stays absent), a collection's element count, "NULL" for an absent reference, the short declared
    // type name for a present one, and the full declared type name for anything else. The field is a registered
    // one (ComponentTypeInfo::fields) or any member described by FieldInfo::Of. Public so that debug views can
    // call it; nothing in the class itself does.
    static std::optional<std::string> ValueToString(const Engine::FieldInfo& fieldInfo,
                                                    const Engine::Component& instance);
};

} // namespace Helpers
