// The internal calls of MorvaEngine.CullingGroup over native groups: Dispose frees once, and
// a group the managed finalizer reaches undisposed is reported, left alone by culling that
// runs meanwhile and destroyed when the main thread drains its releases.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Managed/Api/Rendering/CullingGroup.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Renderers/ScriptBindings/CullingGroupBindings.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace culling_group_bindings_tests
{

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
    enum { kDropped = 64 };
    LogCapture log;
    CullingGroup* kept = nullptr;
    ScriptingObjectPtr keptWrapper = MakeGroup(&kept);
    std::vector<CullingGroup*> dropped;
    for (int i = 0; i < kDropped; ++i)
    {
        dropped.push_back(CreateCullingGroup());
        dropped.back()->SetBoundingSpheres(m_Spheres.data(), 300);
        dropped.back()->SetTargetCamera(1);
        dropped.back()->SetEnabled(true);
    }
    // Wrappers made on another thread leave no stale slot on this stack to keep them alive.
    quorax_test::RunAttached([&] {
        for (CullingGroup* group : dropped)
            SetCachedNativePointer(Obj(quorax::New<MorvaEngine::CullingGroup>()), group);
    });
    ASSERT_EQ(GetCullingGroupCount(), kDropped + 1);
    QuoraxGCCollect();
    // Culling runs while the finalizer thread reports the dropped groups.
    for (int frame = 0; frame < 50; ++frame)
        Cull();
    QuoraxGCWaitForPendingFinalizers();
    Cull();
    const int reported = log.Count(kNotDisposed);
    EXPECT_EQ(GetCullingGroupCount(), kDropped + 1) << "destroyed on the main thread only";
    QuoraxDrainMainThreadReleases();
    EXPECT_EQ(GetCullingGroupCount(), kDropped + 1 - reported);
    if (!quorax_test::Collects())
        EXPECT_EQ(reported, 0) << "no-collect mode finalizes nothing";
    else
        EXPECT_GE(reported, QuoraxGetGCMode() == kQuoraxGCStress ? kDropped / 2 : kDropped * 3 / 4);
    for (int32_t i = 0; i < GetCullingGroupCount(); ++i)
        EXPECT_FALSE(GetCullingGroup(i)->IsFinalized());
    EXPECT_EQ(kept->GetStates()[0], kCullingGroupVisible);
    CullingGroupBindings::Dispose(keptWrapper);
    // Groups the finalizer has not reached yet leave the registry; their finalizer frees them.
    while (GetCullingGroupCount() > 0)
        GetCullingGroup(0)->SetEnabled(false);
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

}  // namespace culling_group_bindings_tests
