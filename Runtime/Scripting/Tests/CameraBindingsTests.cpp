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

namespace
{
    TEST_F(CameraBindingsTest, PropertiesReachTheCamera)
    {
        Camera* camera = MakeCamera("Props");
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(camera);
        CameraBindings::set_fieldOfView(self, 45.0f);
        EXPECT_EQ(CameraBindings::get_fieldOfView(self), 45.0f);
        EXPECT_EQ(CameraBindings::get_nearClipPlane(self), 0.3f);
        EXPECT_EQ(CameraBindings::get_farClipPlane(self), 1000.0f);
        CameraBindings::set_allowMSAA(self, 0);
        EXPECT_FALSE(camera->GetAllowMSAA());
        CameraBindings::set_depth(self, 3.0f);
        EXPECT_EQ(CameraBindings::get_depth(self), 3.0f);
        EXPECT_EQ(CameraBindings::get_cullingMask(self), -1);
        EXPECT_EQ(CameraBindings::get_clearFlags(self), 1);
        EXPECT_EQ(CameraBindings::get_targetTexture(self), nullptr);

        Matrix4x4f projection = Matrix4x4f::identity;
        projection[0] = 2.0f;
        CameraBindings::INTERNAL_set_projectionMatrix(self, &projection);
        Matrix4x4f read;
        CameraBindings::INTERNAL_get_projectionMatrix(self, &read);
        EXPECT_EQ(read[0], 2.0f);

        Rectf pixels(1, 2, 3, 4);
        CameraBindings::INTERNAL_get_pixelRect(self, &pixels);
        EXPECT_EQ(pixels, camera->GetPixelRect(true));
        const Vector3f viewport(0.25f, 0.5f, 7.0f);
        Vector3f screen;
        CameraBindings::INTERNAL_CALL_ViewportToScreenPoint(self, &viewport, &screen);
        EXPECT_EQ(screen.x, camera->ViewportToScreenPoint(viewport).x);
        EXPECT_EQ(screen.z, 7.0f);
    }
}
