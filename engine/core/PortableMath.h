#pragma once

namespace Engine::Math {

// Sine, cosine and their inverses with the same bits on every machine and in the browser. C libraries round
// these differently, so a simulation that called them would part between builds; these use only addition,
// multiplication, division and square roots, which IEEE 754 rounds alike everywhere. Accurate to about 1e-15
// relative to the true value (arguments in radians; sines and cosines of arguments up to 1e6).
double Sin(double radians);
double Cos(double radians);
double Atan(double x);
double Atan2(double y, double x); // (0, 0) gives 0, as the C library's does
double Asin(double x);            // x clamped to [-1, 1]
double Acos(double x);            // x clamped to [-1, 1]

inline float Sin(float radians) { return static_cast<float>(Sin(static_cast<double>(radians))); }
inline float Cos(float radians) { return static_cast<float>(Cos(static_cast<double>(radians))); }
inline float Atan2(float y, float x) { return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x))); }
inline float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }
inline float Acos(float x) { return static_cast<float>(Acos(static_cast<double>(x))); }

} // namespace Engine::Math
