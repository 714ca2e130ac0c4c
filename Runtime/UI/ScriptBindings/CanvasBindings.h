#pragma once
// Internal calls of MorvaEngine.Canvas. Settings that belong to the root canvas or to the
// nearest canvas that sorts by itself are read and written there (UI::Canvas walks the
// parents); the two default materials are made once and shared.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace CanvasBindings
{
    int32_t get_renderMode(ScriptingObjectPtr self);
    ScriptingBool get_isRootCanvas(ScriptingObjectPtr self);
    ScriptingObjectPtr get_worldCamera(ScriptingObjectPtr self);
    float get_scaleFactor(ScriptingObjectPtr self);
    void set_scaleFactor(ScriptingObjectPtr self, float value);
    float get_referencePixelsPerUnit(ScriptingObjectPtr self);
    void set_referencePixelsPerUnit(ScriptingObjectPtr self, float value);
    ScriptingBool get_pixelPerfect(ScriptingObjectPtr self);
    // The index among the sorted root canvases; their count for a canvas not among them.
    int32_t get_renderOrder(ScriptingObjectPtr self);
    ScriptingBool get_overrideSorting(ScriptingObjectPtr self);
    void set_overrideSorting(ScriptingObjectPtr self, ScriptingBool value);
    int32_t get_sortingOrder(ScriptingObjectPtr self);
    void set_sortingOrder(ScriptingObjectPtr self, int32_t value);
    int32_t get_targetDisplay(ScriptingObjectPtr self);
    int32_t get_sortingLayerID(ScriptingObjectPtr self);
    void set_sortingLayerID(ScriptingObjectPtr self, int32_t value);
    ScriptingObjectPtr get_rootCanvas(ScriptingObjectPtr self);
    ScriptingObjectPtr GetDefaultCanvasMaterial();
    ScriptingObjectPtr GetETC1SupportedCanvasMaterial();
}
