// The plug-in class registry with its boxed values, and the stand-in viewer library: what
// the integration class fills, the swap chain's names, poses keyed by time and the lens.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "Platform/VR/PluginClassRegistry.h"
#include "Platform/VR/StandInViewerLibrary.h"

namespace vr_plugin_tests
{

using namespace viewer;
using vrplugin::BoxedValue;

namespace
{
    // Gives a test one function table, filled either by a direct FillStandInLibrary call or
    // through the registered integration class by way of Load. The table belongs to the fixture,
    // but the script and the class registry outlive a test, so both ends of a test put them back.
    class ViewerStandInTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ResetStandInViewer();
            // The block has no initialiser, so without this a slot the library leaves alone would
            // hold an indeterminate value instead of the null that the loading test counts on.
            memset(&m_Block, 0, sizeof(m_Block));
        }
        void TearDown() override
        {
            // Runs after tests that registered nothing too, so removing an unknown name has to be
            // harmless.
            vrplugin::UnregisterClass("MorvaGoogleVRCardboardIntegration");
            ResetStandInViewer();
        }
        // Takes the loader's route: looks the class up by name, sends the selector with boxed
        // pointers and reads the boxed answer as a bool. A class that is not registered gives
        // false, the same answer as a refused library name.
        bool Load(const char* name)
        {
            const vrplugin::PluginClass* integration = vrplugin::FindClass("MorvaGoogleVRCardboardIntegration");
            return integration != nullptr &&
                   integration->Perform("loadPlugin:withName:", {BoxedValue::WithPointer(&m_Block), BoxedValue::WithPointer(name)})
                       .BoolValue();
        }
        LibraryBlock m_Block;
    };

    TEST(PluginClassRegistry, ClassesByNameSelectorsAndBoxedResults)
    {
        EXPECT_EQ(vrplugin::FindClass("TestIntegration"), nullptr);
        vrplugin::PluginClass c("TestIntegration");
        c.AddMethod("twice:", [](const std::vector<BoxedValue>& a) { return BoxedValue::WithBool(a.size() == 1 && a[0].BoolValue()); });
        vrplugin::RegisterClass(c);
        const vrplugin::PluginClass* found = vrplugin::FindClass("TestIntegration");
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->RespondsTo("twice:"));
        EXPECT_FALSE(found->RespondsTo("other:"));
        EXPECT_TRUE(found->Perform("twice:", {BoxedValue::WithBool(true)}).BoolValue());
        EXPECT_FALSE(found->Perform("twice:", {BoxedValue::WithBool(false)}).BoolValue());
        // An unknown selector answers with an empty box, so a caller can send it without asking
        // RespondsTo first.
        EXPECT_EQ(found->Perform("other:", {}).kind, BoxedValue::kNone);
        // A later registration under the same name replaces the class.
        vrplugin::RegisterClass(vrplugin::PluginClass("TestIntegration"));
        // Looked up again rather than through the earlier pointer, which the test does not rely on
        // once the class has been replaced.
        EXPECT_FALSE(vrplugin::FindClass("TestIntegration")->RespondsTo("twice:"));
        // Leaves the registry as it was found, so the null lookup at the top also holds when the
        // test is repeated in one process.
        vrplugin::UnregisterClass("TestIntegration");
        EXPECT_EQ(vrplugin::FindClass("TestIntegration"), nullptr);
    }

    TEST(PluginClassRegistry, BoxedValuesAnswerTheirTruth)
    {
        int x = 0;
        EXPECT_TRUE(BoxedValue::WithPointer(&x).BoolValue());
        EXPECT_EQ(BoxedValue::WithPointer(&x).PointerValue(), &x);
        EXPECT_FALSE(BoxedValue::WithPointer(nullptr).BoolValue());
        // The two kinds do not convert into each other this way: a true bool still yields a null
        // pointer.
        EXPECT_EQ(BoxedValue::WithBool(true).PointerValue(), nullptr);
        EXPECT_FALSE(BoxedValue().BoolValue());
    }

    TEST_F(ViewerStandInTest, LoadingFillsTheListedEntriesOnlyAndRecordsTheIntegrationCalls)
    {
        RegisterCardboardIntegrationClass();
        EXPECT_FALSE(Load("other"));
        // A refused name must leave the table untouched, not half filled.
        EXPECT_EQ(m_Block.entries[kCreateContext], nullptr);
        ASSERT_TRUE(Load("gvr"));
        // The same 40 numbers that the Entry enumeration names, so a newly offered entry has to be
        // added here as well.
        const int listed[] = {0, 11, 12, 14, 16, 20, 21, 22, 23, 24, 25, 32, 37, 41, 42, 44, 45, 46, 47, 49,
                              51, 52, 53, 54, 55, 56, 60, 62, 64, 65, 67, 68, 70, 71, 72, 76, 77, 78, 80, 82};
        int filled = 0;
        for (int i = 0; i < kEntryCount; ++i)
            filled += m_Block.entries[i] != nullptr ? 1 : 0;
        // The count and the loop below work together: 40 filled slots, with 40 distinct listed
        // ones non-null, leave no room for an unlisted entry.
        EXPECT_EQ(filled, (int)(sizeof(listed) / sizeof(listed[0])));
        for (int entry : listed)
            EXPECT_NE(m_Block.entries[entry], nullptr) << entry;
        EXPECT_EQ(m_Block.destroyAllowed, 1);
        // The refused name is recorded too, in call order.
        EXPECT_EQ(CardboardIntegrationRecord().loadedNames, (std::vector<std::string>{"other", "gvr"}));

        const vrplugin::PluginClass* integration = vrplugin::FindClass("MorvaGoogleVRCardboardIntegration");
        integration->Perform("onVRChangedEnableStatus:", {BoxedValue::WithBool(true)});
        integration->Perform("setEnableTransitionView:", {BoxedValue::WithBool(false)});
        EXPECT_EQ(CardboardIntegrationRecord().enableStatus, std::vector<bool>{true});
        EXPECT_EQ(CardboardIntegrationRecord().transitionView, std::vector<bool>{false});
    }

    TEST_F(ViewerStandInTest, SwapChainImagesAnswerTheirNamesInTurn)
    {
        FillStandInLibrary(m_Block);
        void* context = EntryOf<CreateContextFn>(m_Block, kCreateContext)();
        // One spec per buffer, so a frame of this chain answers for buffer indices 0 and 1.
        void* specs[2] = {EntryOf<CreateFromContextFn>(m_Block, kCreateBufferSpec)(context),
                          EntryOf<CreateFromContextFn>(m_Block, kCreateBufferSpec)(context)};
        void* chain = EntryOf<CreateSwapChainFn>(m_Block, kCreateSwapChain)(context, specs, 2);
        std::vector<int> names;
        // Four frames over three images, so that the last one shows the wrap back to the first
        // image.
        for (int frame = 0; frame < 4; ++frame)
        {
            void* f = EntryOf<AcquireFrameFn>(m_Block, kAcquireFrame)(chain);
            names.push_back(EntryOf<FramebufferNameFn>(m_Block, kGetFramebufferName)(f, 0));
            names.push_back(EntryOf<FramebufferNameFn>(m_Block, kGetFramebufferName)(f, 1));
            // An index past the last buffer answers 0.
            EXPECT_EQ(EntryOf<FramebufferNameFn>(m_Block, kGetFramebufferName)(f, 2), 0);
            EntryOf<SubmitFrameFn>(m_Block, kSubmitFrame)(&f, nullptr, Matrix{});
            // Submitting takes the address of the handle and nulls it, so the frame cannot be used
            // again by mistake.
            EXPECT_EQ(f, nullptr);
        }
        // A name is 100 + 2 * image + buffer. Frame 2 uses image 2 and gives 104 and 105; frame 3
        // is back at image 0 and gives 100 and 101. These counted names require that no OpenGL ES
        // context is current.
        EXPECT_EQ(names, (std::vector<int>{100, 101, 102, 103, 104, 105, 100, 101}));
        // Teardown runs in reverse order of creation: chain, specs, then context.
        EntryOf<DestroyHandleFn>(m_Block, kDestroySwapChain)(&chain);
        // Iterates by reference because the destroy entry takes the address of the handle.
        for (void*& spec : specs)
            EntryOf<DestroyHandleFn>(m_Block, kDestroyBufferSpec)(&spec);
        EntryOf<DestroyHandleFn>(m_Block, kDestroyContext)(&context);
        EXPECT_EQ(context, nullptr);
    }

    TEST_F(ViewerStandInTest, HeadPosesFollowTheScriptByTimeAndEyesSit64MillimetresApart)
    {
        FillStandInLibrary(m_Block);
        Matrix moved{};
        moved.m[0] = moved.m[5] = moved.m[10] = moved.m[15] = 1.0f;
        // Elements 12 to 14 hold the translation in column-major order, so this moves the pose 2
        // along x.
        moved.m[12] = 2.0f;
        StandInViewerScript().poses = {{1000, moved}};
        const HeadPoseFn pose = EntryOf<HeadPoseFn>(m_Block, kGetHeadPose);
        EXPECT_FLOAT_EQ(pose(nullptr, 999).m[12], 0.0f);
        // A pose applies from its own time onwards, the exact nanosecond included.
        EXPECT_FLOAT_EQ(pose(nullptr, 1000).m[12], 2.0f);
        const EyeFromHeadFn eye = EntryOf<EyeFromHeadFn>(m_Block, kGetEyeFromHead);
        // The matrix takes head coordinates to eye coordinates, so the eye at the smaller x has
        // the larger translation, which makes this difference positive.
        EXPECT_FLOAT_EQ(eye(nullptr, 0).m[12] - eye(nullptr, 1).m[12], 0.064f);
        // The neck model moves nothing for an upright head.
        const Matrix upright = EntryOf<NeckModelFn>(m_Block, kApplyNeckModel)(nullptr, pose(nullptr, 0), 1.0f);
        EXPECT_FLOAT_EQ(upright.m[13], 0.0f);
        const int64_t before = EntryOf<TimeFn>(m_Block, kGetTimeNanoseconds)();
        // Two reads may fall on the same tick, hence not strictly greater.
        EXPECT_GE(EntryOf<TimeFn>(m_Block, kGetTimeNanoseconds)(), before);
    }

    TEST_F(ViewerStandInTest, TheLensPushesPointsOutwardsChannelByChannel)
    {
        FillStandInLibrary(m_Block);
        Point out[3];
        // The centre has radius 0, so the lens leaves it in place.
        EntryOf<DistortFn>(m_Block, kDistortPoint)(nullptr, 0, 0.5f, 0.5f, out);
        EXPECT_FLOAT_EQ(out[1].x, 0.5f);
        // Here r = 0.4, and green scales it by 1 + 0.45 * 0.16 + 0.15 * 0.0256 = 1.07584, giving x
        // of about 0.9303. Red lands near 0.9296 and blue near 0.9311, which is the order checked
        // below.
        EntryOf<DistortFn>(m_Block, kDistortPoint)(nullptr, 0, 0.9f, 0.5f, out);
        EXPECT_GT(out[0].x, 0.9f);
        EXPECT_LT(out[0].x, out[1].x);
        EXPECT_LT(out[1].x, out[2].x);
        // The point lies level with the centre, so scaling its radius cannot change y.
        EXPECT_FLOAT_EQ(out[1].y, 0.5f);
    }
}

}  // namespace vr_plugin_tests
