#include "engine/core/PortableMath.h"

#include <cmath>

namespace Engine::Math {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
// pi / 2 in three parts whose products with a whole quadrant count of up to about 2^20 are exact, so that the
// reduced argument keeps its accuracy (Cody and Waite).
constexpr double kHalfPi1 = 1.5707963267341256e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kTwoOverPi = 0.63661977236758134308;

// Taylor series on [-pi/4, pi/4], evaluated from the smallest term up.
double SinReduced(double r)
{
    const double r2 = r * r;
    double sum = 1.0 / 1307674368000.0; // 1/15!
    sum = sum * r2 - 1.0 / 6227020800.0;
    sum = sum * r2 + 1.0 / 39916800.0;
    sum = sum * r2 - 1.0 / 362880.0;
    sum = sum * r2 + 1.0 / 5040.0;
    sum = sum * r2 - 1.0 / 120.0;
    sum = sum * r2 + 1.0 / 6.0;
    return r - r * r2 * sum;
}

double CosReduced(double r)
{
    const double r2 = r * r;
    double sum = -1.0 / 20922789888000.0; // 1/16!
    sum = sum * r2 + 1.0 / 87178291200.0;
    sum = sum * r2 - 1.0 / 479001600.0;
    sum = sum * r2 + 1.0 / 3628800.0;
    sum = sum * r2 - 1.0 / 40320.0;
    sum = sum * r2 + 1.0 / 720.0;
    sum = sum * r2 - 1.0 / 24.0;
    sum = sum * r2 + 0.5;
    return 1.0 - r2 * sum;
}

// The reduced argument and its quadrant.
double Reduce(double x, long& quadrant)
{
    const double k = std::nearbyint(x * kTwoOverPi);
    quadrant = static_cast<long>(k);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan on [-1, 1]: two halvings of the angle (atan x = 2 atan(x / (1 + sqrt(1 + x^2)))) bring |x| under
// 0.2, where the series converges fast.
double AtanReduced(double x)
{
    for (int i = 0; i < 2; ++i)
        x = x / (1.0 + std::sqrt(1.0 + x * x));
    const double x2 = x * x;
    double sum = 0;
    for (int n = 23; n >= 3; n -= 2)
        sum = (((n / 2) % 2 == 0) ? 1.0 : -1.0) / n + x2 * sum;
    return 4.0 * (x + x * x2 * sum);
}

} // namespace

double Sin(double radians)
{
    if (!std::isfinite(radians))
        return radians - radians; // NaN
    long quadrant = 0;
    const double r = Reduce(radians, quadrant);
    switch (quadrant & 3) {
    case 0: return SinReduced(r);
    case 1: return CosReduced(r);
    case 2: return -SinReduced(r);
    default: return -CosReduced(r);
    }
}

double Cos(double radians)
{
    if (!std::isfinite(radians))
        return radians - radians;
    long quadrant = 0;
    const double r = Reduce(radians, quadrant);
    switch (quadrant & 3) {
    case 0: return CosReduced(r);
    case 1: return -SinReduced(r);
    case 2: return -CosReduced(r);
    default: return SinReduced(r);
    }
}

double Atan(double x)
{
    if (std::isnan(x))
        return x;
    if (std::fabs(x) <= 1.0)
        return AtanReduced(x);
    if (std::isinf(x))
        return x > 0 ? kHalfPi : -kHalfPi;
    return (x > 0 ? kHalfPi : -kHalfPi) - AtanReduced(1.0 / x);
}

double Atan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    if (x == 0 && y == 0)
        return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (std::fabs(y) <= std::fabs(x)) {
        const double angle = AtanReduced(y / x);
        if (x > 0)
            return angle;
        return y < 0 || (y == 0 && std::signbit(y)) ? angle - kPi : angle + kPi;
    }
    const double angle = -AtanReduced(x / y);
    return y > 0 ? angle + kHalfPi : angle - kHalfPi;
}

double Asin(double x)
{
    if (std::isnan(x))
        return x;
    x = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x)
{
    if (std::isnan(x))
        return x;
    x = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

} // namespace Engine::Math
