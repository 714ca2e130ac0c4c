#include "Runtime/UI/ScriptBindings/CanvasRendererBindings.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"

namespace
{
    UI::CanvasRenderer& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::CanvasRenderer>(self); }
}

namespace CanvasRendererBindings
{
    bool get_cull(ScriptingObjectPtr self) { return Self(self).GetCull(); }
    void set_cull(ScriptingObjectPtr self, ScriptingBool value) { Self(self).SetCull(value != 0); }
    void SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
    {
        UI::CanvasRenderer& renderer = Self(self);
        renderer.SetMesh(ScriptingOptionalObjectToNative<Mesh>(mesh));
    }
    void Clear(ScriptingObjectPtr self) { Self(self).Clear(); }
    int get_absoluteDepth(ScriptingObjectPtr self) { return Self(self).GetAbsoluteDepth(); }
}
