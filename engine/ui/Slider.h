#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Engine {

// A user-interface slider. Its value always lies within [MinValue, MaxValue]; OnValueChanged is raised with the
// new value whenever the value actually changes, including when a new bound moves it.
class Slider final : public Component {
public:
    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    float Value() const { return value; }

    void SetValue(float newValue);
    // A bound that passes the other one drags it along.
    void SetMinValue(float newMin);
    void SetMaxValue(float newMax);

    Event<float> OnValueChanged;

private:
    void Store(float newValue);

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
};

} // namespace Engine
