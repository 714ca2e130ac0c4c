#pragma once
// [SECTION] TreeImposterAtlas: every mesh-tree prototype drawn by a hidden orthographic
// "Imposter Camera" into one strip each of a render texture, seen from the current camera's
// pitch and yaw; the far billboards sample it. Two textures named "Tree Imposter Texture"
// alternate: A (no mip maps) while the camera turns, B (mip maps) once it has held still for
// 16 frames, so a still view gets the filtered one. An update renders only after a turn of
// 0.1 degree or more, a switch, or while the texture has no GPU surfaces.
//
// The imposter camera renders inside a CameraStackScope (the engine's camera render helper:
// the previous current camera and its state come back at its end). Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

class Camera;
class RenderTexture;

class TreeImposterAtlas
{
public:
    enum
    {
        kStripHeight = 256,
        kMaxWidth = 2048,
        kStillFramesForMipMaps = 16,
        kTextureA = 0,  // no mip maps
        kTextureB = 1,  // mip maps
    };

    explicit TreeImposterAtlas(const TreeDatabase& database);
    // Destroys the camera's game object at once, then both textures.
    ~TreeImposterAtlas();
    TreeImposterAtlas(const TreeImposterAtlas&) = delete;
    TreeImposterAtlas& operator=(const TreeImposterAtlas&) = delete;

    // Renders the atlas for the camera when needed; true when the current texture changed
    // (the billboard material then takes it).
    bool Update(Camera& camera);
    void RenderPrototype(const Vector4f& strip, const TreeDatabase::PreparedPrototype& prototype);
    // 1 - cos(pitch) and the up blend of the last rendered pitch.
    void GetViewAngleFactors(float& first, float& upBlend) const;

    RenderTexture* GetCurrentTexture() const { return m_Textures[m_Current]; }
    RenderTexture* GetTexture(int which) const { return m_Textures[which]; }
    int GetCurrent() const { return m_Current; }
    Camera* GetCamera() const;
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    const dynamic_array<Vector4f>& GetStrips() const { return m_Strips; }
    int GetWidth() const { return m_Width; }
    // How many times the atlas was rendered.
    int GetRenderCount() const { return m_RenderCount; }

private:
    const TreeDatabase* m_Database;
    dynamic_array<Vector4f> m_Strips;
    int m_Width;
    PPtr<Camera> m_Camera;
    RenderTexture* m_Textures[2];
    float m_LastPitch;
    float m_LastYaw;
    int m_Current;
    int m_StillFrames;
    Matrix4x4f m_CameraMatrix;
    int m_RenderCount;
};

// A "Tree Imposter Texture": colour format 0, depth format 1, sRGB off, created at once,
// mip-map bias -1.
RenderTexture* CreateImposterTexture(int width, int height, bool mipMaps);
