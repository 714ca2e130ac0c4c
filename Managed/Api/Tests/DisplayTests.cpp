// MorvaEngine.Display: the list the engine replaces, the update event, the sizes and the
// pointer query. (The placeholder before any list is the scenario ScenarioDisplayList.)
#include "Managed/Api/Rendering/Display.h"
#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"

namespace display_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::ModuleFakes;

namespace
{
    // Feeds native handles to the static Display calls as the engine would, then reads back the
    // list, the main display, the sizes or the pointer query. ModuleFakes stands in for the
    // display module: it holds sizes by handle and records the pointer queries. The tests that
    // read the list call Recreate first, so they don't depend on what an earlier test left in it.
    // The update event is static as well, so TearDown clears it along with the fakes.
    class DisplayTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            ModuleFakes::Get().Install();
        }
        void TearDown() override
        {
            // A handler left here would still be called by a later test, and the event test starts
            // by firing with no handler at all.
            Display::OnDisplaysUpdated().Clear();
            ModuleFakes::Get().Reset();
            ApiTest::TearDown();
        }

        static void Recreate(std::initializer_list<uintptr_t> handles)
        {
            // An empty handle list becomes an array of length 0, not null; the two cases raise
            // different exceptions.
            Ref<Array<System::IntPtr>> list = Array<System::IntPtr>::New((int32_t)handles.size());
            int32_t i = 0;
            for (uintptr_t handle : handles)
                list->at(i++) = System::IntPtr{ reinterpret_cast<void*>(handle) };
            Display::RecreateDisplayList(list);
        }
        static void* Handle(const Ref<Display>& display) { return display->get_nativeDisplay().m_value; }
    };
}

TEST_F(DisplayTest, TheEngineReplacesTheWholeList)
{
    Recreate({ 0x10, 0x20 });
    Ref<Display::DisplayArray> first = Display::Displays();
    ASSERT_EQ(2, first->get_Length());
    EXPECT_EQ(reinterpret_cast<void*>(0x10), Handle(first->at(0)));
    EXPECT_EQ(reinterpret_cast<void*>(0x20), Handle(first->at(1)));
    // The main display is the very object in slot 0, not a second one for the same handle.
    EXPECT_TRUE(ReferenceEquals(Display::MainDisplay(), first->at(0)));

    Recreate({ 0x30 });
    EXPECT_EQ(1, Display::Displays()->get_Length());
    EXPECT_EQ(reinterpret_cast<void*>(0x30), Handle(Display::MainDisplay()));
    EXPECT_EQ(reinterpret_cast<void*>(0x20), Handle(first->at(1))) << "old displays keep their handles";
}

TEST_F(DisplayTest, AnEmptyListRaisesAfterTheArrayWasReplaced)
{
    Recreate({ 0x10 });
    Ref<Display> previousMain = Display::MainDisplay();
    Raised<System::IndexOutOfRangeException>([] { Recreate({}); });
    // The length is already 0 while the main display is still the one for 0x10: the new array is
    // stored first, and taking its first element then raises.
    EXPECT_EQ(0, Display::Displays()->get_Length());
    EXPECT_TRUE(ReferenceEquals(Display::MainDisplay(), previousMain));
    Raised<System::NullReferenceException>([] { Display::RecreateDisplayList(nullptr); });
}

TEST_F(DisplayTest, FiringTheUpdateCallsTheHandlersInOrderAndNothingWithoutOne)
{
    Display::FireDisplaysUpdated();
    // Static so that the captureless lambdas can reach it, and therefore cleared by hand before
    // use.
    static std::string s_Calls;
    s_Calls.clear();
    Display::OnDisplaysUpdated().Add(Display::DisplaysUpdatedHandler::Create([] { s_Calls += "a"; }));
    Display::OnDisplaysUpdated().Add(Display::DisplaysUpdatedHandler::Create([] { s_Calls += "b"; }));
    Display::FireDisplaysUpdated();
    EXPECT_EQ("ab", s_Calls);
}

TEST_F(DisplayTest, SizesComeFromTheDisplayManager)
{
    // Order: rendering width and height, then system width and height. 0x20 gets no entry, so its
    // width reads as 0 below.
    ModuleFakes::Get().displays[reinterpret_cast<void*>(0x10)] = { 1136, 640, 2272, 1280 };
    Recreate({ 0x10, 0x20 });
    Ref<Display> main = Display::MainDisplay();
    EXPECT_EQ(1136, main->get_renderingWidth());
    EXPECT_EQ(640, main->get_renderingHeight());
    EXPECT_EQ(2272, main->get_systemWidth());
    EXPECT_EQ(1280, main->get_systemHeight());
    EXPECT_EQ(0, Display::Displays()->at(1)->get_renderingWidth());
}

TEST_F(DisplayTest, RelativeMouseAtPassesTheTruncatedPointAndAnswersTheDisplayIndex)
{
    const Vector3 at = Display::RelativeMouseAt(Vector3(3.7f, 2.2f, 9.0f));
    // The negative x tells truncation from rounding down: -1.9 becomes -1, where a floor would
    // give -2.
    Display::RelativeMouseAt(Vector3(-1.9f, 0.5f, 0.0f));
    const std::vector<ModuleFakes::MouseQuery>& queries = ModuleFakes::Get().relativeMouseQueries;
    ASSERT_EQ(2u, queries.size());
    EXPECT_EQ(3, queries[0].x);
    EXPECT_EQ(2, queries[0].y);
    EXPECT_EQ(-1, queries[1].x) << "toward zero";
    EXPECT_EQ(0, queries[1].y);
    EXPECT_EQ(0.0f, at.x);
    EXPECT_EQ(0.0f, at.y);
    EXPECT_EQ(0.0f, at.z);
}

}  // namespace display_tests
