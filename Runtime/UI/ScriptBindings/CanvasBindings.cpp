/*
 * Exposes canvas properties to managed code as thin forwarding functions. Each call that takes
 * self finds the native canvas through CanvasOf, calls one method on it and converts the result
 * where the managed side needs another form: booleans through ScriptingBool, native objects
 * through a managed wrapper. Nothing is cached or checked for range here, so such rules belong to
 * the canvas itself.
 */
#include "Runtime/UI/ScriptBindings/CanvasBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"

namespace
{
    // Gives a reference, so the functions below have no branch for a missing canvas and rely on
    // self having one.
    UI::Canvas& CanvasOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::Canvas>(self); }
}

namespace CanvasBindings
{
    // The mode crosses as a plain number, so the managed enumeration must use the same values as
    // the native one.
    int32_t get_renderMode(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderMode(); }
    ScriptingBool get_isRootCanvas(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasOf(self).IsRootCanvas()); }
    ScriptingObjectPtr get_worldCamera(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(CanvasOf(self).GetWorldCamera()); }
    float get_scaleFactor(ScriptingObjectPtr self) { return CanvasOf(self).GetScaleFactor(); }
    void set_scaleFactor(ScriptingObjectPtr self, float value) { CanvasOf(self).SetScaleFactor(value); }
    float get_referencePixelsPerUnit(ScriptingObjectPtr self) { return CanvasOf(self).GetReferencePixelsPerUnit(); }
    void set_referencePixelsPerUnit(ScriptingObjectPtr self, float value) { CanvasOf(self).SetReferencePixelsPerUnit(value); }
    ScriptingBool get_pixelPerfect(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasOf(self).GetPixelPerfect()); }
    int32_t get_renderOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderOrder(); }
    ScriptingBool get_overrideSorting(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasOf(self).GetOverrideSorting()); }

    void set_overrideSorting(ScriptingObjectPtr self, ScriptingBool value)
    {
        CanvasOf(self).SetOverrideSorting(ScriptingBoolToNative(value));
    }

    int32_t get_sortingOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingOrder(); }
    void set_sortingOrder(ScriptingObjectPtr self, int32_t value) { CanvasOf(self).SetSortingOrder(value); }
    // Reads the root's display, so a nested canvas reports its root's value rather than one of its
    // own.
    int32_t get_targetDisplay(ScriptingObjectPtr self) { return CanvasOf(self).GetRootTargetDisplay(); }
    int32_t get_sortingLayerID(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingLayerID(); }
    void set_sortingLayerID(ScriptingObjectPtr self, int32_t value) { CanvasOf(self).SetSortingLayerID(value); }
    // The root comes as a reference, hence the address; there is no null result to wrap.
    ScriptingObjectPtr get_rootCanvas(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(&CanvasOf(self).GetRootCanvas()); }
    // The two material getters take no self: the materials belong to the UI module, not to one
    // canvas.
    ScriptingObjectPtr GetDefaultCanvasMaterial() { return GetOrCreateManagedWrapper(UI::GetDefaultCanvasMaterial()); }
    ScriptingObjectPtr GetETC1SupportedCanvasMaterial() { return GetOrCreateManagedWrapper(UI::GetETC1SupportedCanvasMaterial()); }
}
