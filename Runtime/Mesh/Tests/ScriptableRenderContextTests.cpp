// The hand-over to a custom render pipeline: when it applies (the scripting hook and a live
// pipeline asset), what the managed loop receives, and the temporary render textures and
// per-frame objects a context gives back when the call returns.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Mesh/Renderers/ScriptableRenderContext.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/RenderBufferManager.h"

namespace scriptable_render_context_tests
{

namespace
{
    // What the fake managed loop saw, and what it does with the context.
    struct LoopLog
    {
        // The two texture counts are set by a test before it renders and steer the loop; the other
        // fields are filled in while the loop runs.
        int calls = 0;
        Object* asset = nullptr;
        std::vector<Object*> cameras;
        int keptTextures = 0;    // obtained and left to the context
        int returnedTextures = 0;  // obtained and given back by the loop itself
        int frameObjectsDestroyed = 0;
    };
    // The hook is a plain function pointer with no user data, so this pointer is how the fake loop
    // reaches the log of the running test. It is set in SetUp and must not be null when the hook
    // is called.
    LoopLog* s_Log = nullptr;

    void FakeDoRenderLoop(Object* asset, Object* const* cameras, int count, void* context)
    {
        LoopLog& log = *s_Log;
        ++log.calls;
        log.asset = asset;
        // The cameras are copied because the array belongs to the caller, while the test looks at
        // them after the call.
        log.cameras.assign(cameras, cameras + count);
        ScriptableRenderContext& c = *static_cast<ScriptableRenderContext*>(context);
        // The kept textures are obtained first. With 2 kept and 1 returned, i = 2 is the one
        // released, and as no request follows it, its texture cannot be reused within the call.
        for (int i = 0; i < log.keptTextures + log.returnedTextures; ++i)
        {
            RenderTexture* texture = c.GetTemporaryRenderTexture(128, 64, 0, 0, 0, 0, 0, 1);
            ASSERT_NE(texture, nullptr);
            if (i >= log.keptTextures)
                c.ReleaseTemporaryRenderTexture(texture);
        }
        // The log itself is registered as the frame object, so its destruction shows up as a
        // count. The lambda captures nothing, which lets it convert to a plain function pointer.
        c.AddFrameObject(&log, [](void* object) { ++static_cast<LoopLog*>(object)->frameObjectsDestroyed; });
    }

    class ScriptableRenderContextTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            InitializeRenderBufferManager();
            // The settings slot and the hook are global, so their former values are kept here and
            // put back in TearDown.
            m_PreviousSettings = GetGameManagerIfExists(kGraphicsSettingsSlot);
            m_Settings = static_cast<GraphicsSettings*>(Object::CreateInstanceOfType(
                ::TypeOf<GraphicsSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            SetGameManager(kGraphicsSettingsSlot, m_Settings);
            m_PreviousHook = GetScriptingHooks().doRenderLoop;
            GetScriptingHooks().doRenderLoop = &FakeDoRenderLoop;
            s_Log = &m_Log;
            m_Cameras = {MakeCamera("First"), MakeCamera("Second")};
        }
        void TearDown() override
        {
            s_Log = nullptr;
            GetScriptingHooks().doRenderLoop = m_PreviousHook;
            // The former manager goes back into the slot before m_Settings is deleted, so the slot
            // does not point at a deleted object.
            SetGameManager(kGraphicsSettingsSlot, m_PreviousSettings);
            DeleteObjectInternal(m_Settings);
            CleanupRenderBufferManager();
            CameraFixture::TearDown();
        }
        void Render() { RenderWithScriptableRenderPipeline(m_Cameras.data(), m_Cameras.size()); }

        LoopLog m_Log;
        GameManager* m_PreviousSettings = nullptr;
        GraphicsSettings* m_Settings = nullptr;
        void (*m_PreviousHook)(Object*, Object* const*, int, void*) = nullptr;
        std::vector<Camera*> m_Cameras;
    };
}

TEST_F(ScriptableRenderContextTest, WithoutALivePipelineAssetNothingManagedIsCalled)
{
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    Render();
    EXPECT_EQ(m_Log.calls, 0);

    // Any live object stands for the asset here; once destroyed it counts as none.
    Mesh* asset = NewMesh();
    // The settings hold an instance ID and not a pointer, which is what lets a destroyed asset be
    // recognised as gone.
    m_Settings->SetCustomRenderPipeline(asset->GetInstanceID());
    EXPECT_TRUE(IsScriptableRenderPipelineActive());
    DestroyObjectImmediate(asset);
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    Render();
    EXPECT_EQ(m_Log.calls, 0);
}

TEST_F(ScriptableRenderContextTest, WithoutTheScriptingHookThePipelineIsInactive)
{
    meshtest::ScopedMesh asset;
    m_Settings->SetCustomRenderPipeline(asset->GetInstanceID());
    // The asset is alive, so the missing hook is the one thing that can make the pipeline inactive
    // here. TearDown restores the hook that was there before the test.
    GetScriptingHooks().doRenderLoop = nullptr;
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    Render();
    EXPECT_EQ(m_Log.calls, 0);
}

TEST_F(ScriptableRenderContextTest, TheLoopGetsTheAssetAndCamerasAndWhatItKeepsIsGivenBack)
{
    meshtest::ScopedMesh asset;
    m_Settings->SetCustomRenderPipeline(asset->GetInstanceID());
    ASSERT_TRUE(IsScriptableRenderPipelineActive());
    m_Log.keptTextures = 2;
    m_Log.returnedTextures = 1;
    RenderBufferManager& pool = GetRenderBufferManager();
    // The taken count is compared with its value before the render, so textures taken earlier do
    // not matter.
    const int takenBefore = pool.GetTakenCount();
    Render();
    EXPECT_EQ(m_Log.calls, 1);
    EXPECT_EQ(m_Log.asset, asset.get());
    ASSERT_EQ(m_Log.cameras.size(), 2u);
    EXPECT_EQ(m_Log.cameras[0], m_Cameras[0]);
    EXPECT_EQ(m_Log.cameras[1], m_Cameras[1]);
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);
    // Two textures given back by the context and one by the loop are all free in the pool again,
    // ready for reuse. An early release inside the loop would have allowed reuse and a smaller
    // number.
    EXPECT_EQ(pool.GetFreeCount(), 3);
    // The frame object is destroyed once, and by the time Render returns.
    EXPECT_EQ(m_Log.frameObjectsDestroyed, 1);
}

}  // namespace scriptable_render_context_tests
