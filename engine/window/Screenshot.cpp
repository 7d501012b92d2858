/*
 * Reads the current viewport's pixels back from OpenGL and writes them as a PNG. The path overload
 * of Write checks for a context, captures, then hands the image to the other overload, which
 * checks its size before encoding. Failures come back as text in the Result.
 */
#include "engine/window/Screenshot.h"

#include "engine/window/Gl.h"

#include <SDL.h>
#include <stb_image_write.h>

namespace Engine {

Screenshot::Image Screenshot::Capture()
{
    Image image;
    if (!SDL_GL_GetCurrentContext())
        return image;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return image;
    image.width = viewport[2];
    image.height = viewport[3];
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    // Framebuffer 0 is the window's own; GL_BACK names a buffer of that one and would be an error
    // with a framebuffer object bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be tightly packed to fit the buffer: an alignment of 8 left set elsewhere would
    // pad a 3-pixel row from 12 to 16 bytes and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

Screenshot::Result Screenshot::Write(const std::string& path)
{
    if (!SDL_GL_GetCurrentContext())
        return {"[Screenshot] Nothing to capture: no OpenGL context is current; open a window first"};
    const Image image = Capture();
    if (image.rgba.empty())
        return {"[Screenshot] Nothing to capture: the viewport is empty"};
    return Write(image, path);
}

Screenshot::Result Screenshot::Write(const Image& image, const std::string& path)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return {"[Screenshot] Nothing to write: the image is empty"};
    // The flag is the library's global; it is put back so that other writers are not surprised.
    stbi_flip_vertically_on_write(1);
    const int written = stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4);
    stbi_flip_vertically_on_write(0);
    if (!written)
        return {"[Screenshot] Could not write \"" + path + "\": check that its folder exists and is writable"};
    return {};
}

} // namespace Engine
