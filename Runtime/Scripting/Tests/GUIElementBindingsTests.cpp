// The internal calls of MorvaEngine.GUITexture and MorvaEngine.GUILayer over the engine's
// legacy GUI layer: the colour, the texture and the hit test.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptBindings/GUILayerBindings.h"
#include "Runtime/Camera/ScriptBindings/GUITextureBindings.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace gui_element_bindings_tests
{

using namespace scripting_test;

namespace
{
    // Installs a recording device and a headless screen that are members of the fixture. The
    // engine is given their addresses, so TearDown has to clear both before the fixture is
    // destroyed.
    class GUIElementBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            SetGfxDevice(&m_Device);
            // The hit test's pixel coordinates depend on this size of 1280 x 720.
            m_Screen.UpdateOrientationAndSize(1, 1280, 720);
            SetScreenManager(&m_Screen);
            // Applies changes still pending from before, so they do not mix with this test's own.
            ApplyPendingGUIElementChanges();
        }
        void TearDown() override
        {
            // The base teardown runs while the device and screen are still installed. Pending
            // element changes are applied after it, so that those it causes are not left for the
            // next test.
            ScriptComponentTest::TearDown();
            ApplyPendingGUIElementChanges();
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
        }
        // The component name list ends with the nullptr. The object is remembered by instance ID
        // and not by pointer.
        GameObject* Make(const char* name, const char* component)
        {
            GameObject* go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", component, nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            return go;
        }

        RecordingGfxDevice m_Device;
        ScreenManagerHeadless m_Screen;
    };

    // Red, green, blue and alpha are exactly representable as floats, so the comparisons need no
    // tolerance. Green 2 and blue -1 lie outside 0 to 1 to show that the values pass through
    // unchanged.
    TEST_F(GUIElementBindingsTest, TheColourRoundTripsAndTheTextureClearsWithNull)
    {
        GUITexture* element = Make("Element", "GUITexture")->QueryComponent<GUITexture>();
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(element);
        const ColorRGBAf color(0.25f, 2.0f, -1.0f, 0.75f);
        GUITextureBindings::INTERNAL_set_color(self, &color);
        // Starts at zero, which differs from each expected component, so a getter that wrote
        // nothing would fail.
        ColorRGBAf back(0, 0, 0, 0);
        GUITextureBindings::INTERNAL_get_color(self, &back);
        EXPECT_EQ(back.r, 0.25f);
        EXPECT_EQ(back.g, 2.0f) << "nothing clamps";
        EXPECT_EQ(back.b, -1.0f);
        EXPECT_EQ(back.a, 0.75f);

        RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        // An object made by hand gets its instance ID here, before a wrapper is made for it and
        // the element refers to it.
        texture->AssignNewInstanceID();
        GUITextureBindings::set_texture(self, GetOrCreateManagedWrapper(texture));
        EXPECT_EQ(element->GetTexture(), texture);
        // Clearing also means the element no longer refers to the texture when it is deleted
        // below.
        GUITextureBindings::set_texture(self, nullptr);
        EXPECT_EQ(element->GetTexture(), nullptr);
        DeleteObjectInternal(texture);
    }

    TEST_F(GUIElementBindingsTest, AHitTestOutsideTheCamerasViewportGivesNull)
    {
        GameObject* cameraObject = Make("Camera", "Camera");
        Camera* camera = cameraObject->QueryComponent<Camera>();
        // The right half of the screen: x from 640 to 1280 pixels at full height. The point at x =
        // 960 is its centre, and x = 320 lies to its left.
        camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
        GUILayer* layer = static_cast<GUILayer*>(AddComponentUnchecked(*cameraObject, ::TypeOf<GUILayer>()));
        GameObject* elementObject = Make("Element", "GUITexture");
        elementObject->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
        // Makes the element far larger than the viewport. About a centre of 0.5, a width of 4 runs
        // from -1.5 to 2.5, and x = 320 is (320 - 640) / 640 = -0.5 in viewport units. The element
        // would cover that point too, so the null result comes from the viewport and not from the
        // element's edge.
        elementObject->QueryComponent<Transform>()->SetLocalScale(Vector3f(4, 4, 1));
        GUITexture* element = elementObject->QueryComponent<GUITexture>();
        // The new element is a pending change until this call, so it has to come before the hit
        // tests.
        ApplyPendingGUIElementChanges();
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(layer);
        const Vector3f inside(960, 360, 5), outside(320, 360, 0);
        EXPECT_EQ(GUILayerBindings::INTERNAL_CALL_HitTest(self, &inside), GetOrCreateManagedWrapper(element));
        EXPECT_EQ(GUILayerBindings::INTERNAL_CALL_HitTest(self, &outside), nullptr);
    }
}

}  // namespace gui_element_bindings_tests
