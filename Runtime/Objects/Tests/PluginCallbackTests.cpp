// Native plug-in callbacks: device events (stored renderer type, the callback array, the
// records' slots), render events bracketed on the real device, and the audio queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/PluginCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace plugin_callback_tests
{

namespace
{
// What the plug-in functions saw, in order.
std::vector<std::string> s_Calls;

void Note(const std::string& call)
{
    s_Calls.push_back(call);
}

// Takes no user data, so it logs only the event type: event 0 gives "callback 0".
void OnDeviceEvent(int eventType)
{
    Note("callback " + std::to_string(eventType));
}
// userData is read as a NUL-terminated string, so whoever registers this must pass one. The tests
// pass kTag, which gives "callback tagged 0" for event 0.
void OnDeviceEventWithUserData(void* userData, int eventType)
{
    Note(std::string("callback ") + static_cast<const char*>(userData) + " " + std::to_string(eventType));
}

// A marker address that is compared and passed along here but not dereferenced.
void* const kDevice = reinterpret_cast<void*>(0x1000);

// Logs the device as "set" only when it equals kDevice; any other pointer, not just null, is
// logged as "null".
void RecordDeviceEvent(void* device, int rendererType, int eventType)
{
    Note("record device " + std::string(device == kDevice ? "set" : "null") + " " + std::to_string(rendererType) +
         " " + std::to_string(eventType));
}

// Render slots note into the device's call list, so the bracket order shows.
managertest::FakeGfxDevice* s_NotedDevice = nullptr;
// Dereferences s_NotedDevice unchecked, so a test must point it at a live device before sending a
// render event that reaches this slot.
void RenderA(int eventID)
{
    s_NotedDevice->calls.push_back("A " + std::to_string(eventID));
}
void RenderB(int eventID)
{
    s_NotedDevice->calls.push_back("B " + std::to_string(eventID));
}

// Made-up addresses: the tests compare only the array's own address and never look through its
// elements.
PluginAudioEffectDefinition* s_Definitions[2] = {reinterpret_cast<PluginAudioEffectDefinition*>(0x10),
                                                 reinterpret_cast<PluginAudioEffectDefinition*>(0x20)};
// Hands out the address of the static array through the out parameter and returns its element
// count, so the two must change together.
int TwoDefinitions(PluginAudioEffectDefinition*** definitions)
{
    *definitions = s_Definitions;
    return 2;
}

// A null argument leaves that slot empty, which is how the tests build a plug-in that ignores one
// kind of event or query.
PluginCallbackRecord Record(PluginCallbackRecord::DeviceEventFunction device, PluginCallbackRecord::RenderEventFunction render,
                            PluginCallbackRecord::AudioEffectDefinitionsFunction audio)
{
    PluginCallbackRecord record{};
    record.deviceEvent = device;
    record.renderEvent = render;
    record.audioEffectDefinitions = audio;
    return record;
}
}  // namespace

class PluginCallbacks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        // The registry outlives each test, so a record left behind would shift the indices and add
        // calls. A failure here skips the test body.
        ASSERT_EQ(GetPluginCount(), 0);
        // Callbacks may already be registered outside this fixture, so the count is saved for
        // comparison instead of being assumed zero.
        m_SavedCallbackCount = GetPluginDeviceEventCallbacks().GetNumRegistered();
    }
    void TearDown() override
    {
        GetPluginCallbackRegistry().records.clear();
        PluginDeviceEventCallbacks& callbacks = GetPluginDeviceEventCallbacks();
        // Runs after every test, including those that registered neither callback; the count check
        // below then expects no change.
        callbacks.Unregister(&OnDeviceEvent);
        callbacks.Unregister(&OnDeviceEventWithUserData, const_cast<char*>(kTag));
        EXPECT_EQ(callbacks.GetNumRegistered(), m_SavedCallbackCount);
        // The fake devices are locals of the test bodies and are already destroyed at this point,
        // so the global pointers to them must be cleared before the next test.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        s_NotedDevice = nullptr;
    }

    // The test-only way to add a plug-in: nothing in the engine appends records.
    static void Append(const PluginCallbackRecord& record) { GetPluginCallbackRegistry().records.PushBack(record); }

    // One shared pointer, so registering and unregistering pass the same user data.
    static constexpr const char* kTag = "tagged";
    unsigned m_SavedCallbackCount = 0;
};

TEST_F(PluginCallbacks, RegistryLivesInTheManagerLabelFromTheRegistrar)
{
    // The holder is looked up by its name string, so renaming the registration makes this null and
    // the assertion stops the test before the dereferences.
    const RegisteredStaticData* holder = GetInitializeAndCleanupTable().FindRegisteredStatic("PluginCallbackRegistry");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->label, (int32_t)kMemManager);
    EXPECT_EQ(holder->alignment, 16u);
    EXPECT_NE(holder->object, nullptr);  // made by the initialisers
}

TEST_F(PluginCallbacks, InitializeStoresTheRendererTypeAndShutdownKeepsIt)
{
    SendGraphicsDeviceEventToPlugins(nullptr, kPluginRendererOpenGLES3, kPluginDeviceEventInitialize);
    EXPECT_EQ(GetPluginRendererType(), kPluginRendererOpenGLES3);
    // Shutdown deliberately passes a different renderer type: if it were stored, the next check
    // would read Metal instead of OpenGLES3.
    SendGraphicsDeviceEventToPlugins(nullptr, kPluginRendererMetal, kPluginDeviceEventShutdown);
    EXPECT_EQ(GetPluginRendererType(), kPluginRendererOpenGLES3);
    SendGraphicsDeviceEventToPlugins(kDevice, kPluginRendererMetal, kPluginDeviceEventInitialize);
    EXPECT_EQ(GetPluginRendererType(), kPluginRendererMetal);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(PluginCallbacks, DeviceEventsReachTheCallbacksThenTheRecords)
{
    RegisterDeviceEventCallback(&OnDeviceEvent);
    GetPluginDeviceEventCallbacks().Register(nullptr, &OnDeviceEventWithUserData, const_cast<char*>(kTag));
    Append(Record(&RecordDeviceEvent, nullptr, nullptr));
    Append(Record(nullptr, &RenderA, nullptr));  // takes no device events
    Append(Record(&RecordDeviceEvent, nullptr, nullptr));

    SendGraphicsDeviceEventToPlugins(kDevice, kPluginRendererMetal, kPluginDeviceEventInitialize);
    SendGraphicsDeviceEventToPlugins(nullptr, kPluginRendererMetal, kPluginDeviceEventShutdown);
    // Callbacks get only the event type, while records also get the device and renderer type.
    // Metal shows as 16, initialise as 0 and shutdown as 1. Both callbacks run before the first
    // record, and the render-only record between the other two adds no entry.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{
                           "callback 0", "callback tagged 0", "record device set 16 0", "record device set 16 0",
                           "callback 1", "callback tagged 1", "record device null 16 1", "record device null 16 1"}));
}

TEST_F(PluginCallbacks, RenderEventsWaitForTheDevice)
{
    managertest::FakeGfxDevice device;
    s_NotedDevice = &device;
    Append(Record(nullptr, &RenderA, nullptr));
    // No device has been set, so the event is dropped. Had RenderA run, device.calls would hold "A
    // 3".
    SendRenderEventToPlugins(3);
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(PluginCallbacks, RenderEventsBracketEachRecordOnTheRealDevice)
{
    managertest::FakeGfxDevice client;
    managertest::FakeGfxDevice real;
    Append(Record(nullptr, &RenderA, nullptr));
    Append(Record(&RecordDeviceEvent, nullptr, nullptr));  // no render slot: no bracket
    Append(Record(nullptr, &RenderB, nullptr));

    // The current device is the platform device.
    SetGfxDevice(&real);
    s_NotedDevice = &real;
    SendRenderEventToPlugins(7);
    // Five entries for each record with a render slot, so two such records give ten. The state is
    // invalidated both before the plug-in's function and after the closing bracket, and nothing is
    // shared between neighbouring records.
    const std::vector<std::string> bracketed = {"before", "invalidate", "A 7", "after", "invalidate",
                                                "before", "invalidate", "B 7", "after", "invalidate"};
    EXPECT_EQ(real.calls, bracketed);

    // Behind a recording client the platform device is the one bracketed.
    real.calls.clear();
    SetGfxDevice(&client);
    SetRealGfxDevice(&real);
    SendRenderEventToPlugins(7);
    EXPECT_EQ(real.calls, bracketed);
    EXPECT_TRUE(client.calls.empty());
    // The middle record's device slot must stay silent, since render events do not go through it.
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(PluginCallbacks, AudioEffectDefinitionsPerRecord)
{
    // A sentinel that is never dereferenced; finding it unchanged shows that a query did not write
    // its out parameter.
    PluginAudioEffectDefinition** untouched = reinterpret_cast<PluginAudioEffectDefinition**>(0x99);
    PluginAudioEffectDefinition** definitions = untouched;
    // With no records the count is 0, so this asks for index 0 of an empty registry.
    EXPECT_EQ(GetPluginAudioEffectDefinitions(GetPluginCount(), &definitions), 0);
    EXPECT_EQ(definitions, untouched);

    Append(Record(nullptr, nullptr, &TwoDefinitions));
    Append(Record(&RecordDeviceEvent, nullptr, nullptr));
    ASSERT_EQ(GetPluginCount(), 2);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &definitions), 2);
    EXPECT_EQ(definitions, s_Definitions);
    // Put the sentinel back, because the successful query above overwrote it. The single check at
    // the end then covers all three failing queries: index 1 has no audio slot, index 2 equals the
    // count, and -1 is below the range.
    definitions = untouched;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(1, &definitions), 0);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(GetPluginCount(), &definitions), 0);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(-1, &definitions), 0);
    EXPECT_EQ(definitions, untouched);
}

}  // namespace plugin_callback_tests
