#pragma once
// Internal calls of MorvaEngine.Camera: the main camera and the render manager's cameras
// (the on-screen list, then the off-screen one).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace CameraBindings
{
    // The enabled camera of the first active game object tagged "MainCamera"; null for none.
    ScriptingObjectPtr get_main();
    int32_t get_allCamerasCount();
    ScriptingArrayPtr get_allCameras();
    // A shorter array raises System.ArgumentException and is left as it was.
    int32_t GetAllCameras(ScriptingArrayPtr cameras);
}
