#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// The back buffer of the current OpenGL context: take it after drawing and before swapping, when it still holds
// the frame.
class Screenshot {
public:
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba; // bottom row first, as OpenGL reads it
    };

    struct [[nodiscard]] Result {
        std::string error; // empty on success
        bool Ok() const { return error.empty(); }
    };

    // The current viewport's pixels. Empty without a current context.
    static Image Capture();
    // Writes the current viewport as a PNG file.
    static Result Write(const std::string& path);
    static Result Write(const Image& image, const std::string& path);
};

} // namespace Engine
