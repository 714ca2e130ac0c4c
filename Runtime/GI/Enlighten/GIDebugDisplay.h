#pragma once
// [SECTION] GIDebugDisplay: the on-screen view of one lighting system at a time, drawn
// after each camera renders (the camera's post-render step hook, which the GI module
// installs): a GI debug texture of the system in the screen's corner with a border, the
// shown object's realtime layout as a wireframe over it, and the object's bounds as a wire
// box. The object's mesh is drawn directly, sub-mesh by sub-mesh, rather than queued as a
// render node. The state is made by the GI unit's
// registrar (GI label) and lives until shut-down. Nothing selects an object or turns
// cycling on, so the display stays idle: no object, nothing drawn. The three debug shaders
// ("Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions") are looked
// up by name; a missing one skips the drawing that needs it. Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"

class Camera;
class MeshRenderer;
class Renderer;
class Terrain;
class Object;
class Texture2D;

struct GIDebugDisplay
{
    int32_t objectInstanceID = 0;  // the renderer or terrain shown
    int32_t textureType = 3;       // GITextureType, irradiance
    Hash128 systemId;              // the object's inputSystemHash
    Hash128 textureHash;
    Texture2D* texture = nullptr;
    int32_t filterMode = 0;  // point
    uint16_t flags = 0;      // cycling: low byte set, high byte clear
    int32_t currentIndex = 0;
    float interval = 2.0f;   // seconds between objects
    double nextChangeTime = 0.0;

    bool IsCycling() const { return (flags & 0xFF) != 0 && (flags >> 8) == 0; }
};

bool HasGIDebugDisplay();
GIDebugDisplay* GetGIDebugDisplay();

struct GIDebugObject
{
    Object* object;
    Hash128 systemId;
};
// Every renderer of the GI mapping with its system, in mapping order.
void CollectDebugObjects(dynamic_array<GIDebugObject>& out);
void SelectNextDebugObject(GIDebugDisplay& state, int step);
// Rebuilds the texture when its debug hash changed.
void RefreshDebugTexture(GIDebugDisplay& state);
// Once per rendered camera.
void UpdateAndDrawGIDebugDisplay(GIDebugDisplay& state);
// The camera's post-render step (Camera::SetPostRenderStepHook): the display's update and
// draw when the display exists.
void DrawGIDebugDisplayAfterCamera(Camera& camera);

// [SECTION] Drawing
extern const ColorRGBAf kGIDebugLayoutColor;
extern const ColorRGBAf kGIDebugBorderColor;
extern const ColorRGBAf kGIDebugBorderNoScaleColor;

// The texture-drawing material's values for a GI texture type.
struct GITextureUVValues
{
    Vector4f decodeHDR;
    float convertToLinearSpace;
    float staticUV1;
};
GITextureUVValues GetTextureUVValues(int type, const Vector4f& decode);
// Each prepares pass 0 of its material; -1 when its shader is missing.
int SetupTextureUVMaterial(Texture2D* texture, int type, const Vector4f& lightmapST, const Vector4f& decode);
int SetupColorMaterial(const ColorRGBAf& color);
int SetupLayoutMaterial(const ColorRGBAf& color, const Vector4f& lightmapST, int which);

// The 12 edges of the box from centre - 1.01 extent to centre + 1.01 extent as 24 ends:
// four bottom, four top, four vertical edges.
void GetBoundsWireBoxLines(const AABB& bounds, Vector3f out[24]);
void DrawBoundsWireBox(const AABB& bounds);
// The texture's destination rectangle (x, y, w, h) in viewport pixels; the border is one
// pixel larger all round.
void GetDebugTextureRect(int textureWidth, int textureHeight, int screenWidth, int screenHeight, float scale, int out[4]);
void DrawGITextureOnScreen(Texture2D* texture, Object* object, int type, float scale);
// The layouts (which: 0 static lightmap coordinates, 1 realtime) as light-blue wireframes
// of the object's mesh at its lightmap coordinates, into the current viewport.
// The scale and offset a layout draws with: for 1 the object's entry in the GI mapping,
// else (a terrain) its own realtime one; for 0 the renderer's or terrain's baked one.
Vector4f GetRendererLayoutST(int which, const Renderer& renderer);
Vector4f GetTerrainLayoutST(int which, Terrain& terrain);
void DrawRendererLayout(int which, MeshRenderer& renderer);
void DrawTerrainLayout(int which, Terrain& terrain);
