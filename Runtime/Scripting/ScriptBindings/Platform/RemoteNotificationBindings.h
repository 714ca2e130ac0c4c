#pragma once
// Internal calls of MorvaEngine.iOS.RemoteNotification over the shell's copy of a received
// push notification (RemoteNotificationRecord, owned through the object's first field).
// Accessors raise System.NullReferenceException "GetRef" once the record is gone; Destroy
// never raises.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace RemoteNotificationBindings
{
    ScriptingStringPtr get_alertBody(ScriptingObjectPtr self);
    ScriptingBool get_hasAction(ScriptingObjectPtr self);
    int32_t get_applicationIconBadgeNumber(ScriptingObjectPtr self);
    ScriptingStringPtr get_soundName(ScriptingObjectPtr self);
    // A new managed dictionary, or null when the payload had no other keys.
    ScriptingObjectPtr get_userInfo(ScriptingObjectPtr self);
    void Destroy(ScriptingObjectPtr self);
}
