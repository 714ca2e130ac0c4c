// The render-pipeline hook: which asset's pipeline renders, when pipelines are made and
// destroyed, and what a missing asset or pipeline does.
#include "Managed/Api/Rendering/RenderPipeline.h"
#include "Managed/Api/Tests/ApiTestSupport.h"

namespace render_pipeline_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::Experimental::Rendering;

namespace
{
    // A pipeline that draws nothing and keeps what it was given, so a test can see which request
    // reached it last.
    class TestPipeline final : public System::Object
    {
        QUORAX_CLASS(TestPipeline, "", "TestPipeline", System::Object, IPipeline)

    public:
        bool get_IsDisposed() { return disposed; }
        // Keeps the context as a bare pointer and never follows it, so tests can pass made-up
        // values such as 0x40.
        void Render(ScriptableRenderContext context, Ref<CameraArray> cameras)
        {
            ++renders;
            lastContext = context.m_Ptr.m_value;
            lastCameras = cameras;
        }

        bool disposed;
        int32_t renders;
        void* lastContext;
        Ref<CameraArray> lastCameras;
    };

    class TestPipelineAsset final : public System::Object
    {
        QUORAX_CLASS(TestPipelineAsset, "", "TestPipelineAsset", System::Object, IPipelineAsset)

    public:
        // Counts the call even when nothing was made. Only the latest pipeline is marked disposed,
        // as the asset remembers no earlier ones.
        void DestroyPipelines()
        {
            ++destroyed;
            if (made.Get() != nullptr)
                made->disposed = true;
        }
        // The request is counted before the choice to return nothing, so created tells how often
        // the manager asked, not how many pipelines exist.
        Ref<IPipeline> CreatePipeline()
        {
            ++created;
            if (makesNothing)
                return nullptr;
            made = New<TestPipeline>();
            return made;
        }

        int32_t created;
        int32_t destroyed;
        bool makesNothing;
        Ref<TestPipeline> made;
    };

    class RenderPipelineTest : public ApiTest
    {
    protected:
        // The manager's current pipeline is static and would carry over from test to test. It is
        // cleaned up at both ends, after the base set-up and before the base teardown, so that the
        // cleanup runs inside the base fixture's lifetime.
        void SetUp() override
        {
            ApiTest::SetUp();
            RenderPipelineManager::CleanupRenderPipeline();
        }
        void TearDown() override
        {
            RenderPipelineManager::CleanupRenderPipeline();
            ApiTest::TearDown();
        }
        static bool Render(Ref<TestPipelineAsset> asset, Ref<CameraArray> cameras = nullptr, uintptr_t context = 0x40)
        {
            return RenderPipelineManager::DoRenderLoop_Internal(asset, cameras, System::IntPtr{ reinterpret_cast<void*>(context) });
        }
    };
}

QUORAX_REGISTER(TestPipeline, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(get_IsDisposed);
    QUORAX_METHOD(Render);
}

QUORAX_REGISTER(TestPipelineAsset, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(DestroyPipelines);
    QUORAX_METHOD(CreatePipeline);
}

TEST_F(RenderPipelineTest, TheSameAssetMakesItsPipelineOnceAndAgainAfterItIsDisposed)
{
    Ref<TestPipelineAsset> asset = New<TestPipelineAsset>();
    Ref<CameraArray> cameras = CameraArray::New(2);
    EXPECT_TRUE(Render(asset, cameras, 0x40));
    // The second request reuses the pipeline: created stays at 1 while renders reaches 2, and the
    // new context 0x80 replaces 0x40.
    EXPECT_TRUE(Render(asset, cameras, 0x80));
    EXPECT_EQ(1, asset->created);
    Ref<TestPipeline> first = asset->made;
    EXPECT_EQ(2, first->renders);
    EXPECT_EQ(reinterpret_cast<void*>(0x80), first->lastContext);
    EXPECT_TRUE(ReferenceEquals(cameras, first->lastCameras));

    // The pipeline is marked disposed without the asset being told. The manager has to notice this
    // at the next request and ask the same asset for another, without calling DestroyPipelines, so
    // destroyed stays at 0.
    first->disposed = true;
    EXPECT_TRUE(Render(asset));
    EXPECT_EQ(2, asset->created);
    EXPECT_EQ(2, first->renders);
    EXPECT_EQ(1, asset->made->renders);
    EXPECT_EQ(0, asset->destroyed);
}

TEST_F(RenderPipelineTest, AnotherAssetOrNoneDestroysThePreviousAssetsPipelines)
{
    Ref<TestPipelineAsset> first = New<TestPipelineAsset>();
    Ref<TestPipelineAsset> second = New<TestPipelineAsset>();
    Render(first);
    // A change of asset destroys the pipelines of the one before and then makes the new one's,
    // within a single request.
    EXPECT_TRUE(Render(second));
    EXPECT_EQ(1, first->destroyed);
    EXPECT_EQ(1, second->created);

    // A null asset means that no pipeline renders, so the call returns false, but the previous
    // asset is still told to destroy its pipelines. A second null request finds no asset and must
    // not tell it again.
    EXPECT_FALSE(Render(nullptr));
    EXPECT_EQ(1, second->destroyed);
    EXPECT_EQ(nullptr, RenderPipelineManager::get_currentPipeline().Get());
    EXPECT_FALSE(Render(nullptr)) << "nothing left to destroy";
    EXPECT_EQ(1, second->destroyed);
}

TEST_F(RenderPipelineTest, CleanupWithoutAnAssetOnlyForgetsThePipeline)
{
    // Sets a pipeline that came from no asset. The cleanup has no asset to call in this state and
    // must still clear the pipeline.
    RenderPipelineManager::set_currentPipeline(New<TestPipeline>());
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(nullptr, RenderPipelineManager::get_currentPipeline().Get());

    Ref<TestPipelineAsset> asset = New<TestPipelineAsset>();
    Render(asset);
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(1, asset->destroyed);
    // The same asset as before, yet it must make a second pipeline: the cleanup forgets the
    // asset's pipeline as well as destroying it.
    Render(asset);
    EXPECT_EQ(2, asset->created) << "after a cleanup the asset starts again";
}

TEST_F(RenderPipelineTest, APipelineThatIsNotMadeMakesRenderRaise)
{
    Ref<TestPipelineAsset> asset = New<TestPipelineAsset>();
    asset->makesNothing = true;
    Raised<System::NullReferenceException>([&] { Render(asset); });
    // The failed request leaves nothing behind that would stop a new try: the asset is asked
    // again, raises again, and created reaches 2.
    Raised<System::NullReferenceException>([&] { Render(asset); });
    EXPECT_EQ(2, asset->created) << "each request asks again";
}

}  // namespace render_pipeline_tests
