/*
 * Checks an index against a list's size, for vectors of Value and any other sized range.
 */
#pragma once

#include "engine/core/Value.h"

#include <ranges>
#include <vector>

namespace Helpers {

class IListExtensionMethods {
public:
    // True exactly when 0 <= index < the element count.
    static bool IsWithinRange(const std::vector<Engine::Value>& list, int index) { return InRange(list.size(), index); }

    template <std::ranges::sized_range List>
    static bool IsWithinRange(const List& list, int index)
    {
        return InRange(static_cast<std::size_t>(std::ranges::size(list)), index);
    }

private:
    // The sign is tested before the cast to unsigned. With 3 elements, 0 to 2 pass while -1 and 3
    // fail; an empty list accepts no index.
    static bool InRange(std::size_t count, int index) { return index >= 0 && static_cast<std::size_t>(index) < count; }
};

} // namespace Helpers
