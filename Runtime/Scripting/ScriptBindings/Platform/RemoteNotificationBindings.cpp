#include "Runtime/Scripting/ScriptBindings/Platform/RemoteNotificationBindings.h"

#include "Classes/Notifications.h"
#include "Classes/ShellEngine/NotificationMarshalling.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    RemoteNotificationRecord* NotificationRecord(ScriptingObjectPtr self)
    {
        return ScriptingPointerWrapperToNative<RemoteNotificationRecord>(self);
    }
}

namespace RemoteNotificationBindings
{
    ScriptingStringPtr get_alertBody(ScriptingObjectPtr self) { return ScriptingStringNew(RemoteNotificationGetAlertBody(NotificationRecord(self))); }
    ScriptingBool get_hasAction(ScriptingObjectPtr self) { return ScriptingBoolFromNative(RemoteNotificationGetHasAction(NotificationRecord(self))); }
    int32_t get_applicationIconBadgeNumber(ScriptingObjectPtr self)
    {
        return RemoteNotificationGetApplicationIconBadgeNumber(NotificationRecord(self));
    }
    ScriptingStringPtr get_soundName(ScriptingObjectPtr self) { return ScriptingStringNew(RemoteNotificationGetSoundName(NotificationRecord(self))); }

    ScriptingObjectPtr get_userInfo(ScriptingObjectPtr self)
    {
        const host::PropertyList info = RemoteNotificationGetUserInfo(NotificationRecord(self));
        return info.IsNull() ? nullptr : reinterpret_cast<ScriptingObjectPtr>(DictionaryToManaged(info));
    }

    void Destroy(ScriptingObjectPtr self)
    {
        RemoteNotificationRecord* record = static_cast<RemoteNotificationRecord*>(GetCachedNativePointer(self));
        if (record == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        RemoteNotificationDestroy(record);
    }
}
