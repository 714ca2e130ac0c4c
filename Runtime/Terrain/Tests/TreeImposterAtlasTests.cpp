// The tree imposter atlas: its hidden camera and two textures, and when an update renders:
// after a turn, into the mip-mapped texture once the view held still for 16 frames, and
// never while it stays still.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Trees/TreeImposterAtlas.h"
#include "Runtime/Textures/RenderTexture.h"

namespace tree_imposter_atlas_tests
{
// Swaps in a recording graphics device and edited caps for each test, so atlas rendering can be
// checked without real surfaces. Both are process-wide, so TearDown has to put the old ones back
// or later tests would inherit them.
class TreeImposterAtlasTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGraphicsDevice();
        SetGfxDevice(&m_Device);
        // Copied by value before the edits below, which go through a reference to the live caps.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasMipmappedRenderTextures = true;
        caps.maxRenderbufferSize = 4096;
        caps.maxTextureSize = 4096;
        caps.supportsRenderTextureFormat[0] = true;
        data = MakeData(0, [](int, int) { return 0; });
        TreeDatabase::PreparedPrototype prototype;
        prototype.kind = TreeDatabase::kPrototypeMesh;
        // Sets the strip width: a 256 high texture times this ratio, rounded to a power of two.
        prototype.widthToHeightRatio = 0.475f;
        data->GetTreeDatabase().GetPreparedPrototypes().push_back(prototype);
        m_Camera = MakeGameObject("camera", "Camera")->QueryComponent<Camera>();
    }
    void TearDown() override
    {
        // The base teardown runs while the recording device is still current, so whatever it
        // releases doesn't reach the previous device.
        TerrainFixture::TearDown();
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Sets the view camera's rotation from degrees, with no roll. It replaces the rotation rather
    // than adding to it, so successive calls give absolute angles.
    void Turn(float pitchDegrees, float yawDegrees)
    {
        const float k = 3.14159265f / 180.0f;
        m_Camera->GetGameObject().QueryTransform()->SetRotation(
            EulerToQuaternion(Vector3f(pitchDegrees * k, yawDegrees * k, 0.0f), kRotationOrderZXY));
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    TerrainData* data = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(TreeImposterAtlasTest, AHiddenOrthographicCameraDrawsIntoTwoTexturesOfTheStripsWidth)
{
    TreeImposterAtlas atlas(data->GetTreeDatabase());
    EXPECT_EQ(atlas.GetWidth(), 128);  // 256 x 0.475 + 1 = 122.6 is nearer 128 than 64
    // The two textures match in name, size and hide flags; mip maps are the one difference checked
    // here.
    for (int which : {TreeImposterAtlas::kTextureA, TreeImposterAtlas::kTextureB})
    {
        RenderTexture* texture = atlas.GetTexture(which);
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), "Tree Imposter Texture");
        EXPECT_EQ(texture->GetWidth(), 128);
        EXPECT_EQ(texture->GetHeight(), 256);
        EXPECT_EQ(texture->HasMipMap(), which == TreeImposterAtlas::kTextureB);
        EXPECT_EQ(texture->GetHideFlags(), 61);
    }
    Camera* camera = atlas.GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetGameObject().GetName(), "Imposter Camera");
    EXPECT_EQ(camera->GetGameObject().GetHideFlags(), 61);
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetCullingMask(), 0u);
    EXPECT_EQ(camera->GetTargetTexture(), atlas.GetTexture(TreeImposterAtlas::kTextureB));
    EXPECT_EQ(atlas.GetCurrent(), TreeImposterAtlas::kTextureB);


    // Made on the heap so that its destruction can be timed while the first atlas is alive. The
    // ids are taken beforehand because its objects can't be asked for them after the delete.
    TreeImposterAtlas* other = new TreeImposterAtlas(data->GetTreeDatabase());
    const InstanceID gameObject = other->GetCamera()->GetGameObject().GetInstanceID();
    const InstanceID textureA = other->GetTexture(0)->GetInstanceID();
    const InstanceID textureB = other->GetTexture(1)->GetInstanceID();
    EXPECT_NE(gameObject, camera->GetGameObject().GetInstanceID()) << "each atlas has its own camera";
    delete other;
    EXPECT_EQ(Object::IDToPointer(gameObject), nullptr);
    EXPECT_EQ(Object::IDToPointer(textureA), nullptr);
    EXPECT_EQ(Object::IDToPointer(textureB), nullptr);
    EXPECT_NE(atlas.GetCamera(), nullptr);
}

TEST_F(TreeImposterAtlasTest, SixteenStillFramesRenderOnceIntoTheMipMappedTextureAndATurnRendersIntoTheOther)
{
    TreeImposterAtlas atlas(data->GetTreeDatabase());
    ASSERT_TRUE(atlas.GetTexture(0)->IsCreated()) << "the recording device gives surfaces";
    Turn(30, 10);
    EXPECT_TRUE(atlas.Update(*m_Camera)) << "the first view switches to the texture without mip maps";
    EXPECT_EQ(atlas.GetCurrent(), TreeImposterAtlas::kTextureA);
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    float first = 0, up = 0;
    atlas.GetViewAngleFactors(first, up);
    // The first factor comes from pitch alone: 1 - cos(30°) is about 0.134, and the yaw of 10 has
    // no part in it.
    EXPECT_NEAR(first, 1.0f - cosf(30.0f * 3.14159265f / 180.0f), 1e-5f);

    for (int frame = 0; frame < TreeImposterAtlas::kStillFramesForMipMaps; ++frame)
        EXPECT_FALSE(atlas.Update(*m_Camera)) << frame;
    EXPECT_EQ(atlas.GetRenderCount(), 1) << "nothing while still";
    // The loop used up the 16 still frames without rendering, so this seventeenth still update is
    // the one that renders.
    EXPECT_TRUE(atlas.Update(*m_Camera));
    EXPECT_EQ(atlas.GetCurrent(), TreeImposterAtlas::kTextureB);
    EXPECT_EQ(atlas.GetCamera()->GetTargetTexture(), atlas.GetTexture(TreeImposterAtlas::kTextureB));
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    // Forty frames is more than two further still periods, so a counter that started over would
    // show up as an extra render.
    for (int frame = 0; frame < 40; ++frame)
        atlas.Update(*m_Camera);
    EXPECT_EQ(atlas.GetRenderCount(), 2) << "the mip-mapped view stays";

    Turn(30, 10.05f);  // below 0.1 degree
    EXPECT_FALSE(atlas.Update(*m_Camera));
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    // 0.2 degrees from the last rendered view and 0.15 from the last update, so it passes the 0.1
    // threshold measured from either.
    Turn(30, 10.2f);
    EXPECT_TRUE(atlas.Update(*m_Camera));
    EXPECT_EQ(atlas.GetCurrent(), TreeImposterAtlas::kTextureA);
    EXPECT_EQ(atlas.GetRenderCount(), 3);
    // The imposter camera looks the way the camera does.
    const Vector3f back(atlas.GetCameraMatrix().Get(0, 2), 0, atlas.GetCameraMatrix().Get(2, 2));
    // The third matrix column points backwards, hence the negation. Pitch would scale x and z
    // alike, so their ratio still gives the plain yaw of 10.2.
    EXPECT_NEAR(atan2f(-back.x, -back.z) * 180.0f / 3.14159265f, 10.2f, 1e-3f);
}
}  // namespace tree_imposter_atlas_tests
