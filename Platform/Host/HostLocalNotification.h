#pragma once
// [SECTION] Local notifications, in place of the platform's local-notification class, the
// calendar identifiers a repeat calendar is named by, and the switch that makes a platform
// class (looked up by name) present or absent, so that tests can run as on a device whose
// system lacks it. Main thread.
//
// Index: [SECTION] Platform classes, Calendars, Local notifications.

#include <stdint.h>

#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    // [SECTION] Platform classes
    // Whether the platform class of that name can be found. Classes are present unless a
    // test made them absent.
    bool ClassExists(const char* name);
    void SetClassPresent(const char* name, bool present);
    // Tests: every class present again.
    void ResetClassPresence();

    // [SECTION] Calendars
    extern const char kGregorianCalendar[];
    extern const char kBuddhistCalendar[];
    extern const char kChineseCalendar[];
    extern const char kHebrewCalendar[];
    extern const char kIslamicCalendar[];
    extern const char kIslamicCivilCalendar[];
    extern const char kJapaneseCalendar[];
    extern const char kRepublicOfChinaCalendar[];
    extern const char kPersianCalendar[];
    extern const char kIndianCalendar[];
    extern const char kISO8601Calendar[];

    // The identifier of the user's current calendar (the Gregorian one unless a test set
    // another; null puts it back).
    const char* GetCurrentCalendarIdentifier();
    void SetCurrentCalendarIdentifier(const char* identifier);

    // The platform's default notification sound name; null when a test took it away.
    const char* GetDefaultNotificationSoundName();
    void SetDefaultNotificationSoundName(const char* name);

    // [SECTION] Local notifications
    // One scheduled (or received) local notification. Absent texts and dates are told
    // apart from empty ones. Copies are independent.
    class LocalNotification
    {
    public:
        // Seconds since 2001-01-01 00:00:00 UTC; HasFireDate false when none is set.
        bool HasFireDate() const { return m_HasFireDate; }
        double GetFireDate() const { return m_FireDate; }
        void SetFireDate(double secondsSince2001) { m_FireDate = secondsSince2001; m_HasFireDate = true; }
        void ClearFireDate() { m_FireDate = 0.0; m_HasFireDate = false; }

        // Null: a floating fire date (no time zone).
        const char* GetTimeZone() const { return Text(m_TimeZone, m_HasTimeZone); }
        void SetTimeZone(const char* name) { SetText(m_TimeZone, m_HasTimeZone, name); }

        int64_t GetRepeatInterval() const { return m_RepeatInterval; }
        void SetRepeatInterval(int64_t unit) { m_RepeatInterval = unit; }

        // The repeat calendar's identifier; null when none is set.
        const char* GetRepeatCalendar() const { return Text(m_RepeatCalendar, m_HasRepeatCalendar); }
        void SetRepeatCalendar(const char* identifier) { SetText(m_RepeatCalendar, m_HasRepeatCalendar, identifier); }

        const char* GetAlertBody() const { return Text(m_AlertBody, m_HasAlertBody); }
        void SetAlertBody(const char* text) { SetText(m_AlertBody, m_HasAlertBody, text); }
        const char* GetAlertAction() const { return Text(m_AlertAction, m_HasAlertAction); }
        void SetAlertAction(const char* text) { SetText(m_AlertAction, m_HasAlertAction, text); }
        const char* GetAlertLaunchImage() const { return Text(m_AlertLaunchImage, m_HasAlertLaunchImage); }
        void SetAlertLaunchImage(const char* text) { SetText(m_AlertLaunchImage, m_HasAlertLaunchImage, text); }
        const char* GetSoundName() const { return Text(m_SoundName, m_HasSoundName); }
        void SetSoundName(const char* text) { SetText(m_SoundName, m_HasSoundName, text); }

        bool GetHasAction() const { return m_HasAction; }
        void SetHasAction(bool hasAction) { m_HasAction = hasAction; }

        int64_t GetApplicationIconBadgeNumber() const { return m_BadgeNumber; }
        void SetApplicationIconBadgeNumber(int64_t number) { m_BadgeNumber = number; }

        // A dictionary, or the null value when there is none.
        const PropertyList& GetUserInfo() const { return m_UserInfo; }
        void SetUserInfo(const PropertyList& userInfo) { m_UserInfo = userInfo; }

    private:
        static const char* Text(const core::string& text, bool present) { return present ? text.c_str() : nullptr; }
        static void SetText(core::string& text, bool& present, const char* value)
        {
            present = value != nullptr;
            text = value != nullptr ? value : "";
        }

        double m_FireDate = 0.0;
        bool m_HasFireDate = false;
        bool m_HasTimeZone = false;
        bool m_HasRepeatCalendar = false;
        bool m_HasAlertBody = false;
        bool m_HasAlertAction = false;
        bool m_HasAlertLaunchImage = false;
        bool m_HasSoundName = false;
        bool m_HasAction = true;
        int64_t m_RepeatInterval = 0;
        int64_t m_BadgeNumber = 0;
        core::string m_TimeZone;
        core::string m_RepeatCalendar;
        core::string m_AlertBody;
        core::string m_AlertAction;
        core::string m_AlertLaunchImage;
        core::string m_SoundName;
        PropertyList m_UserInfo;
    };

    // A notification as the application hands it on, from its payload dictionary: the
    // keys "fireDate" (a date), "timeZone", "repeatInterval", "repeatCalendar",
    // "alertBody", "alertAction", "alertLaunchImage", "soundName", "hasAction",
    // "applicationIconBadgeNumber" and "userInfo"; missing keys keep the defaults.
    LocalNotification LocalNotificationFromPropertyList(const PropertyList& payload);
}
