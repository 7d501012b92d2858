/*
 * Checks that Screenshot::Write reports failures as error texts in its result: no current OpenGL
 * context, an unusable image, a missing folder. A last write of one valid pixel shows that the
 * same call can succeed and create its file.
 */
#include "engine/window/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Screenshot, FailuresComeBackAsClearErrors)
{
    // No window in this test: nothing is current.
    EXPECT_EQ(Engine::Screenshot::Write("shot.png").error,
              "[Screenshot] Nothing to capture: no OpenGL context is current; open a window first");
    // The name is relative, so a shot.png already lying in the working directory would fail this
    // check.
    EXPECT_FALSE(std::filesystem::exists("shot.png"));

    EXPECT_EQ(Engine::Screenshot::Write(Engine::Screenshot::Image{}, "shot.png").error,
              "[Screenshot] Nothing to write: the image is empty");
    // 2x2 pixels of 4 bytes need 16; one byte short, the image is refused like an empty one.
    const Engine::Screenshot::Image torn{2, 2, std::vector<std::uint8_t>(15)};
    EXPECT_EQ(Engine::Screenshot::Write(torn, "shot.png").error, "[Screenshot] Nothing to write: the image is empty");

    const Engine::Screenshot::Image image{1, 1, {255, 0, 0, 255}};
    const std::string missing = testing::TempDir() + "no-such-folder-for-shots/shot.png";
    EXPECT_EQ(Engine::Screenshot::Write(image, missing).error,
              "[Screenshot] Could not write \"" + missing + "\": check that its folder exists and is writable");

    const std::string path = testing::TempDir() + "Screenshot_pixel.png";
    EXPECT_TRUE(Engine::Screenshot::Write(image, path).Ok());
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
}
