#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace Engine {

// Left-handed convention of the scene: +x right, +y up, +z forward.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

namespace Math {

inline constexpr float kNormalizeEpsilon = 0.00001f;
inline constexpr float kDegToRad = 0.01745329251994329577f;
inline constexpr float kRadToDeg = 57.2957795130823208768f;

inline const Vec3 Up{0, 1, 0};
inline const Vec3 Forward{0, 0, 1};
inline const Vec3 Right{1, 0, 0};
inline const Quat Identity{1, 0, 0, 0};

// Length 0.00001 or less gives the zero vector.
Vec2 Normalize(Vec2 v);
Vec3 Normalize(Vec3 v);
float Length(Vec3 v);
float Distance(Vec3 a, Vec3 b);
float Distance(Vec2 a, Vec2 b);

float Clamp(float value, float min, float max);
float Clamp01(float value);
int Clamp(int value, int min, int max);
float Lerp(float a, float b, float t); // t clamped to [0, 1]
Vec3 Lerp(Vec3 a, Vec3 b, float t);    // t clamped to [0, 1]
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
float Repeat(float t, float length);

// Rotation that turns +z onto forward, keeping up as near to +y as it can. A zero forward gives the identity;
// a forward parallel to up turns +z onto it with +y taken as the rotation of the forward axis.
Quat LookRotation(Vec3 forward, Vec3 up = Up);
// Angle between two rotations in degrees, from 0 to 180.
float Angle(Quat a, Quat b);
// Steps from towards to by at most maxDegrees; a negative step turns away.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Quat Slerp(Quat a, Quat b, float t); // t clamped
Quat Nlerp(Quat a, Quat b, float t); // normalised linear interpolation, t clamped
Quat AngleAxis(float degrees, Vec3 axis);
// Degrees about z, then x, then y, as scene data writes rotations.
Quat Euler(Vec3 degrees);
Vec3 ToEuler(Quat rotation);
Quat Inverse(Quat q);
Vec3 Rotate(Quat q, Vec3 v);
// Unsigned angle between two vectors in degrees.
float Angle(Vec3 from, Vec3 to);

} // namespace Math
} // namespace Engine
