#include "Runtime/VR/Tests/VRTestSupport.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"

namespace vr_threaded_event_tests
{

using namespace vrtest;

namespace
{
    std::mutex s_Mutex;
    std::vector<std::string> s_RenderEvents;
    std::vector<std::thread::id> s_RenderThreads;

    void OnRenderEvent(int code, intptr_t data)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_RenderEvents.push_back(std::to_string(code) + " " + std::to_string(data));
        s_RenderThreads.push_back(std::this_thread::get_id());
    }

    class VRThreadedEventTest : public VRFixture
    {
    };
}

// The threaded device records render events in command order and the worker hands them
// to the provider on the render thread, between two invalidations of the real device.
TEST_F(VRThreadedEventTest, RenderEventsRunOnTheRenderThreadInCommandOrder)
{
    VRDevice& device = StartFake();
    device.GetState().onRenderEvent = &OnRenderEvent;
    s_RenderEvents.clear();
    s_RenderThreads.clear();
    {
        threaded_test::ClientFixture threaded(true);
        SetGfxDevice(threaded.client);
        device.FrameBegin();
        device.SetupEye(nullptr, 0, 0);
        device.EndEye(*MakeCamera(), 0);
        device.BeforePresent();
        device.AfterPresent();
        const std::vector<std::string> real = threaded.Drain();
        SetGfxDevice(&m_Device);
        int invalidations = 0;
        for (const std::string& line : real)
            invalidations += line.rfind("InvalidateState", 0) == 0 ? 1 : 0;
        EXPECT_EQ(invalidations, 2 * 6);
    }
    std::lock_guard<std::mutex> lock(s_Mutex);
    EXPECT_EQ(s_RenderEvents, (std::vector<std::string>{"0 0", "7 1065353216", "8 0", "1 0", "2 0", "3 0"}));
    for (const std::thread::id& id : s_RenderThreads)
        EXPECT_NE(id, std::this_thread::get_id());
}

// A provider presenting on the render thread: the frame's end stands for the present, so
// the next frame begins only once the render thread has ended this one; a present the
// player makes all the same is the frame's only one.
TEST_F(VRThreadedEventTest, AProviderPresentingOnTheRenderThreadKeepsTheNextFrameBehindThisOnesEnd)
{
    VRDevice& device = StartFake();
    device.GetState().providerPresentsThreaded = 1;
    for (const bool playerPresents : {false, true})
    {
        SCOPED_TRACE(playerPresents ? "the player presents too" : "only the provider presents");
        threaded_test::ClientFixture threaded(true);
        threaded.real->SetEndFrameDelay(0.02);
        for (int frame = 0; frame < 2; ++frame)
        {
            threaded.client->BeginFrame();
            const std::vector<std::string> seen = threaded.real->GetLog();
            EXPECT_EQ(std::count(seen.begin(), seen.end(), "EndFrame()"), frame) << "frame " << frame;
            threaded.client->EndFrame();
            if (playerPresents)
                threaded.client->PresentFrame(-1);
        }
        const std::vector<std::string> all = threaded.Drain();
        EXPECT_EQ(std::count(all.begin(), all.end(), "PresentFrame(-1)"), playerPresents ? 2 : 0);
    }
}

}  // namespace vr_threaded_event_tests
