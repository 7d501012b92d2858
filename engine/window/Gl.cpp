/*
 * Chooses the opening lines of the shaders by platform and context.
 */
#include "engine/window/Gl.h"

namespace Engine::Gl {

const char* ShaderPreamble()
{
    static constexpr const char* kEs = "#version 300 es\nprecision highp float;\n";
#ifdef __EMSCRIPTEN__
    return kEs;
#else
    // Asked once, on the first call, so a GL context must be current by then.
    static const char* const preamble =
        epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_ES3_compatibility") ? kEs
                                                                                         : "#version 330 core\n";
    return preamble;
#endif
}

} // namespace Engine::Gl
