// The small rendering internal calls: MorvaEngine.QualitySettings' colour space,
// MorvaEngine.SortingLayer's order values and MorvaEngine.Gizmos, which the player ignores.
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Renderers/ScriptBindings/GizmosBindings.h"
#include "Runtime/Renderers/ScriptBindings/QualitySettingsBindings.h"
#include "Runtime/Renderers/ScriptBindings/SortingLayerBindings.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"

namespace renderer_settings_bindings_tests
{

using namespace scripting_test;

namespace
{
    TEST(QualitySettingsBindings, TheActiveColorSpaceIsThePlayerSettings)
    {
        {
            // Its own block ends this setting before the next one starts. Both values are tried,
            // so a constant answer could not pass.
            ColorSpaceScope linear(1);
            EXPECT_EQ(QualitySettingsBindings::get_activeColorSpace(), 1);
        }
        {
            ColorSpaceScope gamma(0);
            EXPECT_EQ(QualitySettingsBindings::get_activeColorSpace(), 0);
        }
    }

    TEST(SortingLayerBindings, UnknownIDsAndTheDefaultLayerGiveZero)
    {
        ScopedGlobalManager<TagManager> tags(kTagManagerSlot);
        tags->RegisterDefaults();
        // The default layer's real value and the answer for an unknown ID are both 0, so callers
        // cannot tell them apart by the value. Negative IDs count as unknown.
        EXPECT_EQ(SortingLayerBindings::GetLayerValueFromID(0), 0);
        EXPECT_EQ(SortingLayerBindings::GetLayerValueFromID(12345), 0);
        EXPECT_EQ(SortingLayerBindings::GetLayerValueFromID(-1), 0);
    }

    TEST(SortingLayerBindings, WithoutATagManagerEveryIDGivesZero)
    {
        ScopedGlobalManager<TagManager> none(kTagManagerSlot);
        // The scope has put a manager in the slot; emptying it makes the lookup run without one.
        SetGameManager(kTagManagerSlot, nullptr);
        EXPECT_EQ(SortingLayerBindings::GetLayerValueFromID(7), 0);
        // Puts the manager back before the scope ends, so its cleanup finds the slot as it set it.
        SetGameManager(kTagManagerSlot, &*none);
    }

    TEST(GizmosBindings, DrawingAndColourDoNothing)
    {
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        const Vector3f from(0, 0, 0), to(1, 2, 3);
        const ColorRGBAf red(1, 0, 0, 1);
        LogEntryRecorder log;
        GizmosBindings::INTERNAL_set_color(&red);
        GizmosBindings::INTERNAL_CALL_DrawLine(&from, &to);
        // Null pointers show that the arguments are not even read.
        GizmosBindings::INTERNAL_set_color(nullptr);
        GizmosBindings::INTERNAL_CALL_DrawLine(nullptr, nullptr);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_TRUE(device.GetLog().empty()) << "nothing reaches the device";
        // The device is a local object, so the global pointer must be cleared before it goes out
        // of scope.
        SetGfxDevice(nullptr);
    }
}

}  // namespace renderer_settings_bindings_tests
