#pragma once
// [SECTION] MorvaEngine.iOS.LocalNotification and RemoteNotification: a local notification
// a script builds and reads, and a received push notification the engine hands to scripts.
// Each wraps the shell's native notification wrapper in its first field; every property is
// an internal call. The fire date travels as seconds since 2001-01-01 00:00:00 UTC. Main
// thread; the finalisers release the wrappers from the finaliser thread.

#include "Managed/Api/ApiCommon.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace MorvaEngine::iOS
{
    // The repeat interval's calendar unit, passed through unchanged.
    enum class CalendarUnit : int32_t
    {
        Era = 2,
        Year = 4,
        Month = 8,
        Day = 16,
        Hour = 32,
        Minute = 64,
        Second = 128,
        Week = 256,
        Weekday = 512,
        WeekdayOrdinal = 1024,
        Quarter = 2048,
    };
    QUORAX_ENUM(CalendarUnit, "MorvaEngine.iOS", "CalendarUnit")

    // The repeat calendar, by the shell's calendar index.
    enum class CalendarIdentifier : int32_t
    {
        GregorianCalendar = 0,
        BuddhistCalendar = 1,
        ChineseCalendar = 2,
        HebrewCalendar = 3,
        IslamicCalendar = 4,
        IslamicCivilCalendar = 5,
        JapaneseCalendar = 6,
        RepublicOfChinaCalendar = 7,
        PersianCalendar = 8,
        IndianCalendar = 9,
        ISO8601Calendar = 10,
    };
    QUORAX_ENUM(CalendarIdentifier, "MorvaEngine.iOS", "CalendarIdentifier")

    class LocalNotification final : public System::Object
    {
        QUORAX_CLASS(LocalNotification, "MorvaEngine.iOS", "LocalNotification", System::Object)

    public:
        LocalNotification();

        // The ticks of 2001-01-01 00:00:00 UTC.
        static int64_t GetReferenceTicks();

        System::DateTime get_fireDate();
        // A local or unspecified time is converted to UTC first.
        void set_fireDate(System::DateTime value);

        Ref<System::String> get_timeZone();
        void set_timeZone(Ref<System::String> value);  // null clears it
        CalendarUnit get_repeatInterval();
        void set_repeatInterval(CalendarUnit value);
        CalendarIdentifier get_repeatCalendar();
        void set_repeatCalendar(CalendarIdentifier value);
        Ref<System::String> get_alertBody();
        void set_alertBody(Ref<System::String> value);
        Ref<System::String> get_alertAction();
        void set_alertAction(Ref<System::String> value);
        bool get_hasAction();
        void set_hasAction(bool value);
        Ref<System::String> get_alertLaunchImage();
        void set_alertLaunchImage(Ref<System::String> value);
        int32_t get_applicationIconBadgeNumber();
        void set_applicationIconBadgeNumber(int32_t value);
        Ref<System::String> get_soundName();
        void set_soundName(Ref<System::String> value);
        static Ref<System::String> get_defaultSoundName();
        // A new table each time.
        Ref<System::Collections::IDictionary> get_userInfo();
        void set_userInfo(Ref<System::Collections::IDictionary> value);

        // Releases the platform notification and the wrapper; nothing once released.
        void Destroy();

        void* GetNativeWrapper() const { return m_Ptr; }

    protected:
        void Finalize() override;  // Destroy, then the base finaliser (also when it raises)

    private:
        void InitWrapper();
        double GetFireDate();
        void SetFireDate(double secondsSince2001);

        void* m_Ptr;  // 16: the native wrapper
    };

    class RemoteNotification final : public System::Object
    {
        QUORAX_CLASS(RemoteNotification, "MorvaEngine.iOS", "RemoteNotification", System::Object)

    public:
        RemoteNotification();

        Ref<System::String> get_alertBody();
        bool get_hasAction();
        int32_t get_applicationIconBadgeNumber();
        Ref<System::String> get_soundName();
        Ref<System::Collections::IDictionary> get_userInfo();
        void Destroy();

        void* GetNativeWrapper() const { return m_Ptr; }

    protected:
        void Finalize() override;

    private:

        void* m_Ptr;  // 16: the native wrapper the engine attached
    };
}
