/*
 * Turns a wheel each frame by how far a locator node moved since the previous frame, counting only
 * the part along a forward direction.
 */
#include "view/WheelSpinningView.h"

namespace View {

namespace {

Engine::Vec3 AxisVector(EAxis axis)
{
    switch (axis) {
    case EAxis::X:
        return Engine::Math::Right;
    case EAxis::Y:
        return Engine::Math::Up;
    case EAxis::Z:
        return Engine::Math::Forward;
    }
    return Engine::Math::Right;
}

} // namespace

void WheelSpinningView::OnCreation()
{
    // Without this start value the first frame would measure travel from the origin.
    lastPosition = distanceLocatorTransform->Position();
    circumference = wheelRadius * 6.2831855f;
}

void WheelSpinningView::EveryFrame()
{
    Engine::Vec3 delta = distanceLocatorTransform->Position() - lastPosition;
    float m = glm::length(delta);
    // Travel of 0.0001 or less is dropped, not carried over: very slow motion never turns the wheel.
    if (m > 0.0001f) {
        Engine::Vec3 n = Engine::Math::Normalize(delta);
        Engine::Vec3 f = forwardTransform->Forward();
        float dot = n.x * f.x + n.y * f.y + n.z * f.z;
        // Share of a full turn, in degrees: with radius 0.5, moving 0.785 straight forward gives
        // 0.25 turns, or 90.
        float angle = ((m / circumference) * dot) * 2.0f * 3.1415927f * 57.29578f;
        if (reverse)
            angle = -angle;
        Engine::Node& wheel = *wheelTransform;
        // Multiplying on the right turns the wheel about its own local axis.
        wheel.SetLocalRotation(wheel.LocalRotation() * Engine::Math::AngleAxis(angle, AxisVector(axis)));
    }
    lastPosition = distanceLocatorTransform->Position();
}

} // namespace View
