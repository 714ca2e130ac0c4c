/*
 * Keeps pictures of the tree prototypes in step with the viewing direction. The constructor
 * computes the strips, which also give the atlas width, then makes both textures and a disabled
 * camera that draws only when Update drives it. Update compares the view with the last rendered
 * pitch and yaw and either returns early or redraws: it turns the camera, clears the whole atlas
 * once and calls RenderPrototype for each strip. RenderPrototype relies on the rotation and
 * m_CameraMatrix that Update has just set, and moves only the camera's position, viewport and
 * size. Afterwards the camera that was current before is made current again.
 */
#include "Runtime/Terrain/Trees/TreeImposterAtlas.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/RenderTexture.h"

namespace tree_imposter_atlas
{
    constexpr int kHideFlags = 61;
    constexpr int kTextureAwakeMode = 4;
    constexpr uint32_t kClearSolidColor = 2, kClearNothing = 4;
    constexpr int kDepthFormat = 1;
    constexpr float kMipMapBias = -1.0f;
    constexpr float kStillAngle = 0.0017453292f;  // 0.1 degree
    constexpr float kPi = 3.14159265f;
    const ColorRGBAf kBackground(0.2f, 0.2f, 0.2f, 0.0f);

    // Into (-pi, pi].
    float WrapAngle(float a)
    {
        // fmodf leaves a value strictly between -2 pi and 2 pi, so one correction is enough. For a
        // yaw going from -3.14 to 3.14 the difference 6.28 becomes about -0.0032, the short way
        // round, instead of nearly a full turn.
        a = fmodf(a, 2.0f * kPi);
        if (a > kPi)
            a -= 2.0f * kPi;
        else if (a <= -kPi)
            a += 2.0f * kPi;
        return a;
    }

    // Hands the camera's present settings to the device. The parameters are computed from the
    // camera here, so viewport, clear flags, aspect and size must be set before the call; a later
    // change needs another call.
    void SetupCameraRendering(Camera& camera)
    {
        ShaderPassContext* context = GetGlobalShaderState();
        if (context == nullptr)
            return;
        CameraRenderingParams params;
        camera.CalculateRenderingParams(params);
        camera.SetupRender(*context, params, kCameraRenderSetTargets);
    }
}

RenderTexture* CreateImposterTexture(int width, int height, bool mipMaps)
{
    using namespace tree_imposter_atlas;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->SetHideFlags(kHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(kDepthFormat);
    texture->SetMipMap(mipMaps);
    texture->SetSRGBReadWrite(false);
    // The size, formats and mip-map choice are set before this point because the surfaces are made
    // from them.
    texture->Create();
    texture->AwakeAfterLoad(kTextureAwakeMode);
    texture->SetMipMapBias(kMipMapBias);
    return texture;
}

TreeImposterAtlas::TreeImposterAtlas(const TreeDatabase& database)
    : m_Database(&database), m_Strips(kMemTerrain), m_Width(0), m_LastPitch(INFINITY), m_LastYaw(INFINITY),
      m_Current(kTextureB), m_StillFrames(0), m_CameraMatrix(Matrix4x4f::identity), m_RenderCount(0)
{
    using namespace tree_imposter_atlas;
    // Must come first: it fills m_Width, which both textures take as their width.
    ComputeImposterStrips(database, m_Strips, m_Width);
    m_Textures[kTextureA] = CreateImposterTexture(m_Width, kStripHeight, false);
    m_Textures[kTextureB] = CreateImposterTexture(m_Width, kStripHeight, true);
    GameObject* gameObject = CreateGameObjectWithHideFlags("Imposter Camera", true, kHideFlags, "Camera", nullptr);
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    // Without a camera m_Camera stays empty, and Update then returns false every time; the
    // textures exist all the same.
    if (camera == nullptr)
        return;
    m_Camera = PPtr<Camera>(camera);
    camera->SetTargetTexture(GetCurrentTexture());
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(kBackground);
    camera->SetOrthographic(true);
    // No scene layer is drawn through this camera; the trees reach it only through the explicit
    // mesh draws in RenderPrototype.
    camera->SetCullingMask(0);
    camera->SetHDR(false);
    camera->SetEnabled(false);
}

TreeImposterAtlas::~TreeImposterAtlas()
{
    // The camera goes before the textures because one of them is its render target.
    if (Camera* camera = GetCamera())
        DestroyObjectImmediate(&camera->GetGameObject(), true);
    for (RenderTexture*& texture : m_Textures)
    {
        DeleteObjectInternal(texture);
        texture = nullptr;
    }
}

Camera* TreeImposterAtlas::GetCamera() const
{
    return m_Camera.Get();
}

void TreeImposterAtlas::GetViewAngleFactors(float& first, float& upBlend) const
{
    // Uses the pitch the atlas was drawn with, not the camera's present one, so the factors match
    // the picture even when a turn too small to redraw has happened since.
    GetImposterViewAngleFactors(m_LastPitch, first, upBlend);
}

bool TreeImposterAtlas::Update(Camera& camera)
{
    using namespace tree_imposter_atlas;
    Camera* imposter = GetCamera();
    const Transform* viewTransform = camera.GetGameObject().QueryTransform();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Without a device nothing can be drawn (and every try would fail to make the textures).
    if (imposter == nullptr || viewTransform == nullptr || device == nullptr)
        return false;
    bool switched = false;
    const Vector3f angles = QuaternionToEuler(viewTransform->GetRotation(), kRotationOrderZXY);
    // Tested before the angles, so the switch renders even though the view is still. The 16th
    // still call raises the count to 16 and returns; the next call lands here. The count is kept,
    // and it does no harm while texture B is current.
    if (m_StillFrames >= kStillFramesForMipMaps && m_Current == kTextureA)
    {
        m_Current = kTextureB;
        imposter->SetTargetTexture(GetCurrentTexture());
        switched = true;
    }
    else if (GetCurrentTexture()->IsCreated())
    {
        // The angles are compared with those of the last render, not of the last call, so a slow
        // turn adds up: at 0.04 degree per call the third call redraws. The infinite start values
        // mean that nothing has been rendered yet.
        if (isfinite(m_LastPitch) && isfinite(m_LastYaw) && fabsf(WrapAngle(angles.x - m_LastPitch)) < kStillAngle &&
            fabsf(WrapAngle(angles.y - m_LastYaw)) < kStillAngle)
        {
            ++m_StillFrames;
            return false;
        }
        m_StillFrames = 0;
        if (m_Current == kTextureB)
        {
            m_Current = kTextureA;
            imposter->SetTargetTexture(GetCurrentTexture());
            switched = true;
        }
    }

    if (!device->IsInsideFrame())
        device->BeginFrame();
    m_LastPitch = angles.x;
    m_LastYaw = angles.y;
    Transform* transform = imposter->GetGameObject().QueryTransform();
    // Roll is dropped, so trees stay upright in the atlas when the view camera tilts sideways.
    transform->SetRotation(EulerToQuaternion(Vector3f(angles.x, angles.y, 0.0f), kRotationOrderZXY));
    // Read after the rotation is set, since RenderPrototype takes its step-back direction from
    // this matrix.
    m_CameraMatrix = imposter->GetCameraToWorldMatrix();

    Camera* previous = GetRenderManager().GetCurrentCamera();
    {
        CameraStackScope scope(*imposter);
        // The last RenderPrototype of an earlier update left one strip's viewport and no clearing
        // on the camera. Both are put back so that this clear covers the whole atlas.
        imposter->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        imposter->SetClearFlags(kClearSolidColor);
        SetupCameraRendering(*imposter);
        imposter->Clear(false);
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            settings->UploadAmbientColors();
        const TreeDatabase::PreparedList& prepared = m_Database->GetPreparedPrototypes();
        // Strip and prototype are paired by index. The strips date from construction while the
        // prepared list is fetched now, so the loop stops at the shorter of the two.
        for (size_t p = 0; p < prepared.size() && p < m_Strips.size(); ++p)
            RenderPrototype(m_Strips[p], prepared[p]);
    }
    GetRenderManager().SetCurrentCamera(previous);
    // The strip draws changed the device's camera setup, so the previous camera's is sent again.
    if (previous != nullptr)
        SetupCameraRendering(*previous);
    ++m_RenderCount;
    return switched;
}

void TreeImposterAtlas::RenderPrototype(const Vector4f& strip, const TreeDatabase::PreparedPrototype& prototype)
{
    using namespace tree_imposter_atlas;
    Camera* imposter = GetCamera();
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(prototype.mesh).Get();
    ShaderPassContext* context = GetGlobalShaderState();
    if (imposter == nullptr || prototype.billboardMaterials.empty() || mesh == nullptr || context == nullptr)
        return;
    Transform* transform = imposter->GetGameObject().QueryTransform();
    const float height = prototype.boundsHeight, width = prototype.billboardWidth;
    // With top 9, height 10 and width 6 the centre lies at y = 4, the camera stands 32 units back
    // from it, and the orthographic size is 5.
    const Vector3f centre(0.0f, prototype.top - height * 0.5f, 0.0f);
    const Vector3f back(m_CameraMatrix.Get(0, 2), m_CameraMatrix.Get(1, 2), m_CameraMatrix.Get(2, 2));
    // The camera-to-world matrix's third column points away from the view: step back along it.
    transform->SetPosition(centre + back * (2.0f * (height + width)));
    // Clearing here could wipe strips already drawn; Update has cleared the atlas once for all of
    // them.
    imposter->SetClearFlags(kClearNothing);
    imposter->SetNormalizedViewportRect(Rectf(strip.x, strip.y, strip.z, strip.w));
    imposter->SetAspect(fminf(prototype.widthToHeightRatio, 1.0f));
    imposter->SetOrthographicSize(std::max(height, width) * 0.5f);
    SetupCameraRendering(*imposter);
    for (size_t i = 0; i < prototype.billboardMaterials.size(); ++i)
    {
        // The material's index also selects the part of the mesh to draw, so a missing material is
        // skipped without shifting the ones after it.
        Material* material = prototype.billboardMaterials[i];
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader == nullptr)
            continue;
        const int subShader = shader->GetActiveSubShaderIndex();
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!ShouldRenderPass(pass, *material))
                continue;
            const int channels = material->ApplyPass(pass, *context, subShader, 0);
            // A negative result means the pass could not be applied; cast to unsigned it would
            // turn into a huge channel mask.
            if (channels < 0)
                continue;
            MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *mesh, (int)i, Matrix4x4f::identity, 0);
        }
    }
}
