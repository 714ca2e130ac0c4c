// The internal calls of MorvaEngine.Camera that read the main camera and the render
// manager's lists.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptBindings/CameraBindings.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

using namespace scripting_test;
using namespace quorax;
using quorax_test::RaisedMessage;

namespace
{
    class CameraBindingsTest : public ScriptComponentTest
    {
    protected:
        Camera* MakeCamera(const char* name, bool enabled = true)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", "Camera", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            Camera* camera = gameObject->QueryComponent<Camera>();
            camera->SetEnabled(enabled);
            return camera;
        }
    };

    TEST_F(CameraBindingsTest, TheMainCameraIsTheEnabledTaggedOne)
    {
        EXPECT_EQ(CameraBindings::get_main(), nullptr);
        Camera* camera = MakeCamera("Main");
        camera->GetGameObject().SetTag(5);
        EXPECT_EQ(CameraBindings::get_main(), GetOrCreateManagedWrapper(camera));
        camera->SetEnabled(false);
        EXPECT_EQ(CameraBindings::get_main(), nullptr);
    }

    TEST_F(CameraBindingsTest, AllCamerasListTheEnabledOnesAndAShortArrayIsRefused)
    {
        const int before = CameraBindings::get_allCamerasCount();
        Camera* back = MakeCamera("Back");
        Camera* front = MakeCamera("Front");
        front->SetDepth(-1);
        MakeCamera("Off", false);
        ASSERT_EQ(CameraBindings::get_allCamerasCount(), before + 2);

        ScriptingArrayPtr all = CameraBindings::get_allCameras();
        ASSERT_EQ(ScriptingArrayLength(all), before + 2);
        auto* elements = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(all) + 32);
        EXPECT_EQ(elements[before], GetOrCreateManagedWrapper(front)) << "ascending by depth";
        EXPECT_EQ(elements[before + 1], GetOrCreateManagedWrapper(back));

        Ref<Array<Ref<MorvaEngine::Camera>>> exact = Array<Ref<MorvaEngine::Camera>>::New(before + 2);
        EXPECT_EQ(CameraBindings::GetAllCameras(reinterpret_cast<ScriptingArrayPtr>(exact.GetObject())), before + 2);
        Ref<Array<Ref<MorvaEngine::Camera>>> shorter = Array<Ref<MorvaEngine::Camera>>::New(before + 1);
        EXPECT_EQ(RaisedMessage<System::ArgumentException>(
                      [&] { CameraBindings::GetAllCameras(reinterpret_cast<ScriptingArrayPtr>(shorter.GetObject())); }),
                  "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                  "Camera.allCamerasCount to get the needed size.");
        EXPECT_EQ(shorter->at(0).GetObject(), nullptr) << "nothing written";
    }
}
