// The render buffer manager's life: created once, reachable between start-up and
// shut-down, gone after clean-up, made anew by a later start-up.
#include <gtest/gtest.h>

#include "Runtime/Renderers/RenderBufferManager.h"

namespace
{
    class RenderBufferManagerTest : public ::testing::Test
    {
    protected:
        void TearDown() override { CleanupRenderBufferManager(); }
    };
}

TEST_F(RenderBufferManagerTest, ExistsOnlyBetweenInitializeAndCleanup)
{
    EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);
    CleanupRenderBufferManager();  // without one: nothing happens
    EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);

    InitializeRenderBufferManager();
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(&GetRenderBufferManager(), manager);

    manager->ReleaseTemporaryBuffers(15);
    InitializeRenderBufferManager();
    EXPECT_EQ(GetRenderBufferManagerPtr(), manager) << "a second start-up keeps the manager";
    EXPECT_EQ(manager->GetReleaseCallCount(), 1);

    CleanupRenderBufferManager();
    EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);
}

TEST_F(RenderBufferManagerTest, ALaterStartUpMakesAFreshManager)
{
    InitializeRenderBufferManager();
    GetRenderBufferManager().ReleaseTemporaryBuffers(15);
    GetRenderBufferManager().ReleaseTemporaryBuffers(0);
    EXPECT_EQ(GetRenderBufferManager().GetLastFramesUnused(), 0);
    CleanupRenderBufferManager();

    InitializeRenderBufferManager();
    ASSERT_NE(GetRenderBufferManagerPtr(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetReleaseCallCount(), 0);
    EXPECT_EQ(GetRenderBufferManager().GetLastFramesUnused(), -1);
}
