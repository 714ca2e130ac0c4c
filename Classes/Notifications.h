#pragma once
// [SECTION] Local and remote notifications: the notifications the application delegate
// hands on (kept in arrival order for the life of the process), the text of a failed push
// registration, the push payload's record, the repeat-calendar tables, and the operations
// behind the managed local and remote notification classes. Every operation takes a null
// handle (or record) like one without a notification: getters answer 0, false or null,
// setters do nothing. Main thread.
//
// Index: [SECTION] Delegate hand-offs, Remote records, Calendars, Local notifications,
// Remote notifications.

#include <stddef.h>
#include <stdint.h>

#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace host { class LocalNotification; }

// One heap cell with the platform notification it owns (null when the platform lacks the
// local-notification class).
struct LocalNotificationHandle
{
    host::LocalNotification* notification;
};

// A push notification's record, parsed from its payload.
struct RemoteNotificationRecord
{
    core::string alertBody;
    int32_t hasAction = 1;
    int32_t badgeNumber = 0;
    core::string soundName;
    // The payload's other top-level keys; the null value when there is none.
    host::PropertyList userInfo;
};

// [SECTION] Delegate hand-offs
// A copy of the notification (also the one that launched the application).
void OnLocalNotificationReceived(const host::PropertyList& notification);
void OnRemoteNotificationReceived(const host::PropertyList& payload);
// The error's description; null or empty: "unknown error".
void OnRemoteRegistrationFailed(const char* error);

size_t GetReceivedLocalNotificationCount();
const LocalNotificationHandle* GetReceivedLocalNotification(size_t index);  // null out of range
size_t GetReceivedRemoteNotificationCount();
const RemoteNotificationRecord* GetReceivedRemoteNotification(size_t index);  // null out of range
const core::string& GetRemoteRegistrationError();
// Tests: empties both lists and the registration error.
void ClearReceivedNotifications();

// [SECTION] Remote records
// "aps" gives the alert (a text, or a dictionary with "body" and "show-view"), "badge" and
// "sound"; every other top-level key goes to userInfo.
void ParseRemoteNotification(const host::PropertyList& payload, RemoteNotificationRecord& record);

// [SECTION] Calendars
// Indices 0 to 10; 7 to 10 have identifiers only on systems from "4.0" on (the tables are
// made at first use from the system version; tests rebuild them after changing it).
enum { kCalendarIndexCount = 11 };
const char* GetCalendarIdentifierForIndex(int index);  // null without one
int GetCalendarIndexForIdentifier(const char* identifier);  // -1 when not in the table
void RebuildCalendarTables();

// [SECTION] Local notifications
LocalNotificationHandle* LocalNotificationInitWrapper();
// Releases the notification and frees the cell.
void LocalNotificationDestroy(LocalNotificationHandle* handle);
// Seconds since 2001-01-01 00:00:00 UTC; 0 when none is set.
double LocalNotificationGetFireDate(const LocalNotificationHandle* handle);
void LocalNotificationSetFireDate(LocalNotificationHandle* handle, double secondsSince2001);
const char* LocalNotificationGetTimeZone(const LocalNotificationHandle* handle);
// Null makes the fire date floating.
void LocalNotificationSetTimeZone(LocalNotificationHandle* handle, const char* name);
int32_t LocalNotificationGetRepeatInterval(const LocalNotificationHandle* handle);
void LocalNotificationSetRepeatInterval(LocalNotificationHandle* handle, int32_t unit);
// The repeat calendar's index, or the current calendar's without one; 0 when the
// identifier is not in the table.
int32_t LocalNotificationGetRepeatCalendar(const LocalNotificationHandle* handle);
// An index out of range or without an identifier changes nothing.
void LocalNotificationSetRepeatCalendar(LocalNotificationHandle* handle, int32_t index);
const char* LocalNotificationGetAlertBody(const LocalNotificationHandle* handle);
void LocalNotificationSetAlertBody(LocalNotificationHandle* handle, const char* text);
const char* LocalNotificationGetAlertAction(const LocalNotificationHandle* handle);
void LocalNotificationSetAlertAction(LocalNotificationHandle* handle, const char* text);
const char* LocalNotificationGetAlertLaunchImage(const LocalNotificationHandle* handle);
void LocalNotificationSetAlertLaunchImage(LocalNotificationHandle* handle, const char* text);
const char* LocalNotificationGetSoundName(const LocalNotificationHandle* handle);
void LocalNotificationSetSoundName(LocalNotificationHandle* handle, const char* text);
bool LocalNotificationGetHasAction(const LocalNotificationHandle* handle);
void LocalNotificationSetHasAction(LocalNotificationHandle* handle, bool hasAction);
int32_t LocalNotificationGetApplicationIconBadgeNumber(const LocalNotificationHandle* handle);
// A negative number is stored as 0.
void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationHandle* handle, int32_t number);
const char* LocalNotificationGetDefaultSoundName();
// The null value when there is none.
host::PropertyList LocalNotificationGetUserInfo(const LocalNotificationHandle* handle);
void LocalNotificationSetUserInfo(LocalNotificationHandle* handle, const host::PropertyList& userInfo);

// [SECTION] Remote notifications
// A heap copy of a record, for a managed wrapper to own until RemoteNotificationDestroy.
RemoteNotificationRecord* RemoteNotificationCreate(const RemoteNotificationRecord& record);
void RemoteNotificationDestroy(RemoteNotificationRecord* record);
const char* RemoteNotificationGetAlertBody(const RemoteNotificationRecord* record);  // null for a null record
bool RemoteNotificationGetHasAction(const RemoteNotificationRecord* record);
int32_t RemoteNotificationGetApplicationIconBadgeNumber(const RemoteNotificationRecord* record);
const char* RemoteNotificationGetSoundName(const RemoteNotificationRecord* record);
host::PropertyList RemoteNotificationGetUserInfo(const RemoteNotificationRecord* record);
