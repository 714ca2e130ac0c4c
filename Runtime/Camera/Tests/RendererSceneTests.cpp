// The renderer scene and the intermediate-renderer lists: node layout, the lists' emptying
// by camera, render manager and end of frame, the render loop's scene preparation, the
// render manager's renderer hooks and the after-culling callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace renderer_scene_tests
{

using namespace renderertest;

namespace
{
    // Names in the order of destruction, so a test can check which renderers went and also in what
    // sequence. SetUp empties it because it outlives the single test.
    std::vector<std::string> s_Destroyed;

    // A draw-once renderer that notes its destruction.
    class OnceRenderer : public BaseRenderer
    {
    public:
        OnceRenderer(const char* name, int layer, int shadowMode) : BaseRenderer(kRendererIntermediate), m_Name(name), m_Layer(layer)
        {
            SetRendererFlagField(kRendererShadowCastingMask, kRendererShadowCastingShift, (uint32_t)shadowMode);
            // The layer doubles as the x coordinate of the bounds' centre, so a test can tell
            // which renderer a bounds entry came from.
            m_TransformCache.worldAABB = AABB(Vector3f((float)layer, 0, 0), Vector3f(1, 1, 1));
        }
        ~OnceRenderer() override { s_Destroyed.push_back(m_Name); }
        int GetLayer() const override { return m_Layer; }
        int GetMaterialCount() const override { return 1; }
        int32_t GetMaterialID(int) const override { return 0; }

        // The caller owns the result until it is added to a list, which then destroys it. A
        // renderer that is never added must be destroyed by the test.
        static OnceRenderer* Make(const char* name, int layer = 0, int shadowMode = 1)
        {
            return MORVA_NEW(OnceRenderer, kMemRenderer)(name, layer, shadowMode);
        }

    private:
        std::string m_Name;
        int m_Layer;
    };

    class RendererSceneTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, and both logs are cleared after it, so anything
            // recorded while it sets up does not count towards the test.
            CameraFixture::SetUp();
            s_Destroyed.clear();
            Log().clear();
        }
        void TearDown() override
        {
            // The scene's list is not tied to a camera, so entries a test left there are destroyed
            // here, before the base fixture takes its environment down.
            GetRendererScene().ClearIntermediateRenderers();
            CameraFixture::TearDown();
        }

        TestRenderer* MakeRenderer(const char* name, bool withLog = false)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            // The log component goes on before the renderer, so it is already on the object when
            // the renderer is added.
            if (withLog)
                AddComponentUnchecked(*go, ::TypeOf<RendererMessageLog>());
            return static_cast<TestRenderer*>(AddComponentUnchecked(*go, ::TypeOf<TestRenderer>()));
        }

        // Follows the creation sequence of an engine object: allocate, assign an instance ID, then
        // awake. The texture is remembered for TearDownTextures, which the test calls itself once
        // no camera uses the target.
        RenderTexture* MakeTarget()
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->AwakeAfterLoad(0);
            m_Textures.push_back(texture);
            return texture;
        }

        void TearDownTextures()
        {
            for (RenderTexture* texture : m_Textures)
                DeleteObjectInternal(texture);
            m_Textures.clear();
        }

        std::vector<RenderTexture*> m_Textures;
    };

    int s_CulledCameras = 0;
    // Handed to RenderCameras as its callback; counting the calls tells how many cameras the loop
    // went through.
    void NoteCamera(Camera&, void*)
    {
        ++s_CulledCameras;
    }

    int s_FrameHooks = 0;
    void CountFrameHook(RendererScene&, int32_t)
    {
        ++s_FrameHooks;
    }
}

// [SECTION] Intermediate-renderer lists
TEST_F(RendererSceneTest, AnIntermediateNodeCarriesLayerShadowModeAndBounds)
{
    IntermediateRenderers list;
    // Add takes a reference but also takes ownership: the test keeps no pointer, and the list's
    // destructor destroys the renderer.
    list.Add(*OnceRenderer::Make("a", 7, 2));
    list.Add(*OnceRenderer::Make("b", 3, 0));
    ASSERT_EQ(list.GetCount(), 2u);
    const SceneNode& node = list.GetNodes()[0];
    EXPECT_EQ(node.layer, 7);
    EXPECT_EQ(node.occlusionIndex, -1);
    EXPECT_EQ(node.lodManagerIndex, 0);
    EXPECT_EQ(node.lodLevelMask, 0);
    // The shadow mode sits at another position in the renderer's own flags, so this checks that
    // the value 2 was moved to the node's bit position with no other flag set.
    EXPECT_EQ(node.flags, 2u << kSceneNodeShadowCastingShift);
    EXPECT_EQ(list.GetNodes()[1].flags, 0u);
    // Bounds and nodes are parallel arrays. The centres 7 and 3 match the layers, which shows that
    // entry i in both belongs to the same renderer.
    EXPECT_EQ(list.GetBounds()[0].m_Center.x, 7.0f);
    EXPECT_EQ(list.GetBounds()[1].m_Center.x, 3.0f);
}

TEST_F(RendererSceneTest, EmptyingFromAnIndexDestroysTheRenderersFromThere)
{
    {
        // The inner scope ends the list's life before the last check, so the destructor's work can
        // be observed.
        IntermediateRenderers list;
        for (const char* name : {"a", "b", "c", "d"})
            list.Add(*OnceRenderer::Make(name));
        // Indices 2 and 3 go, in ascending order, while a and b keep their places.
        list.Clear(2);
        EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"c", "d"}));
        EXPECT_EQ(list.GetCount(), 2u);
        list.Clear(5);
        EXPECT_EQ(list.GetCount(), 2u) << "an index past the end changes nothing";
        // The new entry must land in slot 2, the one c left, which shows that count and arrays
        // were cut back together.
        list.Add(*OnceRenderer::Make("e"));
        EXPECT_EQ(list.GetNodes()[2].renderer->GetLayer(), 0);
    }
    EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"c", "d", "a", "b", "e"})) << "the list owns what is left";
}

TEST_F(RendererSceneTest, CameraListsGoBeforeTheCamerasAndWhenTheCameraLeaves)
{
    // The on-screen camera is made first and also gets its renderer first, so the order "off",
    // "on" can only come from the target texture.
    Camera* onscreen = MakeCamera("On");
    Camera* offscreen = MakeCamera("Off");
    offscreen->SetTargetTexture(MakeTarget());
    onscreen->GetIntermediateRenderers().Add(*OnceRenderer::Make("on"));
    offscreen->GetIntermediateRenderers().Add(*OnceRenderer::Make("off"));
    GetRenderManager().ClearCameraIntermediateRenderers();
    EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"off", "on"})) << "off-screen cameras first";

    onscreen->GetIntermediateRenderers().Add(*OnceRenderer::Make("disabled"));
    // Disabling takes the camera out of the render manager, and its list is emptied at once, not
    // at the next frame.
    onscreen->SetEnabled(false);
    EXPECT_EQ(s_Destroyed.back(), "disabled");
    EXPECT_EQ(onscreen->GetIntermediateRenderers().GetCount(), 0u);
    // The camera lets go of the target before the texture is deleted, so it never holds a pointer
    // to a destroyed object.
    offscreen->SetTargetTexture(nullptr);
    TearDownTextures();
}

TEST_F(RendererSceneTest, TheRenderLoopEmptiesEachCamerasListAfterIt)
{
    Camera* camera = MakeCamera("Camera");
    Camera* other = MakeCamera("Other");
    other->SetTargetDisplay(1);  // not drawn on display 0
    camera->GetIntermediateRenderers().Add(*OnceRenderer::Make("drawn"));
    other->GetIntermediateRenderers().Add(*OnceRenderer::Make("kept"));
    s_CulledCameras = 0;
    // Only cameras of display 0 are drawn. The other camera's renderer has not been used yet, so
    // its list must survive this call.
    GetRenderManager().RenderCameras(0, &NoteCamera, nullptr);
    EXPECT_EQ(s_CulledCameras, 1);
    EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"drawn"}));
    EXPECT_EQ(other->GetIntermediateRenderers().GetCount(), 1u);
}

TEST_F(RendererSceneTest, TheRenderLoopAppliesTheScenesPendingChanges)
{
    MakeCamera("Camera");
    TestRenderer* renderer = MakeRenderer("Late");
    renderer->SetEnabled(false);
    // While the scene is locked, enabling a renderer only queues its addition, and unlocking does
    // not apply the queue. The handle therefore stays -1 until something prepares the scene.
    GetRendererScene().SetLocked(true);
    renderer->SetEnabled(true);
    GetRendererScene().SetLocked(false);
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    GetRenderManager().RenderOnscreenCameras(0);
    EXPECT_NE(renderer->GetSceneHandle(), -1) << "prepared before the camera";
}

TEST_F(RendererSceneTest, TheScenesOwnListGoesAtTheEndOfTheFrame)
{
    // Renderers in this list belong to no camera, so emptying it after one camera would take them
    // from the next. It is emptied at the end of the frame instead.
    GetRendererScene().GetIntermediateRenderers().Add(*OnceRenderer::Make("camera-less"));
    GetRenderManager().RenderOnscreenCameras(0);
    EXPECT_TRUE(s_Destroyed.empty()) << "kept through the cameras";
    GetRenderManager().RendererSceneEndOfFrame();
    EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"camera-less"}));

    GetRendererScene().GetIntermediateRenderers().Add(*OnceRenderer::Make("at clean-up"));
    // Clean-up of all objects is the second path that empties the scene's list, for frames that
    // never reach their end.
    GetEngineCallbacks().cleanupAllObjectsBegin.Invoke();
    EXPECT_EQ(s_Destroyed.back(), "at clean-up");
}

// [SECTION] Visibility through the callbacks
TEST_F(RendererSceneTest, TheAfterCullingCallbackReachesTheScene)
{
    TestRenderer* renderer = MakeRenderer("Seen", true);
    const int32_t handle = renderer->GetSceneHandle();
    // The two lists each come with a count. The scene has no static nodes here, so the handle goes
    // into the second list and the first stays empty.
    const RendererSceneVisibleNodes visible{nullptr, 0, &handle, 1};
    GetRenderingCallbacks().afterCulling.Invoke(visible);
    EXPECT_EQ(Log(), (std::vector<std::string>{"visible+"}));
    EXPECT_EQ(GetRendererScene().GetVisibilityState(handle), 1 | 4);
    GetRendererScene().NotifyInvisible();
    // The state goes from 5 to 2, so both bits set by the culling callback are replaced, not added
    // to.
    EXPECT_EQ(GetRendererScene().GetVisibilityState(handle), 2);
    EXPECT_EQ(GetRendererScene().GetStaticCount(), 0);

    // The nearest invalid index on either side: one below the first node and one past the last.
    // Both are passed in both lists.
    const int32_t outOfRange[] = {-1, GetRendererScene().GetNodeCount()};
    const RendererSceneVisibleNodes wrong{outOfRange, 2, outOfRange, 2};
    GetRenderingCallbacks().afterCulling.Invoke(wrong);  // ignored, no crash
    // Still the one "visible+" entry: neither the bad indices nor the earlier NotifyInvisible call
    // added a message.
    EXPECT_EQ(Log().size(), 1u);
}

// [SECTION] The render manager's renderer hooks
TEST_F(RendererSceneTest, RecordingPreviousMatricesAdvancesTheMotionFrame)
{
    RenderManager& manager = GetRenderManager();
    Camera* camera = MakeCamera();
    EXPECT_FALSE(manager.AnyCameraRequiresMotionVectors());
    camera->SetDepthTextureMode(4);
    EXPECT_TRUE(manager.AnyCameraRequiresMotionVectors());
    // Read beforehand because the updater is shared between tests, so only the difference is
    // meaningful.
    const int32_t frame = GetRendererUpdater().GetMotionFrame();
    manager.RecordPreviousMatrices();
    EXPECT_EQ(GetRendererUpdater().GetMotionFrame(), frame + 1);
}

TEST_F(RendererSceneTest, UpdatingRenderersRunsTheFrameHooksAndTheTransformPass)
{
    TestRenderer* renderer = MakeRenderer("Moved");
    RenderManager& manager = GetRenderManager();
    // The first update deals with the newly created renderer, so the visits counted afterwards
    // come from the moves below alone.
    manager.UpdateRenderersBeforeRendering();
    const int visits = renderer->jobVisits;
    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(2, 0, 0));
    GetRendererUpdater().SetFrameHook(kRendererIntermediate, &CountFrameHook);
    s_FrameHooks = 0;
    manager.UpdateRenderersBeforeRendering();
    // The hook is global, so it is removed before the checks and cannot count updates of later
    // tests.
    GetRendererUpdater().SetFrameHook(kRendererIntermediate, nullptr);
    EXPECT_EQ(s_FrameHooks, 1);
    EXPECT_EQ(renderer->jobVisits, visits + 1);

    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 0, 0));
    // The frame update runs the transform pass on its own, without UpdateRenderersBeforeRendering,
    // and the scene's stored bounds must follow the move to x = 3.
    manager.RendererSceneFrameUpdate();
    EXPECT_EQ(renderer->jobVisits, visits + 2);
    EXPECT_EQ(GetRendererScene().GetBounds(renderer->GetSceneHandle()).m_Center.x, 3.0f);
}

TEST_F(RendererSceneTest, WillRenderCallbacksGetTheRendererAndTheCurrentCamera)
{
    struct Seen
    {
        static void Callback(void* self, BaseRenderer* const* list, int count, Camera* camera, const Matrix4x4f& matrix)
        {
            Seen& seen = *static_cast<Seen*>(self);
            // Stays null unless exactly one renderer was passed, so a wrong count fails the
            // renderer check as well.
            seen.renderer = count == 1 ? list[0] : nullptr;
            seen.camera = camera;
            seen.translationZ = matrix.Get(2, 3);
            ++seen.calls;
        }
        BaseRenderer* renderer = nullptr;
        Camera* camera = nullptr;
        float translationZ = 0;
        int calls = 0;
    } seen;
    CallbackArray<BaseRenderer* const*, int, Camera*, const Matrix4x4f&>& callbacks =
        GetRenderingCallbacks().willRenderCallbacks[kRendererIntermediate];
    callbacks.Register(nullptr, &Seen::Callback, &seen);
    OnceRenderer* renderer = OnceRenderer::Make("once");
    renderer->InvokeWillRenderCallbacks();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.renderer, renderer);
    EXPECT_EQ(seen.camera, nullptr);
    EXPECT_EQ(seen.translationZ, 0.0f) << "the identity without a camera";

    Camera* camera = MakeCamera();
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 5));
    GetRenderManager().SetCurrentCamera(camera);
    renderer->InvokeWillRenderCallbacks();
    EXPECT_EQ(seen.camera, camera);
    // The value is compared with the camera's own matrix, so the test does not depend on the sign
    // of view-space z. The next check rules out the identity.
    EXPECT_EQ(seen.translationZ, camera->GetWorldToCameraMatrix().Get(2, 3));
    EXPECT_NE(seen.translationZ, 0.0f);
    // The registration holds the address of a local variable, so it must end before this function
    // returns.
    callbacks.Unregister(&Seen::Callback, &seen);
    // This renderer was never put in a list, so nothing else would destroy it.
    renderer->Destroy();
}

TEST_F(RendererSceneTest, BatchModeAppliesPendingChangesWithoutCullingOrDrawing)
{
    Camera* camera = MakeCamera("Camera");
    TestRenderer* renderer = MakeRenderer("Late");
    // A lambda without captures can use a static but not a plain local. It is set to zero
    // separately because a static keeps its value if the test runs again in one process.
    static int culls;
    culls = 0;
    Camera::SetPreCullScriptHook([](Camera&) { ++culls; });
    // This normal frame proves that the hook fires. Without it, the unchanged count of 1 further
    // down would prove nothing.
    GetRenderManager().RenderOnscreenCameras(0);
    ASSERT_EQ(culls, 1) << "a rendering frame culls";
    renderer->SetEnabled(false);
    GetRendererScene().SetLocked(true);
    renderer->SetEnabled(true);
    GetRendererScene().SetLocked(false);
    ASSERT_EQ(renderer->GetSceneHandle(), -1);
    s_Destroyed.clear();
    camera->GetIntermediateRenderers().Add(*OnceRenderer::Make("dropped"));
    GetRenderManager().UpdateCamerasWithoutRendering();
    Camera::SetPreCullScriptHook(nullptr);
    EXPECT_EQ(culls, 1) << "nothing culled";
    EXPECT_NE(renderer->GetSceneHandle(), -1) << "the pending addition applied";
    // The list is emptied even though nothing was drawn; otherwise renderers would pile up frame
    // after frame without rendering.
    EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"dropped"}));
}

}  // namespace renderer_scene_tests
