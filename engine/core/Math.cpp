/*
 * Vector, scalar and quaternion helpers over glm, with angles in degrees at the interface and
 * radians inside. The trigonometric calls go through the portable versions, which the rotations
 * share. Inputs without a direction give a fixed answer, such as a zero vector, the identity or an
 * angle of 0, instead of a division by zero.
 */
#include "engine/core/Math.h"

#include "engine/core/PortableMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Math {

namespace {

// glm's slerp, with the sines and the arc cosine that give the same bits on every build.
Quat PortableSlerp(Quat x, Quat y, float a)
{
    Quat z = y;
    float cosTheta = glm::dot(x, y);
    // A quaternion and its negative are the same rotation; flipping one makes the turn go the
    // short way.
    if (cosTheta < 0) {
        z = -y;
        cosTheta = -cosTheta;
    }
    // Near 1 the sine of the angle nears zero and cannot be divided by, so the components are
    // mixed linearly.
    if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon())
        return Quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a), glm::mix(x.z, z.z, a));
    const float angle = Acos(cosTheta);
    return (Sin((1.0f - a) * angle) * x + Sin(a * angle) * z) / Sin(angle);
}

} // namespace

Vec2 Normalize(Vec2 v)
{
    float length = glm::length(v);
    return length > kNormalizeEpsilon ? v / length : Vec2(0);
}

Vec3 Normalize(Vec3 v)
{
    float length = glm::length(v);
    return length > kNormalizeEpsilon ? v / length : Vec3(0);
}

float Length(Vec3 v) { return glm::length(v); }
float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
float Distance(Vec2 a, Vec2 b) { return glm::length(a - b); }

float Clamp(float value, float min, float max) { return std::min(std::max(value, min), max); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
int Clamp(int value, int min, int max) { return std::min(std::max(value, min), max); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta)
{
    // Returning the target itself prevents overshoot: from 3 to 10 by 4 gives 7, then exactly 10.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta)
{
    Vec3 delta = target - current;
    float distance = glm::length(delta);
    // The zero test matters for a negative step, which moves away from the target and would
    // otherwise divide by zero.
    if (distance <= maxDistanceDelta || distance == 0.0f)
        return target;
    return current + delta / distance * maxDistanceDelta;
}

// floor makes negatives wrap upwards: -1 with length 3 gives -1 + 3 = 2. The clamp catches
// rounding just outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

Quat LookRotation(Vec3 forward, Vec3 up)
{
    Vec3 f = Normalize(forward);
    if (f == Vec3(0))
        return Identity;
    // up need not be perpendicular to forward; the second cross product below rebuilds it so that
    // the basis is orthogonal.
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) <= kNormalizeEpsilon) {
        // Looking straight along up: the shortest arc from +z.
        return glm::rotation(Forward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

float Angle(Quat a, Quat b)
{
    // The dot is the cosine of half the angle. Its sign is dropped because q and -q are one
    // rotation, and the cap keeps rounding from leaving Acos's domain.
    float dot = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, which RotateTowards takes as having
    // arrived.
    return dot > 1.0f - 0.000001f ? 0.0f : 2.0f * Acos(dot) * kRadToDeg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees)
{
    float angle = Angle(from, to);
    if (angle == 0.0f || maxDegrees >= angle)
        return to;
    // With 40 degrees to go and a limit of 10, this goes a quarter of the way.
    return PortableSlerp(from, to, maxDegrees / angle);
}

Quat Slerp(Quat a, Quat b, float t) { return PortableSlerp(a, b, Clamp01(t)); }

Quat Nlerp(Quat a, Quat b, float t)
{
    t = Clamp01(t);
    if (glm::dot(a, b) < 0)
        b = -b;
    // Follows the same arc as Slerp without trigonometry, but not at an even speed.
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                               a.z + (b.z - a.z) * t));
}

Quat AngleAxis(float degrees, Vec3 axis)
{
    const float half = degrees * kDegToRad * 0.5f;
    const float sine = Sin(half);
    const Vec3 unit = Normalize(axis);
    return Quat(Cos(half), unit.x * sine, unit.y * sine, unit.z * sine);
}

Quat Euler(Vec3 degrees)
{
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    return AngleAxis(degrees.y, Up) * AngleAxis(degrees.x, Right) * AngleAxis(degrees.z, Forward);
}

Vec3 ToEuler(Quat q)
{
    // Inverse of Euler(): rotation = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(q);
    // For this order the element is minus the sine of the pitch; rounding can push it past 1,
    // hence the clamp.
    float sx = -m[2][1];
    float x = Asin(Clamp(sx, -1.0f, 1.0f));
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Close to straight up or down, yaw and roll turn about the same axis, so yaw takes both:
        // pitch 90, yaw 50, roll 20 comes back as yaw 30, roll 0.
        y = Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
    return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}

Quat Inverse(Quat q) { return glm::inverse(q); }
Vec3 Rotate(Quat q, Vec3 v) { return q * v; }

float Angle(Vec3 from, Vec3 to)
{
    // Neither vector needs unit length; if either is nearly zero the angle is reported as 0.
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f)
        return 0.0f;
    return Acos(Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f)) * kRadToDeg;
}

} // namespace Engine::Math
