#include "Runtime/Scripting/ScriptBindings/Platform/LocalNotificationBindings.h"

#include "Classes/Notifications.h"
#include "Classes/ShellEngine/NotificationMarshalling.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    LocalNotificationHandle* Holder(ScriptingObjectPtr self)
    {
        return ScriptingPointerWrapperToNative<LocalNotificationHandle>(self);
    }

    typedef void (*TextSetter)(LocalNotificationHandle*, const char*);
    void SetText(ScriptingObjectPtr self, ScriptingStringPtr value, TextSetter setter)
    {
        LocalNotificationHandle* holder = Holder(self);
        ScriptingStringArgument text(value);
        setter(holder, value != nullptr ? text.c_str() : nullptr);
    }
}

namespace LocalNotificationBindings
{
    void InitWrapper(ScriptingObjectPtr self)
    {
        if (self == nullptr)
            RaiseNullExceptionForObject();
        // A second call must not leak the first holder.
        Destroy(self);
        SetCachedNativePointer(self, LocalNotificationInitWrapper());
    }

    void Destroy(ScriptingObjectPtr self)
    {
        LocalNotificationHandle* holder = static_cast<LocalNotificationHandle*>(GetCachedNativePointer(self));
        if (holder == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        LocalNotificationDestroy(holder);
    }

    double GetFireDate(ScriptingObjectPtr self) { return LocalNotificationGetFireDate(Holder(self)); }
    void SetFireDate(ScriptingObjectPtr self, double seconds) { LocalNotificationSetFireDate(Holder(self), seconds); }

    ScriptingStringPtr get_timeZone(ScriptingObjectPtr self) { return ScriptingStringNew(LocalNotificationGetTimeZone(Holder(self))); }
    void set_timeZone(ScriptingObjectPtr self, ScriptingStringPtr value) { SetText(self, value, &LocalNotificationSetTimeZone); }

    int32_t get_repeatInterval(ScriptingObjectPtr self) { return LocalNotificationGetRepeatInterval(Holder(self)); }
    void set_repeatInterval(ScriptingObjectPtr self, int32_t value) { LocalNotificationSetRepeatInterval(Holder(self), value); }

    int32_t get_repeatCalendar(ScriptingObjectPtr self) { return LocalNotificationGetRepeatCalendar(Holder(self)); }
    void set_repeatCalendar(ScriptingObjectPtr self, int32_t value) { LocalNotificationSetRepeatCalendar(Holder(self), value); }

    ScriptingStringPtr get_alertBody(ScriptingObjectPtr self) { return ScriptingStringNew(LocalNotificationGetAlertBody(Holder(self))); }
    void set_alertBody(ScriptingObjectPtr self, ScriptingStringPtr value) { SetText(self, value, &LocalNotificationSetAlertBody); }

    ScriptingStringPtr get_alertAction(ScriptingObjectPtr self)
    {
        return ScriptingStringNew(LocalNotificationGetAlertAction(Holder(self)));
    }
    void set_alertAction(ScriptingObjectPtr self, ScriptingStringPtr value) { SetText(self, value, &LocalNotificationSetAlertAction); }

    ScriptingStringPtr get_alertLaunchImage(ScriptingObjectPtr self)
    {
        return ScriptingStringNew(LocalNotificationGetAlertLaunchImage(Holder(self)));
    }
    void set_alertLaunchImage(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        SetText(self, value, &LocalNotificationSetAlertLaunchImage);
    }

    ScriptingStringPtr get_soundName(ScriptingObjectPtr self) { return ScriptingStringNew(LocalNotificationGetSoundName(Holder(self))); }
    void set_soundName(ScriptingObjectPtr self, ScriptingStringPtr value) { SetText(self, value, &LocalNotificationSetSoundName); }

    ScriptingBool get_hasAction(ScriptingObjectPtr self) { return ScriptingBoolFromNative(LocalNotificationGetHasAction(Holder(self))); }
    void set_hasAction(ScriptingObjectPtr self, ScriptingBool value)
    {
        LocalNotificationSetHasAction(Holder(self), ScriptingBoolToNative(value));
    }

    int32_t get_applicationIconBadgeNumber(ScriptingObjectPtr self)
    {
        return LocalNotificationGetApplicationIconBadgeNumber(Holder(self));
    }
    void set_applicationIconBadgeNumber(ScriptingObjectPtr self, int32_t value)
    {
        LocalNotificationSetApplicationIconBadgeNumber(Holder(self), value);
    }

    ScriptingStringPtr get_defaultSoundName() { return ScriptingStringNew(LocalNotificationGetDefaultSoundName()); }

    ScriptingObjectPtr get_userInfo(ScriptingObjectPtr self)
    {
        const host::PropertyList info = LocalNotificationGetUserInfo(Holder(self));
        return info.IsNull() ? nullptr : reinterpret_cast<ScriptingObjectPtr>(DictionaryToManaged(info));
    }

    void set_userInfo(ScriptingObjectPtr self, ScriptingObjectPtr value)
    {
        LocalNotificationHandle* holder = Holder(self);
        LocalNotificationSetUserInfo(holder, value != nullptr ? DictionaryFromManaged(reinterpret_cast<QuoraxObject*>(value))
                                                              : host::PropertyList());
    }
}
