#include "Runtime/UI/ScriptBindings/CanvasBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"

namespace
{
    UI::Canvas& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::Canvas>(self); }
}

namespace CanvasBindings
{
    int32_t get_renderMode(ScriptingObjectPtr self) { return Self(self).GetRenderMode(); }
    ScriptingBool get_isRootCanvas(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).IsRootCanvas()); }
    ScriptingObjectPtr get_worldCamera(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(Self(self).GetWorldCamera()); }
    float get_scaleFactor(ScriptingObjectPtr self) { return Self(self).GetScaleFactor(); }
    void set_scaleFactor(ScriptingObjectPtr self, float value) { Self(self).SetScaleFactor(value); }
    float get_referencePixelsPerUnit(ScriptingObjectPtr self) { return Self(self).GetReferencePixelsPerUnit(); }
    void set_referencePixelsPerUnit(ScriptingObjectPtr self, float value) { Self(self).SetReferencePixelsPerUnit(value); }
    ScriptingBool get_pixelPerfect(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).GetPixelPerfect()); }
    int32_t get_renderOrder(ScriptingObjectPtr self) { return Self(self).GetRenderOrder(); }
    ScriptingBool get_overrideSorting(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).GetOverrideSorting()); }

    void set_overrideSorting(ScriptingObjectPtr self, ScriptingBool value)
    {
        Self(self).SetOverrideSorting(ScriptingBoolToNative(value));
    }

    int32_t get_sortingOrder(ScriptingObjectPtr self) { return Self(self).GetSortingOrder(); }
    void set_sortingOrder(ScriptingObjectPtr self, int32_t value) { Self(self).SetSortingOrder(value); }
    int32_t get_targetDisplay(ScriptingObjectPtr self) { return Self(self).GetRootTargetDisplay(); }
    int32_t get_sortingLayerID(ScriptingObjectPtr self) { return Self(self).GetSortingLayerID(); }
    void set_sortingLayerID(ScriptingObjectPtr self, int32_t value) { Self(self).SetSortingLayerID(value); }
    ScriptingObjectPtr get_rootCanvas(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(&Self(self).GetRootCanvas()); }
    ScriptingObjectPtr GetDefaultCanvasMaterial() { return GetOrCreateManagedWrapper(UI::GetDefaultCanvasMaterial()); }
    ScriptingObjectPtr GetETC1SupportedCanvasMaterial() { return GetOrCreateManagedWrapper(UI::GetETC1SupportedCanvasMaterial()); }
}
