/*
 * Draws a frame of the scene with OpenGL: lit and fogged shapes, blob shadows under characters,
 * and debug lines. The constructor compiles two shader programs and uploads the unit meshes, so a
 * GL context must be current then, and again in the destructor. Draw gathers the render items, or
 * takes a ready list, and passes over that list twice, for opaque and then for see-through shapes.
 * Shadows and lines share one vertex array that is rebuilt each frame, with the shadows in front.
 * The order of the passes and the depth and blend state set between them depend on each other.
 */
#include "engine/window/SceneRenderer.h"

#include "engine/core/Errors.h"
#include "engine/debug/DebugDraw.h"
#include "engine/scene/Scene.h"
#include "engine/window/Frustum.h"
#include "engine/window/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>
#include <string>

namespace Engine {

namespace {

// Compile puts a shared preamble in front of this text. The attribute locations 0 and 1 must match
// those set in Upload.
constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main()
{
    vNormal = uNormalMatrix * aNormal;
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

// The normal is normalized again because the normal matrix and interpolation change its length.
// Fog grows linearly over the range: from 10 to 30, a point 20 away gets 0.5, and with a fog alpha
// of 0.8 the colour moves 0.4 of the way. The lower bound of 0.001 prevents a division by zero
// when start and end are equal.
constexpr const char* kLitFragment = R"(in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec4 uFogColor; // alpha: the fog's strength at its far end
uniform vec2 uFogRange;
out vec4 fragColor;
void main()
{
    float diffuse = max(dot(normalize(vNormal), uToLight), 0.0);
    vec3 lit = uColor.rgb * (uAmbient + uLightColor * diffuse);
    float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor.rgb, fog * uFogColor.a), uColor.a);
}
)";

// Positions are already in world space, so there is no model matrix; neither light nor fog touches
// these colours.
constexpr const char* kColorVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main()
{
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kColorFragment = R"(in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint Compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    // GL joins the two strings into one source; the null lengths mean that both end in a zero
    // byte.
    const char* const sources[] = {Gl::ShaderPreamble(), source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw InvalidOperationException(std::string("[SceneRenderer] A shader did not compile: ") + log);
    }
    return shader;
}

GLuint Link(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // A deleted shader that is still attached lives on until its program is deleted, so this is
    // right even before the link is checked.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw InvalidOperationException(std::string("[SceneRenderer] A shader program did not link: ") + log);
    }
    return program;
}

// Gives -1 for a name the linked program does not use, and glUniform calls ignore -1 silently. A
// misspelled name therefore shows only as a value that never arrives.
GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

constexpr Rgba kShadowColor{0.05f, 0.05f, 0.1f, 0.45f};
constexpr int kShadowSegments = 16;

} // namespace

SceneRenderer::SceneRenderer() : lightDirection(glm::normalize(Vec3(0.5f, -1.0f, 0.8f)))
{
    litProgram = Link(kLitVertex, kLitFragment);
    colorProgram = Link(kColorVertex, kColorFragment);
    // MeshFor uses the enum value as the index into shapes, so a new shape has to be added to this
    // list too.
    for (EMeshShape shape : {EMeshShape::Box, EMeshShape::Sphere, EMeshShape::Capsule, EMeshShape::Cylinder,
                             EMeshShape::Plane})
        shapes[static_cast<int>(shape)] = Upload(MeshBuilder::Build(shape));

    glGenVertexArrays(1, &colorArray);
    glGenBuffers(1, &colorBuffer);
    glBindVertexArray(colorArray);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment. The buffer has no storage yet;
    // Draw allocates it later under the same name, which keeps this layout valid.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<const void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<const void*>(offsetof(ColorVertex, color)));
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer()
{
    auto release = [](GpuMesh& mesh) {
        glDeleteBuffers(1, &mesh.buffer);
        glDeleteVertexArrays(1, &mesh.vertexArray);
    };
    for (GpuMesh& mesh : shapes)
        release(mesh);
    for (auto& [key, mesh] : capsules)
        release(mesh);
    glDeleteBuffers(1, &colorBuffer);
    glDeleteVertexArrays(1, &colorArray);
    glDeleteProgram(litProgram);
    glDeleteProgram(colorProgram);
}

void SceneRenderer::SetLight(Vec3 direction, Rgba color, Rgba ambient)
{
    // The direction is the way the light travels; DrawItems negates it for the shader, whose
    // diffuse term needs unit length.
    lightDirection = Math::Normalize(direction);
    lightColor = color;
    ambientColor = ambient;
}

void SceneRenderer::SetFog(Rgba color, float start, float end)
{
    fogColor = color;
    fogStart = start;
    fogEnd = end;
}

// Copies the vertices into a new buffer, so the vector may go away afterwards. The caller owns the
// returned GL names, which have no clean-up of their own; the destructor deletes those kept in
// shapes and capsules.
SceneRenderer::GpuMesh SceneRenderer::Upload(const std::vector<MeshVertex>& vertices)
{
    GpuMesh mesh;
    mesh.vertexCount = static_cast<GLsizei>(vertices.size());
    glGenVertexArrays(1, &mesh.vertexArray);
    glGenBuffers(1, &mesh.buffer);
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    return mesh;
}

// Stretching one capsule mesh to every proportion would flatten or sharpen its round ends, so
// capsules get a mesh for their ratio of height to width, built on first use and kept. For size
// (0.5, 1.5, 0.5) the ratio is 3 and the mesh 3 high; adjust scales it by 2/3 to the 2 units that
// item.world expects, and the world scale of 0.75 makes it 1.5.
const SceneRenderer::GpuMesh& SceneRenderer::MeshFor(const RenderItem& item, glm::mat4& adjust)
{
    adjust = glm::mat4(1);
    if (item.shape != EMeshShape::Capsule)
        return shapes[static_cast<int>(item.shape)];
    const float width = std::max(item.size.x, item.size.z);
    // The limits and the rounding to steps of 0.05 keep the keys between 20 and 400, which bounds
    // the number of cached meshes. Ratios 2.98 and 3.01 both give key 60. A capsule without width
    // falls back to the usual ratio of 2.
    const float ratio = width > 0 ? std::clamp(item.size.y / width, 1.0f, 20.0f) : 2.0f;
    const int key = static_cast<int>(std::lround(ratio * 20));
    const float height = static_cast<float>(key) / 20;
    auto found = capsules.find(key);
    if (found == capsules.end())
        found = capsules.emplace(key, Upload(MeshBuilder::Capsule(1, height))).first;
    adjust = glm::scale(glm::mat4(1), Vec3(1, 2 / height, 1));
    return found->second;
}

void SceneRenderer::Draw(const Scene& scene, const Node& cameraNode, int viewportWidth, int viewportHeight)
{
    // Gathers into a member, so the list's storage is reused from frame to frame.
    GatherRenderItems(scene, items);
    Draw(items, &scene, cameraNode, viewportWidth, viewportHeight);
}

void SceneRenderer::Draw(const std::vector<RenderItem>& drawList, const Scene* scene, const Node& cameraNode,
                         int viewportWidth, int viewportHeight)
{
    // Order: opaque shapes, then shadows over the ground they lie on, then see-through shapes, then debug lines
    // over everything.
    drawnItems = drawnShadows = drawnLines = 0;
    glViewport(0, 0, viewportWidth, viewportHeight);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    // glClear respects the depth mask, so depth writes must be on for the depth buffer to be
    // cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Leaves before the aspect ratio would divide by a height of zero.
    if (viewportWidth <= 0 || viewportHeight <= 0)
        return;
    const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    const glm::mat4 viewProjection = camera.ViewProjection(cameraNode, aspect);
    eye = camera.Eye(cameraNode, aspect);
    // An eye moved back for a narrow window keeps the fog where it stood.
    fogShift = glm::length(eye - cameraNode.Position());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The flip from the scene's left-handed axes reverses winding; flat shapes are seen from both sides anyway.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // With blending off and depth writes on, this pass fills the depth buffer that the shadows and
    // see-through shapes are tested against.
    DrawItems(drawList, false, viewProjection);

    colorVertices.clear();
    for (const RenderItem& item : drawList)
        if (item.character)
            AddShadow(item);
    // Marks where the shadow triangles end and the line vertices begin, so one upload serves two
    // draw calls in different modes.
    const std::size_t shadowVertices = colorVertices.size();
    auto addLines = [this](const std::vector<DebugLine>& lines) {
        for (const DebugLine& line : lines) {
            colorVertices.push_back({line.start, line.color});
            colorVertices.push_back({line.end, line.color});
            ++drawnLines;
        }
    };
    // A ready list may come without a scene; then only the overlay lines are drawn.
    if (scene)
        if (const DebugDraw* debug = scene->FindSystem<DebugDraw>())
            addLines(debug->Lines());
    addLines(overlayLines);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // From here on depth is tested but not written, so shadows and see-through shapes are hidden
    // by opaque ones but do not block each other.
    glDepthMask(GL_FALSE);
    if (!colorVertices.empty()) {
        glUseProgram(colorProgram);
        glUniformMatrix4fv(Uniform(colorProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glBindVertexArray(colorArray);
        glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
        const std::size_t bytes = colorVertices.size() * sizeof(ColorVertex);
        // Reallocates only when the data has outgrown the buffer, and then to twice the need, so a
        // slowly growing frame does not reallocate each time. The new storage starts without
        // contents; the call after it fills in the used part.
        if (bytes > colorBufferCapacity) {
            colorBufferCapacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colorBufferCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), colorVertices.data());
        // Lifted towards the eye so that a shadow lying on the ground does not flicker into it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -1);
        DrawColorVertices(GL_TRIANGLES, 0, shadowVertices);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    DrawItems(drawList, true, viewProjection);
    // DrawItems has switched the program and the vertex array, so both are bound again. The matrix
    // uniform stays stored in the program and the vertices are already uploaded. Without the depth
    // test, lines show through the shapes.
    if (drawnLines > 0) {
        glDisable(GL_DEPTH_TEST);
        glUseProgram(colorProgram);
        glBindVertexArray(colorArray);
        DrawColorVertices(GL_LINES, shadowVertices, drawnLines * 2);
        glEnable(GL_DEPTH_TEST);
    }
    // Depth writes, blending and the bindings are put back so that they do not leak into whatever
    // draws next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}

void SceneRenderer::DrawItems(const std::vector<RenderItem>& drawList, bool transparent,
                              const glm::mat4& viewProjection)
{
    glUseProgram(litProgram);
    glUniformMatrix4fv(Uniform(litProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Vec3 toLight = -lightDirection;
    glUniform3f(Uniform(litProgram, "uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(Uniform(litProgram, "uLightColor"), lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(Uniform(litProgram, "uAmbient"), ambientColor.r, ambientColor.g, ambientColor.b);
    glUniform3f(Uniform(litProgram, "uEye"), eye.x, eye.y, eye.z);
    glUniform4f(Uniform(litProgram, "uFogColor"), fogColor.r, fogColor.g, fogColor.b, fogColor.a);
    // The fog distances are measured from the eye, so they grow by as much as it moved back: a
    // start of 20 with a shift of 5 becomes 25.
    glUniform2f(Uniform(litProgram, "uFogRange"), fogStart + fogShift, fogEnd + fogShift);
    const GLint model = Uniform(litProgram, "uModel");
    const GLint normalMatrix = Uniform(litProgram, "uNormalMatrix");
    const GLint color = Uniform(litProgram, "uColor");
    // A draw costs the same whether or not anything of it shows; shapes wholly outside the view are skipped.
    const Frustum view(viewProjection);
    for (const RenderItem& item : drawList) {
        // Puts each visible item in exactly one pass: alpha 1 in the opaque one, 0.5 in the
        // see-through one. At alpha 0 or below it is drawn in neither.
        if ((item.color.a < 1) != transparent || item.color.a <= 0 || !view.MayContain(item))
            continue;
        glm::mat4 adjust;
        const GpuMesh& mesh = MeshFor(item, adjust);
        const glm::mat4 world = item.world * adjust;
        // The inverse transpose keeps normals perpendicular to their faces under uneven scaling.
        // With a scale of (2, 1, 1), the normal (1, 1, 0) has to become (0.5, 1, 0), not (2, 1,
        // 0).
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(world)));
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(world));
        glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(normals));
        glUniform4f(color, item.color.r, item.color.g, item.color.b, item.color.a);
        glBindVertexArray(mesh.vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, mesh.vertexCount);
        ++drawnItems;
    }
}

void SceneRenderer::AddShadow(const RenderItem& item)
{
    // A disc at the feet, a little wider than the body, dark in the middle and fading out at its rim.
    const Vec3 center(item.world[3]);
    // The length of a matrix column is the scale along that axis, so this is half the body's
    // height: 0.75 for a capsule 1.5 high. The feet lie that far below the centre.
    const float halfHeight = glm::length(Vec3(item.world[1])); // the unit capsule is 2 high
    // The columns give the full width, so 0.65 of it is 1.3 times the body's radius: a body 0.5
    // wide gets a shadow of radius 0.325.
    const float radius = 0.65f * std::max(glm::length(Vec3(item.world[0])), glm::length(Vec3(item.world[2])));
    const Vec3 feet(center.x, center.y - halfHeight + 0.01f, center.z);
    // Same colour with alpha 0, so that only the opacity changes towards the rim.
    const Rgba rim{kShadowColor.r, kShadowColor.g, kShadowColor.b, 0};
    auto at = [&](int segment, float scale) {
        const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(segment) / kShadowSegments;
        return feet + Vec3(std::cos(angle), 0, std::sin(angle)) * (radius * scale);
    };
    // Each segment adds one triangle of even darkness out to 0.7 of the radius and two that fade
    // from there to the rim. That is 9 vertices, or 144 for a whole shadow.
    for (int s = 0; s < kShadowSegments; ++s) {
        colorVertices.push_back({feet, kShadowColor});
        colorVertices.push_back({at(s, 0.7f), kShadowColor});
        colorVertices.push_back({at(s + 1, 0.7f), kShadowColor});
        const ColorVertex inner0{at(s, 0.7f), kShadowColor}, inner1{at(s + 1, 0.7f), kShadowColor};
        const ColorVertex outer0{at(s, 1), rim}, outer1{at(s + 1, 1), rim};
        colorVertices.insert(colorVertices.end(), {inner0, outer0, outer1, inner0, outer1, inner1});
    }
    ++drawnShadows;
}

// first and count are in vertices, not bytes. A count of zero, as in a frame without characters,
// makes no GL call.
void SceneRenderer::DrawColorVertices(std::uint32_t mode, std::size_t first, std::size_t count)
{
    if (count > 0)
        glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

} // namespace Engine
