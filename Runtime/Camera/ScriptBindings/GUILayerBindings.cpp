/*
 * Runs the layer's hit test on the x and y of the screen position and wraps the element found, so
 * script gets null when nothing is hit.
 */
#include "Runtime/Camera/ScriptBindings/GUILayerBindings.h"

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace GUILayerBindings
{
    ScriptingObjectPtr INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition)
    {
        GUILayer* layer = ScriptingObjectToNative<GUILayer>(self);
        GUIElement* element = layer->HitTest(Vector2f(screenPosition->x, screenPosition->y));
        return element != nullptr ? GetOrCreateManagedWrapper(element) : nullptr;
    }
}
