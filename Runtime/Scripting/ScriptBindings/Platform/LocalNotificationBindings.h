#pragma once
// Internal calls of MorvaEngine.iOS.LocalNotification over the shell's local-notification
// glue. The managed object owns one holder (LocalNotificationHandle) through its first field.
// Every accessor raises System.NullReferenceException "GetRef" once the holder is gone
// (after Destroy), as other pointer wrappers do; Destroy itself never raises. Texts are
// null when the platform property is not set, and a null text clears it. Fire dates are
// seconds since 2001-01-01 00:00:00 UTC.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace LocalNotificationBindings
{
    void InitWrapper(ScriptingObjectPtr self);
    void Destroy(ScriptingObjectPtr self);
    double GetFireDate(ScriptingObjectPtr self);
    void SetFireDate(ScriptingObjectPtr self, double seconds);
    ScriptingStringPtr get_timeZone(ScriptingObjectPtr self);
    void set_timeZone(ScriptingObjectPtr self, ScriptingStringPtr value);
    int32_t get_repeatInterval(ScriptingObjectPtr self);
    void set_repeatInterval(ScriptingObjectPtr self, int32_t value);
    // The index in the shell's calendar list (the current calendar's without one).
    int32_t get_repeatCalendar(ScriptingObjectPtr self);
    // An index outside the list, or without a platform identifier, changes nothing.
    void set_repeatCalendar(ScriptingObjectPtr self, int32_t value);
    ScriptingStringPtr get_alertBody(ScriptingObjectPtr self);
    void set_alertBody(ScriptingObjectPtr self, ScriptingStringPtr value);
    ScriptingStringPtr get_alertAction(ScriptingObjectPtr self);
    void set_alertAction(ScriptingObjectPtr self, ScriptingStringPtr value);
    ScriptingStringPtr get_alertLaunchImage(ScriptingObjectPtr self);
    void set_alertLaunchImage(ScriptingObjectPtr self, ScriptingStringPtr value);
    ScriptingStringPtr get_soundName(ScriptingObjectPtr self);
    void set_soundName(ScriptingObjectPtr self, ScriptingStringPtr value);
    ScriptingBool get_hasAction(ScriptingObjectPtr self);
    void set_hasAction(ScriptingObjectPtr self, ScriptingBool value);
    int32_t get_applicationIconBadgeNumber(ScriptingObjectPtr self);
    void set_applicationIconBadgeNumber(ScriptingObjectPtr self, int32_t value);
    // Static: the platform's default sound name, or null.
    ScriptingStringPtr get_defaultSoundName();
    // A new managed dictionary, or null when the notification has no user info.
    ScriptingObjectPtr get_userInfo(ScriptingObjectPtr self);
    // Null removes the user info.
    void set_userInfo(ScriptingObjectPtr self, ScriptingObjectPtr value);
}
