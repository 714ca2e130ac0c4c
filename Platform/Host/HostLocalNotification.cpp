#include "Platform/Host/HostLocalNotification.h"

#include <string.h>

#include <vector>

namespace host
{
    const char kGregorianCalendar[] = "gregorian";
    const char kBuddhistCalendar[] = "buddhist";
    const char kChineseCalendar[] = "chinese";
    const char kHebrewCalendar[] = "hebrew";
    const char kIslamicCalendar[] = "islamic";
    const char kIslamicCivilCalendar[] = "islamic-civil";
    const char kJapaneseCalendar[] = "japanese";
    const char kRepublicOfChinaCalendar[] = "roc";
    const char kPersianCalendar[] = "persian";
    const char kIndianCalendar[] = "indian";
    const char kISO8601Calendar[] = "iso8601";

    namespace
    {
        std::vector<core::string>& AbsentClasses()
        {
            static std::vector<core::string> s_Absent;
            return s_Absent;
        }

        core::string s_CurrentCalendar;
        bool s_DefaultSoundRemoved = false;
        core::string s_DefaultSound = "UILocalNotificationDefaultSoundName";

        const char* TextOrNull(const PropertyList& payload, const char* key)
        {
            const PropertyList* value = payload.Find(key);
            return value != nullptr && value->GetType() == PropertyList::kString ? value->GetString() : nullptr;
        }
    }

    bool ClassExists(const char* name)
    {
        if (name == nullptr)
            return false;
        for (const core::string& absent : AbsentClasses())
            if (absent == name)
                return false;
        return true;
    }

    void SetClassPresent(const char* name, bool present)
    {
        if (name == nullptr)
            return;
        std::vector<core::string>& absent = AbsentClasses();
        for (size_t i = 0; i < absent.size(); ++i)
        {
            if (absent[i] == name)
            {
                if (present)
                    absent.erase(absent.begin() + i);
                return;
            }
        }
        if (!present)
            absent.push_back(name);
    }

    void ResetClassPresence()
    {
        AbsentClasses().clear();
    }

    const char* GetCurrentCalendarIdentifier()
    {
        return s_CurrentCalendar.empty() ? kGregorianCalendar : s_CurrentCalendar.c_str();
    }

    void SetCurrentCalendarIdentifier(const char* identifier)
    {
        s_CurrentCalendar = identifier != nullptr ? identifier : "";
    }

    const char* GetDefaultNotificationSoundName()
    {
        return s_DefaultSoundRemoved ? nullptr : s_DefaultSound.c_str();
    }

    void SetDefaultNotificationSoundName(const char* name)
    {
        s_DefaultSoundRemoved = name == nullptr;
        s_DefaultSound = name != nullptr ? name : "";
    }

    LocalNotification LocalNotificationFromPropertyList(const PropertyList& payload)
    {
        LocalNotification notification;
        if (payload.GetType() != PropertyList::kDictionary)
            return notification;
        if (const PropertyList* date = payload.Find("fireDate"))
            if (date->GetType() == PropertyList::kDate)
                notification.SetFireDate(date->GetDateSinceReferenceDate());
        notification.SetTimeZone(TextOrNull(payload, "timeZone"));
        notification.SetRepeatCalendar(TextOrNull(payload, "repeatCalendar"));
        notification.SetAlertBody(TextOrNull(payload, "alertBody"));
        notification.SetAlertAction(TextOrNull(payload, "alertAction"));
        notification.SetAlertLaunchImage(TextOrNull(payload, "alertLaunchImage"));
        notification.SetSoundName(TextOrNull(payload, "soundName"));
        if (const PropertyList* interval = payload.Find("repeatInterval"))
            notification.SetRepeatInterval(interval->GetInteger());
        if (const PropertyList* hasAction = payload.Find("hasAction"))
            notification.SetHasAction(hasAction->GetBoolean());
        if (const PropertyList* badge = payload.Find("applicationIconBadgeNumber"))
            notification.SetApplicationIconBadgeNumber(badge->GetInteger());
        if (const PropertyList* userInfo = payload.Find("userInfo"))
            if (userInfo->GetType() == PropertyList::kDictionary)
                notification.SetUserInfo(*userInfo);
        return notification;
    }
}
