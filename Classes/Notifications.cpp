/*
 * Keeps the notifications handed over by the delegate functions, and the latest push registration
 * error, in function-local statics that the count and index getters read back. Push payloads are
 * parsed into records before they are stored, while local ones become heap objects that the list
 * must delete. The rest is a null-tolerant accessor layer over local handles and remote records.
 * Repeat calendars cross it as small indices, translated by a table filled on first use. Nothing
 * here locks, so calls must stay on one thread.
 */
#include "Classes/Notifications.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostLocalNotification.h"

namespace
{
    // The received local notifications own their platform objects until exit.
    struct ReceivedLocalList
    {
        std::vector<LocalNotificationHandle> handles;
        // The handles are plain structs without a destructor, so destroying the vector alone would
        // leak the notifications they point to.
        ~ReceivedLocalList()
        {
            for (LocalNotificationHandle& handle : handles)
                delete handle.notification;
        }
    };

    std::vector<LocalNotificationHandle>& ReceivedLocal()
    {
        static ReceivedLocalList s_List;
        return s_List.handles;
    }

    std::vector<RemoteNotificationRecord>& ReceivedRemote()
    {
        static std::vector<RemoteNotificationRecord> s_List;
        return s_List;
    }

    core::string& RegistrationError()
    {
        static core::string s_Error;
        return s_Error;
    }

    // A null entry marks an index without an identifier on this system, so readers must check
    // before comparing.
    const char* s_CalendarIdentifiers[kCalendarIndexCount];
    bool s_CalendarsBuilt = false;

    // "4.0" or later: the major number decides.
    bool SystemIsAtLeast4()
    {
        const char* version = HostDeviceSystemVersion();
        // An unknown version counts as new, which keeps all eleven calendars available.
        if (version == nullptr)
            return true;
        // strtol stops at the dot: "3.2" gives 3 and fails, "10.1" gives 10 and passes, where a
        // text comparison would put "10.1" before "4".
        return strtol(version, nullptr, 10) >= 4;
    }

    void EnsureCalendarTables()
    {
        if (s_CalendarsBuilt)
            return;
        static const char* const kAll[kCalendarIndexCount] = {
            host::kGregorianCalendar, host::kBuddhistCalendar, host::kChineseCalendar,
            host::kHebrewCalendar, host::kIslamicCalendar, host::kIslamicCivilCalendar,
            host::kJapaneseCalendar, host::kRepublicOfChinaCalendar, host::kPersianCalendar,
            host::kIndianCalendar, host::kISO8601Calendar};
        const bool newer = SystemIsAtLeast4();
        // Indices 0 to 6 are filled on any system, 7 to 10 only when newer is true: with "3.2"
        // index 8 (Persian) stays null, with "4.0" it is set.
        for (int i = 0; i < kCalendarIndexCount; ++i)
            s_CalendarIdentifiers[i] = i < 7 || newer ? kAll[i] : nullptr;
        s_CalendarsBuilt = true;
    }

    // Folds two cases into one null, a missing handle and a handle without a notification, so the
    // local accessors need a single test.
    host::LocalNotification* Get(const LocalNotificationHandle* handle)
    {
        return handle != nullptr ? handle->notification : nullptr;
    }
}

// [SECTION] Delegate hand-offs
void OnLocalNotificationReceived(const host::PropertyList& notification)
{
    LocalNotificationHandle handle;
    // The vector copies just the pointer and the local handle frees nothing when it goes out of
    // scope, so the list ends up as the sole owner.
    handle.notification = new host::LocalNotification(host::LocalNotificationFromPropertyList(notification));
    ReceivedLocal().push_back(handle);
}

void OnRemoteNotificationReceived(const host::PropertyList& payload)
{
    RemoteNotificationRecord record;
    ParseRemoteNotification(payload, record);
    ReceivedRemote().push_back(record);
}

void OnRemoteRegistrationFailed(const char* error)
{
    // Each failure overwrites the previous text, so only the latest can be read.
    RegistrationError() = error != nullptr && error[0] != 0 ? error : "unknown error";
}

size_t GetReceivedLocalNotificationCount() { return ReceivedLocal().size(); }

// The pointer refers into the vector, so a later arrival, which may reallocate it, or a clear can
// leave it dangling. Use it at once rather than keep it; the same holds for the remote getter
// below.
const LocalNotificationHandle* GetReceivedLocalNotification(size_t index)
{
    return index < ReceivedLocal().size() ? &ReceivedLocal()[index] : nullptr;
}

size_t GetReceivedRemoteNotificationCount() { return ReceivedRemote().size(); }

const RemoteNotificationRecord* GetReceivedRemoteNotification(size_t index)
{
    return index < ReceivedRemote().size() ? &ReceivedRemote()[index] : nullptr;
}

const core::string& GetRemoteRegistrationError() { return RegistrationError(); }

void ClearReceivedNotifications()
{
    // The deletes must come before clear(), which would drop the last pointers to the
    // notifications. The emptied vector then leaves the exit destructor nothing to delete a second
    // time.
    for (LocalNotificationHandle& handle : ReceivedLocal())
        delete handle.notification;
    ReceivedLocal().clear();
    ReceivedRemote().clear();
    RegistrationError().clear();
}

// [SECTION] Remote records
void ParseRemoteNotification(const host::PropertyList& payload, RemoteNotificationRecord& record)
{
    // Starting from a fresh record drops the values of an earlier parse and restores the defaults,
    // so a payload without "show-view" keeps hasAction at 1.
    record = RemoteNotificationRecord();
    // A payload that is not a dictionary never enters the loop body and leaves the defaults. For
    // example, {"aps": {"alert": "Hi", "badge": 3}, "id": 7} gives alertBody "Hi", badgeNumber 3,
    // hasAction 1 and a userInfo holding just "id".
    for (size_t i = 0; i < payload.GetCount() && payload.GetType() == host::PropertyList::kDictionary; ++i)
    {
        const char* key = payload.KeyAt(i);
        const host::PropertyList& value = payload.At(i);
        if (strcmp(key, "aps") != 0)
        {
            // Made at the first custom key, so userInfo stays null when the payload has only
            // "aps".
            if (record.userInfo.IsNull())
                record.userInfo = host::PropertyList::Dictionary();
            record.userInfo.Set(key, value);
            continue;
        }
        // An "aps" of another type is dropped whole; it does not go to userInfo either.
        if (value.GetType() != host::PropertyList::kDictionary)
            continue;
        if (const host::PropertyList* alert = value.Find("alert"))
        {
            if (alert->GetType() == host::PropertyList::kDictionary)
            {
                if (const host::PropertyList* body = alert->Find("body"))
                    record.alertBody = body->GetString();
                if (const host::PropertyList* showView = alert->Find("show-view"))
                    record.hasAction = showView->GetBoolean() ? 1 : 0;
            }
            else
            {
                record.alertBody = alert->GetString();
            }
        }
        if (const host::PropertyList* badge = value.Find("badge"))
            record.badgeNumber = (int32_t)badge->GetInteger();
        if (const host::PropertyList* sound = value.Find("sound"))
            record.soundName = sound->GetString();
    }
}

// [SECTION] Calendars
const char* GetCalendarIdentifierForIndex(int index)
{
    EnsureCalendarTables();
    return index >= 0 && index < kCalendarIndexCount ? s_CalendarIdentifiers[index] : nullptr;
}

int GetCalendarIndexForIdentifier(const char* identifier)
{
    EnsureCalendarTables();
    if (identifier == nullptr)
        return -1;
    // Null entries are skipped because strcmp cannot take them; on a system before "4.0" a
    // calendar from index 7 up is therefore reported as -1.
    for (int i = 0; i < kCalendarIndexCount; ++i)
        if (s_CalendarIdentifiers[i] != nullptr && strcmp(s_CalendarIdentifiers[i], identifier) == 0)
            return i;
    return -1;
}

void RebuildCalendarTables()
{
    // Clearing the flag makes the next call read the system version again and rewrite every entry,
    // nulls included.
    s_CalendarsBuilt = false;
    EnsureCalendarTables();
}

// [SECTION] Local notifications
LocalNotificationHandle* LocalNotificationInitWrapper()
{
    LocalNotificationHandle* handle = new LocalNotificationHandle;
    // The cell is returned even when the platform class is absent, so the caller still has a
    // handle to destroy.
    handle->notification = host::ClassExists("UILocalNotification") ? new host::LocalNotification : nullptr;
    return handle;
}

void LocalNotificationDestroy(LocalNotificationHandle* handle)
{
    if (handle == nullptr)
        return;
    delete handle->notification;
    delete handle;
}

double LocalNotificationGetFireDate(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    // 0.0 is also the value of a fire date exactly at the reference moment, so a caller cannot
    // tell that date from an unset one.
    return n != nullptr && n->HasFireDate() ? n->GetFireDate() : 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationHandle* handle, double secondsSince2001)
{
    if (host::LocalNotification* n = Get(handle))
        n->SetFireDate(secondsSince2001);
}

const char* LocalNotificationGetTimeZone(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    return n != nullptr ? n->GetTimeZone() : nullptr;
}

void LocalNotificationSetTimeZone(LocalNotificationHandle* handle, const char* name)
{
    if (host::LocalNotification* n = Get(handle))
        n->SetTimeZone(name);
}

int32_t LocalNotificationGetRepeatInterval(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    return n != nullptr ? (int32_t)n->GetRepeatInterval() : 0;
}

void LocalNotificationSetRepeatInterval(LocalNotificationHandle* handle, int32_t unit)
{
    if (host::LocalNotification* n = Get(handle))
        n->SetRepeatInterval(unit);
}

int32_t LocalNotificationGetRepeatCalendar(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    if (n == nullptr)
        return 0;
    const char* identifier = n->GetRepeatCalendar();
    if (identifier == nullptr)
        identifier = host::GetCurrentCalendarIdentifier();
    int index = GetCalendarIndexForIdentifier(identifier);
    // The fallback 0 is also the Gregorian calendar's index, so the result alone does not show
    // whether the identifier was found.
    return index < 0 ? 0 : index;
}

void LocalNotificationSetRepeatCalendar(LocalNotificationHandle* handle, int32_t index)
{
    host::LocalNotification* n = Get(handle);
    if (n == nullptr)
        return;
    // Going through the table keeps calendars the system lacks away from the notification: index 9
    // on "3.2" yields null and the old calendar stays.
    if (const char* identifier = GetCalendarIdentifierForIndex(index))
        n->SetRepeatCalendar(identifier);
}

// Each use pastes Name into one getter and one setter, so it must match the platform's Get and Set
// method names exactly. The setter hands the text on unchanged, null included.
#define MORVA_NOTIFICATION_TEXT(Name)                                                         \
    const char* LocalNotificationGet##Name(const LocalNotificationHandle* handle)             \
    {                                                                                          \
        host::LocalNotification* n = Get(handle);                                             \
        return n != nullptr ? n->Get##Name() : nullptr;                                       \
    }                                                                                          \
    void LocalNotificationSet##Name(LocalNotificationHandle* handle, const char* text)        \
    {                                                                                          \
        if (host::LocalNotification* n = Get(handle))                                         \
            n->Set##Name(text);                                                               \
    }
MORVA_NOTIFICATION_TEXT(AlertBody)
MORVA_NOTIFICATION_TEXT(AlertAction)
MORVA_NOTIFICATION_TEXT(AlertLaunchImage)
MORVA_NOTIFICATION_TEXT(SoundName)
#undef MORVA_NOTIFICATION_TEXT

bool LocalNotificationGetHasAction(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    return n != nullptr && n->GetHasAction();
}

void LocalNotificationSetHasAction(LocalNotificationHandle* handle, bool hasAction)
{
    if (host::LocalNotification* n = Get(handle))
        n->SetHasAction(hasAction);
}

int32_t LocalNotificationGetApplicationIconBadgeNumber(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    return n != nullptr ? (int32_t)n->GetApplicationIconBadgeNumber() : 0;
}

void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationHandle* handle, int32_t number)
{
    if (host::LocalNotification* n = Get(handle))
        n->SetApplicationIconBadgeNumber(number < 0 ? 0 : number);
}

const char* LocalNotificationGetDefaultSoundName()
{
    return host::GetDefaultNotificationSoundName();
}

host::PropertyList LocalNotificationGetUserInfo(const LocalNotificationHandle* handle)
{
    host::LocalNotification* n = Get(handle);
    return n != nullptr ? n->GetUserInfo() : host::PropertyList();
}

void LocalNotificationSetUserInfo(LocalNotificationHandle* handle, const host::PropertyList& userInfo)
{
    if (host::LocalNotification* n = Get(handle))
        n->SetUserInfo(userInfo);
}

// [SECTION] Remote notifications
RemoteNotificationRecord* RemoteNotificationCreate(const RemoteNotificationRecord& record)
{
    // The copy does not live in the received list, so it stays valid when that list grows or is
    // cleared.
    return new RemoteNotificationRecord(record);
}

void RemoteNotificationDestroy(RemoteNotificationRecord* record)
{
    delete record;
}

const char* RemoteNotificationGetAlertBody(const RemoteNotificationRecord* record)
{
    // The text belongs to the record and lasts until the record is destroyed or its alertBody
    // changes. A payload without an alert gives an empty string here, not null.
    return record != nullptr ? record->alertBody.c_str() : nullptr;
}

bool RemoteNotificationGetHasAction(const RemoteNotificationRecord* record)
{
    // A null record answers false, although a parsed record without "show-view" answers true.
    return record != nullptr && record->hasAction != 0;
}

int32_t RemoteNotificationGetApplicationIconBadgeNumber(const RemoteNotificationRecord* record)
{
    return record != nullptr ? record->badgeNumber : 0;
}

const char* RemoteNotificationGetSoundName(const RemoteNotificationRecord* record)
{
    return record != nullptr ? record->soundName.c_str() : nullptr;
}

host::PropertyList RemoteNotificationGetUserInfo(const RemoteNotificationRecord* record)
{
    return record != nullptr ? record->userInfo : host::PropertyList();
}
