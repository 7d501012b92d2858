/*
 * Setters for the value and for both bounds end in Store, which clamps and raises the event.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Math.h"

#include <algorithm>

namespace Engine {

void Slider::SetValue(float newValue) { Store(newValue); }

void Slider::SetMinValue(float newMin)
{
    minValue = newMin;
    // With range 0 to 1 and value 0, a new minimum of 3 gives range 3 to 3 and value 3.
    maxValue = std::max(maxValue, newMin);
    Store(value);
}

void Slider::SetMaxValue(float newMax)
{
    maxValue = newMax;
    minValue = std::min(minValue, newMax);
    Store(value);
}

void Slider::Store(float newValue)
{
    const float clamped = Math::Clamp(newValue, minValue, maxValue);
    if (clamped == value)
        return;
    // Stored first, so that a handler reading Value sees the new one.
    value = clamped;
    OnValueChanged.Raise(value);
}

} // namespace Engine
