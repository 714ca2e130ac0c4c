// The internal calls of MorvaEngine.CullingGroup over native groups: Dispose frees once, and
// a group the managed finalizer reaches undisposed is reported, left alone by culling that
// runs meanwhile and destroyed when the main thread drains its releases.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Managed/Api/Rendering/CullingGroup.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Renderers/ScriptBindings/CullingGroupBindings.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

using namespace scripting_test;
using serializetest::LogCapture;

namespace
{
    const char kNotDisposed[] =
        "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely "
        "result in a crash.";

    class CullingGroupBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            SettleFinalizers();
            memset(&m_Input, 0, sizeof(m_Input));
            m_Spheres.assign(2000, Vector4f(0, 0, 0, 1));
        }

        // A managed group holding a new enabled native group over the spheres.
        ScriptingObjectPtr MakeGroup(CullingGroup** native = nullptr)
        {
            CullingGroup* group = CreateCullingGroup();
            group->SetBoundingSpheres(m_Spheres.data(), (int32_t)m_Spheres.size());
            group->SetTargetCamera(1);
            group->SetEnabled(true);
            ScriptingObjectPtr wrapper = Obj(quorax::New<MorvaEngine::CullingGroup>());
            SetCachedNativePointer(wrapper, group);
            if (native != nullptr)
                *native = group;
            return wrapper;
        }

        // No planes: every sphere is visible.
        void Cull() { ProcessCullingGroups(1, nullptr, 0, m_Input, nullptr); }

        SceneCullingInput m_Input;
        std::vector<Vector4f> m_Spheres;
    };
}

TEST_F(CullingGroupBindingsTest, DisposeTwiceFreesOnce)
{
    CullingGroup* group = nullptr;
    ScriptingObjectPtr wrapper = MakeGroup(&group);
    ASSERT_EQ(GetCullingGroupCount(), 1);
    CullingGroupBindings::Dispose(wrapper);
    EXPECT_EQ(GetCachedNativePointer(wrapper), nullptr);
    EXPECT_EQ(GetCullingGroupCount(), 0);
    CullingGroupBindings::Dispose(wrapper);  // nothing left to free
    EXPECT_EQ(GetCullingGroupCount(), 0);
}

TEST_F(CullingGroupBindingsTest, AnUndisposedGroupIsReportedSkippedAndGoneAfterTheNextDrain)
{
    LogCapture log;
    CullingGroup* kept = nullptr;
    ScriptingObjectPtr keptWrapper = MakeGroup(&kept);
    for (int i = 0; i < 4; ++i)
        MakeGroup();  // dropped: only the finalizer reaches them
    ASSERT_EQ(GetCullingGroupCount(), 5);
    QuoraxGCCollect();
    // Culling runs while the finalizer thread reports the dropped groups.
    for (int frame = 0; frame < 50; ++frame)
        Cull();
    QuoraxGCWaitForPendingFinalizers();
    Cull();
    EXPECT_EQ(log.Count(kNotDisposed), 4);
    EXPECT_EQ(GetCullingGroupCount(), 5) << "destroyed on the main thread only";
    QuoraxDrainMainThreadReleases();
    ASSERT_EQ(GetCullingGroupCount(), 1);
    EXPECT_EQ(GetCullingGroup(0), kept);
    EXPECT_EQ(kept->GetStates()[0], kCullingGroupVisible);
    CullingGroupBindings::Dispose(keptWrapper);
}

TEST_F(CullingGroupBindingsTest, TheBridgeHandsBatchesToTheManagedSendEvents)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    ASSERT_NE(hooks.sendCullingGroupEvents, nullptr);
    ScriptingObjectPtr wrapper = MakeGroup();
    const CullingGroupEvent events[] = {{0, 0, kCullingGroupVisible, {0, 0}}};
    // Without a callback the managed side takes the batch and does nothing.
    LogCapture log;
    hooks.sendCullingGroupEvents(wrapper, events, 1);
    hooks.sendCullingGroupEvents(nullptr, events, 1);
    EXPECT_TRUE(log.entries.empty());
    CullingGroupBindings::Dispose(wrapper);
}
