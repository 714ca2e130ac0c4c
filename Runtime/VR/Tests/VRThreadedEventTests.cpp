#include "Runtime/VR/Tests/VRTestSupport.h"

#include <mutex>
#include <thread>

#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"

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
