#pragma once
// [SECTION] The push and analytics service's SDK, as the shell calls it: start with the
// application key and channel, registration for remote notifications, the device token,
// the alias and tags that address this device, and the hand-over of received payloads.
// This machine has no push service: the stand-in records every call and answers what a
// test scripted (PushServiceStandIn.h). Main thread.

#include <stddef.h>
#include <stdint.h>

namespace host { class PropertyList; }

// (context, result code: 0 success, the alias or tag text the call set)
typedef void (*PushServiceCompletion)(void* context, int32_t resultCode, const char* value);

class PushService
{
public:
    static void SetLogEnabled(bool enabled);
    // appKey: the service's key for this application (24 hexadecimal digits).
    static void Setup(const host::PropertyList& launchOptions, const char* appKey, const char* channel, bool production);
    // types: alert 1, badge 2, sound 4. delegate: what receives the service's notifications.
    static void RegisterForRemoteNotificationConfig(uint32_t types, void* delegate);
    static void RegisterDeviceToken(const void* token, size_t size);
    // The alias (of an alias type) and the tags that address this device; the completion
    // (may be null) is called at once with the scripted result.
    static void AddAlias(const char* alias, const char* aliasType, PushServiceCompletion completion, void* context);
    static void SetTags(const char* const* tags, int count, PushServiceCompletion completion, void* context);
    // A received payload for the service's own handling.
    static void HandleRemoteNotification(const host::PropertyList& userInfo);
    // Whether the service shows an alert itself for a payload that arrives in the foreground.
    static void SetAutoAlertEnabled(bool enabled);
};
