/*
 * Gives the managed wrapper a native GUIStyleState through its cached pointer, and the accessors
 * reach the fields through that same pointer. Init allocates the state and Cleanup frees it.
 */
#include "Runtime/Text/ScriptBindings/GUIStyleStateBindings.h"

#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Text/GUIStyle.h"

namespace GUIStyleStateBindings
{
    namespace
    {
        GUIStyleState& GUIStyleStateOf(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<GUIStyleState>(self); }
    }

    void Init(ScriptingObjectPtr self) { SetCachedNativePointer(self, new GUIStyleState()); }

    void Cleanup(ScriptingObjectPtr self)
    {
        if (self == nullptr)
            return;
        // Deleting null does nothing, so a wrapper without a state passes through. The cached
        // pointer is cleared afterwards, which keeps a second Cleanup from freeing the state
        // again.
        delete static_cast<GUIStyleState*>(GetCachedNativePointer(self));
        SetCachedNativePointer(self, nullptr);
    }

    void INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* value) { GUIStyleStateOf(self).m_TextColor = *value; }

    ScriptingObjectPtr GetBackgroundInternal(ScriptingObjectPtr self) { return ScriptingWrapperForInstanceID(GUIStyleStateOf(self).m_Background); }
    ScriptingObjectPtr GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self) { return GetBackgroundInternal(self); }
}
