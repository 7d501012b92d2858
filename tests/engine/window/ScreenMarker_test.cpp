/*
 * Checks PlaceScreenMarker, which turns a clip-space point into a marker position on the screen
 * and a direction towards the point. A point inside the inset border is marked where it shows;
 * otherwise the marker goes where the line from the screen's centre towards the point meets that
 * border. The cases cover points beyond the edges, in the margin, behind the eye and on its plane,
 * and margins that are uneven or too large.
 */
#include "engine/window/ScreenMarker.h"

#include <gtest/gtest.h>

using Engine::PlaceScreenMarker;
using Engine::Vec2;

namespace {

constexpr Vec2 kScreen{800, 400};
// Puts the border at 50 and 750 across and at 50 and 350 down.
constexpr Engine::ScreenInset kMargin{50, 50, 50, 50};

} // namespace

TEST(ScreenMarker, APointOnScreenIsMarkedWhereItShowsAndOneOffScreenOnTheInsetBorderTowardsIt)
{
    struct Case {
        const char* what;
        glm::vec4 clip;
        bool onScreen;
        Vec2 position;
    };
    // In the second case (0.5, -0.5) / 2 = (0.25, -0.25), which lands at 400 + 0.25 * 400 = 500
    // and 200 + 0.25 * 200 = 250.
    const Case cases[] = {
        {"centre", {0, 0, 0.5f, 1}, true, {400, 200}},
        {"inside the margin's border", {0.5f, -0.5f, 0.5f, 2}, true, {500, 250}},
        {"far right", {3, 0, 0.5f, 1}, false, {750, 200}},
        {"far below", {0, -5, 0.5f, 1}, false, {400, 350}},
        // Along the line to (400 + 1200, 200 - 600): the top border is met first, at a quarter of the way.
        {"up and right", {3, 3, 0.5f, 1}, false, {700, 50}},
        {"right, in the margin", {0.95f, 0, 0.5f, 1}, false, {750, 200}},
        // Behind the eye a point still lies to its own side; dividing by w would mirror it to the left.
        {"behind, right", {1, 0, 0.5f, -1}, false, {750, 200}},
        {"behind, in the middle", {0.1f, 0, 0.5f, -1}, false, {750, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Engine::ScreenMarker marker = PlaceScreenMarker(c.clip, kScreen, kMargin);
        EXPECT_EQ(marker.onScreen, c.onScreen);
        EXPECT_NEAR(marker.position.x, c.position.x, 0.01f);
        EXPECT_NEAR(marker.position.y, c.position.y, 0.01f);
        // Must hold for the centre case too, where the offset has no length to normalise.
        EXPECT_NEAR(glm::length(marker.direction), 1, 1e-4f);
    }
}

TEST(ScreenMarker, DirectionPointsFromTheCentreTowardsThePointEvenOnTheEyesPlane)
{
    const Engine::ScreenMarker right = PlaceScreenMarker({3, 0, 0.5f, 1}, kScreen, kMargin);
    EXPECT_NEAR(right.direction.x, 1, 1e-4f);
    EXPECT_NEAR(right.direction.y, 0, 1e-4f);
    // w is 0, so dividing by it could not give a position; x and y alone have to decide the
    // direction.
    const Engine::ScreenMarker up = PlaceScreenMarker({0, 1, 0.5f, 0}, kScreen, kMargin);
    EXPECT_FALSE(up.onScreen);
    EXPECT_NEAR(up.direction.y, -1, 1e-4f) << "screen y grows downwards";
    EXPECT_NEAR(up.position.y, 50, 0.01f);
}

TEST(ScreenMarker, UnequalMarginsKeepTheMarkerClearOfThePanelsAndTooWideOnesLeaveAPoint)
{
    // The last value is the bottom margin: 400 - 150 puts that border at 250.
    const Engine::ScreenInset panels{20, 60, 20, 150};
    const Engine::ScreenMarker below = PlaceScreenMarker({0, -5, 0.5f, 1}, kScreen, panels);
    EXPECT_FALSE(below.onScreen);
    EXPECT_NEAR(below.position.y, 250, 0.01f);
    const Engine::ScreenMarker inMargin = PlaceScreenMarker({0, -0.5f, 0.5f, 1}, kScreen, panels);
    EXPECT_FALSE(inMargin.onScreen) << "300 is below the bottom margin's border at 250";
    EXPECT_NEAR(inMargin.position.y, 250, 0.01f);
    const Engine::ScreenMarker left = PlaceScreenMarker({-3, 0, 0.5f, 1}, kScreen, panels);
    EXPECT_NEAR(left.position.x, 20, 0.01f);

    // The bottom border would be at 400 - 900 = -500, above the centre; the marker stops 1 below
    // the centre's 200 instead.
    const Engine::ScreenMarker squeezed = PlaceScreenMarker({0, -5, 0.5f, 1}, kScreen, {0, 0, 0, 900});
    EXPECT_NEAR(squeezed.position.y, 201, 0.01f);
}
