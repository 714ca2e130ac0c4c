#include "Runtime/Camera/ScriptBindings/CameraBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    const char kArrayTooSmall[] = "Passed in array to fill with cameras is to small to hold the number of cameras. "
                                  "Use Camera.allCamerasCount to get the needed size.";

    // The wrappers of both lists' cameras, in order.
    dynamic_array<ScriptingObjectPtr> CameraWrappers()
    {
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        GetRenderManager().GetAllCameras(cameras);
        dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
        for (Camera* camera : cameras)
            wrappers.push_back(GetOrCreateManagedWrapper(camera));
        return wrappers;
    }
}

namespace CameraBindings
{
    ScriptingObjectPtr get_main()
    {
        Camera* camera = FindMainCameraComponent();
        return camera != nullptr ? GetOrCreateManagedWrapper(camera) : nullptr;
    }

    int32_t get_allCamerasCount()
    {
        return GetRenderManager().GetAllCameraCount();
    }

    ScriptingArrayPtr get_allCameras()
    {
        const dynamic_array<ScriptingObjectPtr> wrappers = CameraWrappers();
        ScriptingClassPtr klass = GetManagedManager().ClassForNativeType(TypeOf<Camera>());
        ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), (int32_t)wrappers.size());
        FillCallerArray(array, wrappers.data(), (int32_t)wrappers.size(), kArrayTooSmall);
        return array;
    }

    int32_t GetAllCameras(ScriptingArrayPtr cameras)
    {
        const dynamic_array<ScriptingObjectPtr> wrappers = CameraWrappers();
        return FillCallerArray(cameras, wrappers.data(), (int32_t)wrappers.size(), kArrayTooSmall);
    }
}
