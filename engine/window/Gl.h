#pragma once

// The OpenGL entry points of the target: OpenGL ES 3.0 (WebGL 2) in the browser, desktop OpenGL through libepoxy.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Engine::Gl {

// The first lines of every shader. The shaders are written in GLSL ES 3.00, which WebGL 2 requires; a desktop
// context that accepts it (OpenGL 4.3, or the ES 3 compatibility extension) runs the very same source, an older
// one compiles it as GLSL 3.30, which means the same for everything the shaders use.
const char* ShaderPreamble();

} // namespace Engine::Gl
