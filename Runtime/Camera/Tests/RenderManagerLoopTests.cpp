// The render manager's camera walks on the recording device: a custom pipeline takes a
// display's cameras while off-screen cameras still render, equal depths render in enabling
// order, and a camera disabled during its own render leaves the list after the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/RenderTexture.h"

namespace render_manager_loop_tests
{

namespace
{
    using cameratest::CameraFixture;

    // These are globals because the hooks are plain function pointers and have no fixture to write
    // to; SetUp empties them so that one test's records do not reach the next.
    std::vector<std::string> s_Rendered;  // the cameras' names as their pre-render ran
    std::vector<Object*> s_PipelineCameras;
    int s_PipelineCalls = 0;
    void (*s_InPreRender)(Camera&) = nullptr;

    // The name is recorded before the test's own callback runs, so a camera that disables itself
    // in the callback is still in the record.
    void NotePreRender(Camera& camera)
    {
        s_Rendered.push_back(camera.GetGameObjectPtr()->GetName());
        if (s_InPreRender != nullptr)
            s_InPreRender(camera);
    }
    // Copies the camera pointers, because the test looks at them after the call has returned.
    void FakePipeline(Object*, Object* const* cameras, int count, void*)
    {
        ++s_PipelineCalls;
        s_PipelineCameras.assign(cameras, cameras + count);
    }

    // Fixture that watches both ways a camera can be rendered: the pre-render hook reveals the
    // built-in path, and FakePipeline stands in for a custom one once a test installs it.
    class RenderManagerLoopTest : public CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            // Noted before the state is created, so TearDown destroys it just when this fixture
            // was the one to bring it in.
            m_OwnGlobal = GetGlobalShaderState() == nullptr;
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            m_PreviousHook = GetScriptingHooks().doRenderLoop;
            s_Rendered.clear();
            s_PipelineCameras.clear();
            s_PipelineCalls = 0;
            s_InPreRender = nullptr;
            Camera::SetRenderScriptHooks(&NotePreRender, nullptr);
        }
        void TearDown() override
        {
            // The hooks go first, so nothing in the rest of the teardown can call back into this
            // test.
            Camera::SetRenderScriptHooks(nullptr, nullptr);
            GetScriptingHooks().doRenderLoop = m_PreviousHook;
            GetRendererScene().ApplyPendingAddRemove();
            // No texture may still be the active target when the loop below deletes them, and the
            // base fixture's teardown runs last because SetUp ran it first.
            RenderTexture::SetActive(nullptr);
            for (RenderTexture* texture : m_Textures)
                DeleteObjectInternal(texture);
            CleanupRenderBufferManager();
            if (m_OwnGlobal)
                DestroyGlobalShaderState();
            CameraFixture::TearDown();
        }
        // Each camera clears and covers the whole target without HDR, so cameras differ just in
        // name and depth, and the number of Clear calls equals the number of cameras rendered.
        Camera* MakeRenderCamera(const char* name, float depth = 0)
        {
            Camera* camera = MakeCamera(name);
            camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
            camera->SetHDR(false);
            camera->SetClearFlags(2);
            camera->SetDepth(depth);
            return camera;
        }
        // The size is set before the texture awakes. The fixture keeps the pointer and deletes the
        // texture in TearDown, so tests don't.
        RenderTexture* MakeTexture()
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->SetWidth(32);
            texture->SetHeight(16);
            texture->AwakeAfterLoad(0);
            m_Textures.push_back(texture);
            return texture;
        }

        bool m_OwnGlobal = false;
        cameratest::ScopedGameManager<GraphicsSettings> m_Settings{kGraphicsSettingsSlot};
        void (*m_PreviousHook)(Object*, Object* const*, int, void*) = nullptr;
        std::vector<RenderTexture*> m_Textures;
    };

    TEST_F(RenderManagerLoopTest, ACustomPipelineTakesTheDisplaysCamerasAndOffscreenCamerasStillRender)
    {
        Camera* a = MakeRenderCamera("A");
        Camera* b = MakeRenderCamera("B", 1);
        Camera* off = MakeRenderCamera("Off");
        off->SetTargetTexture(MakeTexture());
        GetScriptingHooks().doRenderLoop = &FakePipeline;
        // Both parts are needed: the hook says what to call, the setting says that a pipeline is
        // active. Setting it to 0 further down brings back the built-in path though the hook is
        // still installed.
        m_Settings->SetCustomRenderPipeline(a->GetGameObjectPtr()->GetInstanceID());  // any live object

        // An off-screen camera still renders: the pipeline gets it alone, from its render.
        GetRenderManager().RenderOffscreenCameras();
        // The off-screen camera passes through its pre-render hook and then reaches the pipeline,
        // in a call with one camera.
        EXPECT_EQ(s_Rendered, (std::vector<std::string>{"Off"}));
        ASSERT_EQ(s_PipelineCalls, 1);
        EXPECT_EQ(s_PipelineCameras, (std::vector<Object*>{off}));
        // Empties the log so that the count of Clear calls covers the on-screen walk alone.
        m_Device.ClearLog();
        GetRenderManager().RenderOnscreenCameras(0);
        EXPECT_EQ(s_Rendered, (std::vector<std::string>{"Off"})) << "no built-in render on screen";
        EXPECT_EQ(m_Device.CountCalls("Clear"), 0);
        ASSERT_EQ(s_PipelineCalls, 2);
        // One call receives both cameras in depth order, 0 before 1, rather than one call for
        // each.
        EXPECT_EQ(s_PipelineCameras, (std::vector<Object*>{a, b}));

        m_Settings->SetCustomRenderPipeline(0);
        GetRenderManager().RenderOnscreenCameras(0);
        EXPECT_EQ(s_Rendered, (std::vector<std::string>{"Off", "A", "B"})) << "no pipeline: the built-in path";
        EXPECT_EQ(s_PipelineCalls, 2);
    }

    TEST_F(RenderManagerLoopTest, EqualDepthsRenderInEnablingOrderEachClearingOnce)
    {
        Camera* second = MakeRenderCamera("Second");
        Camera* first = MakeRenderCamera("First");
        Camera* last = MakeRenderCamera("Last", 2);
        // Switching off and on again puts this camera behind First among equal depths, although it
        // was created earlier. Last stays at the end through its depth of 2.
        second->SetEnabled(false);
        second->SetEnabled(true);
        m_Device.ClearLog();
        GetRenderManager().RenderOnscreenCameras(0);
        EXPECT_EQ(s_Rendered, (std::vector<std::string>{"First", "Second", "Last"}));
        EXPECT_EQ(m_Device.CountCalls("Clear"), 3);
        EXPECT_EQ(GetRenderManager().GetCurrentCameraStack(), nullptr);
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0) << "the stacks gave their textures back";
        (void)first;
        (void)last;
    }

    TEST_F(RenderManagerLoopTest, ACameraDisabledDuringItsRenderLeavesTheListAfterTheWalk)
    {
        MakeRenderCamera("Stays");
        Camera* leaving = MakeRenderCamera("Leaving", 1);
        MakeRenderCamera("After", 2);
        // A lambda without captures converts to the plain function pointer. It runs for each
        // camera of the walk, hence the test of the name.
        s_InPreRender = [](Camera& camera) {
            if (std::string(camera.GetGameObjectPtr()->GetName()) != "Leaving")
                return;
            camera.SetEnabled(false);
            // The removal is put off: with the list shortened in the middle of the walk, After
            // could be skipped.
            EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 3u) << "still listed while the walk runs";
        };
        threads_test::LogCapture log;
        GetRenderManager().RenderOnscreenCameras(0);
        EXPECT_EQ(s_Rendered, (std::vector<std::string>{"Stays", "Leaving", "After"}));
        const dynamic_array<InstanceID>& listed = GetRenderManager().GetOnscreenCameras();
        // Once the walk is over the removal has been applied, and the ID is compared because the
        // list stores IDs, not pointers.
        ASSERT_EQ(listed.size(), 2u);
        for (InstanceID id : listed)
            EXPECT_NE(id, leaving->GetInstanceID());
    }
}

}  // namespace render_manager_loop_tests
