#pragma once

#include "engine/core/Math.h"
#include "engine/debug/DebugDraw.h"
#include "engine/render/Renderer.h"
#include "engine/window/Camera.h"
#include "engine/window/MeshBuilder.h"
#include "engine/window/RenderItem.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine {

class Node;
class Scene;

// Draws a scene as flat-shaded shapes under one directional light and an ambient term, with blob shadows
// under characters and the frame's debug lines on top. It only reads the scene. Needs a current OpenGL 3.3
// core context for its whole life (create it after the window, destroy it before).
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the viewport and draws every active mesh component as seen from the camera node.
    void Draw(const Scene& scene, const Node& cameraNode, int viewportWidth, int viewportHeight);
    // The same with items gathered elsewhere (tests, tools); debug lines come from scene when given.
    void Draw(const std::vector<RenderItem>& items, const Scene* scene, const Node& cameraNode, int viewportWidth,
              int viewportHeight);

    Camera& GetCamera() { return camera; }
    void SetClearColor(Rgba value) { clearColor = value; }
    // Direction the light travels in (world space), its colour, and the ambient colour.
    void SetLight(Vec3 direction, Rgba color, Rgba ambient);
    // Shapes fade towards color with their distance from the eye, from none at start to color.a at end, so that
    // the far ground reads as far. Off until set.
    void SetFog(Rgba color, float start, float end);

    // Lines of the caller's own (collider outlines, say), drawn over everything with the scene's debug lines
    // by every Draw until the caller changes them.
    std::vector<DebugLine>& OverlayLines() { return overlayLines; }

    // What the last Draw drew.
    std::size_t DrawnItems() const { return drawnItems; }
    std::size_t DrawnShadows() const { return drawnShadows; }
    std::size_t DrawnLines() const { return drawnLines; }

private:
    struct GpuMesh {
        std::uint32_t vertexArray = 0;
        std::uint32_t buffer = 0;
        std::int32_t vertexCount = 0;
    };
    struct ColorVertex {
        Vec3 position;
        Rgba color;
    };

    GpuMesh Upload(const std::vector<MeshVertex>& vertices);
    // Capsules are built for the proportions asked, so that their ends stay round; the scale that carries
    // the mesh into the unit capsule's box comes back with it.
    const GpuMesh& MeshFor(const RenderItem& item, glm::mat4& adjust);
    void DrawItems(const std::vector<RenderItem>& items, bool transparent, const glm::mat4& viewProjection);
    void AddShadow(const RenderItem& item);
    void DrawColorVertices(std::uint32_t mode, std::size_t first, std::size_t count);

    Camera camera;
    Rgba clearColor{0.55f, 0.80f, 0.95f, 1};
    Vec3 lightDirection;
    Rgba lightColor{0.70f, 0.68f, 0.62f, 1};
    Rgba ambientColor{0.42f, 0.45f, 0.52f, 1};
    Rgba fogColor{0, 0, 0, 0};
    float fogStart = 0;
    float fogEnd = 1;
    float fogShift = 0;
    Vec3 eye{0};

    std::uint32_t litProgram = 0;
    std::uint32_t colorProgram = 0;
    GpuMesh shapes[5];
    std::map<int, GpuMesh> capsules; // by height to width in twentieths
    std::uint32_t colorArray = 0;
    std::uint32_t colorBuffer = 0;
    std::size_t colorBufferCapacity = 0;

    std::vector<RenderItem> items;
    std::vector<ColorVertex> colorVertices;
    std::vector<DebugLine> overlayLines;
    std::size_t drawnItems = 0;
    std::size_t drawnShadows = 0;
    std::size_t drawnLines = 0;
};

} // namespace Engine
