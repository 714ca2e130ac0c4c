// MorvaEngine.iOS.LocalNotification and RemoteNotification over small native wrappers
// registered by the test: the fire-date conversion, texts and null, the user-info table,
// Destroy and the finaliser.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include <string>

#include "Managed/Api/iOS/Notifications.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace notifications_tests
{

using namespace api_test;
using MorvaEngine::iOS::CalendarIdentifier;
using MorvaEngine::iOS::CalendarUnit;
using MorvaEngine::iOS::LocalNotification;
using MorvaEngine::iOS::RemoteNotification;

namespace
{
    // The wrapper as the shell's binding keeps it (only what these tests read).
    struct Wrapper
    {
        // Seconds from the start of 2001 in universal time, negative before it. The 0.0 default is
        // what makes a new notification read back as the reference date itself.
        double fireDate = 0.0;
        // Kept apart from the text so that a null string and an empty one stay different: the
        // getter returns null only when this is false.
        bool hasTimeZone = false;
        std::string timeZone;
        bool hasAlertBody = false;
        std::string alertBody;
        int32_t badge = 0;
        int32_t interval = 0;
        int32_t calendar = 0;
        // Starts true, so a test that sets false and reads false has proved that the setter
        // reached the wrapper.
        bool hasAction = true;
    };

    // Counts releases of both notification classes. SetUp zeroes it, so a test sees only its own.
    int s_Released = 0;
    // Holds the marker "table" or "null" for the last SetUserInfo call, not a key from the
    // dictionary. SetUp leaves it alone, so read it only after calling the setter.
    std::string s_LastUserInfoKey;

    // Returns a reference to the pointer field 16 bytes into the managed object, so assigning
    // through it attaches or detaches a wrapper. The offset is fixed here by hand; the last test
    // checks that m_Ptr really lies there for both classes.
    void*& Slot(QuoraxObject* self) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + 16); }
    Wrapper* Of(QuoraxObject* self) { return static_cast<Wrapper*>(Slot(self)); }
    std::string Text(QuoraxObject* s) { return Utf8(reinterpret_cast<QuoraxString*>(s)); }

    namespace Natives
    {
        // The managed object owns this allocation from here on; Destroy below is what deletes it.
        void InitWrapper(QuoraxObject* self) { Slot(self) = new Wrapper; }
        void Destroy(QuoraxObject* self)
        {
            // A second call finds the slot already null and does nothing, so one wrapper is
            // deleted once and counted once however often Destroy runs.
            if (Wrapper* w = Of(self))
            {
                delete w;
                ++s_Released;
                // Must be cleared after the delete: the accessors here decide by this slot whether
                // there is a wrapper to read.
                Slot(self) = nullptr;
            }
        }
        // Without a wrapper the getters answer zero, null or false and the setters do nothing,
        // which lets the tests call a notification after Destroy.
        double GetFireDate(QuoraxObject* self) { return Of(self) ? Of(self)->fireDate : 0.0; }
        void SetFireDate(QuoraxObject* self, double seconds) { if (Of(self)) Of(self)->fireDate = seconds; }
        QuoraxString* GetTimeZone(QuoraxObject* self)
        {
            Wrapper* w = Of(self);
            return w != nullptr && w->hasTimeZone ? QuoraxStringNew(w->timeZone.c_str()) : nullptr;
        }
        void SetTimeZone(QuoraxObject* self, QuoraxObject* name)
        {
            if (Wrapper* w = Of(self))
            {
                // Flag and text change together, so null also drops the old name and a later read
                // cannot bring it back.
                w->hasTimeZone = name != nullptr;
                w->timeZone = name != nullptr ? Text(name) : "";
            }
        }
        QuoraxString* GetAlertBody(QuoraxObject* self)
        {
            Wrapper* w = Of(self);
            return w != nullptr && w->hasAlertBody ? QuoraxStringNew(w->alertBody.c_str()) : nullptr;
        }
        void SetAlertBody(QuoraxObject* self, QuoraxObject* text)
        {
            if (Wrapper* w = Of(self))
            {
                w->hasAlertBody = text != nullptr;
                w->alertBody = text != nullptr ? Text(text) : "";
            }
        }
        int32_t GetBadge(QuoraxObject* self) { return Of(self) ? Of(self)->badge : 0; }
        // Negative counts are stored as 0: -3 becomes 0, while 4 stays 4.
        void SetBadge(QuoraxObject* self, int32_t n) { if (Of(self)) Of(self)->badge = n < 0 ? 0 : n; }
        CalendarUnit GetInterval(QuoraxObject* self) { return (CalendarUnit)(Of(self) ? Of(self)->interval : 0); }
        void SetInterval(QuoraxObject* self, CalendarUnit u) { if (Of(self)) Of(self)->interval = (int32_t)u; }
        CalendarIdentifier GetCalendar(QuoraxObject* self) { return (CalendarIdentifier)(Of(self) ? Of(self)->calendar : 0); }
        void SetCalendar(QuoraxObject* self, CalendarIdentifier c) { if (Of(self)) Of(self)->calendar = (int32_t)c; }
        bool GetHasAction(QuoraxObject* self) { return Of(self) != nullptr && Of(self)->hasAction; }
        void SetHasAction(QuoraxObject* self, bool b) { if (Of(self)) Of(self)->hasAction = b; }
        QuoraxString* DefaultSoundName() { return QuoraxStringNew("default"); }
        QuoraxObject* GetUserInfo(QuoraxObject* self)
        {
            if (Of(self) == nullptr)
                return nullptr;
            // Builds a fresh table with the single entry "k" to "v" on each call, so two reads
            // never share an object and the expected count is 1.
            Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
            table->Add(Ref<System::Object>(QuoraxStringNew("k")), Ref<System::Object>(QuoraxStringNew("v")));
            return table.GetObject();
        }
        void SetUserInfo(QuoraxObject* self, QuoraxObject* table)
        {
            (void)self;
            // Notes only whether a dictionary arrived; its contents are not looked at.
            s_LastUserInfoKey = table != nullptr ? "table" : "null";
        }
        QuoraxString* RemoteAlertBody(QuoraxObject* self) { return Slot(self) ? QuoraxStringNew("pushed") : nullptr; }
        // Unlike the local Destroy it deletes nothing, because the test puts the address of a
        // static int in the slot. It only counts the release and clears the slot, which again
        // makes a second call harmless.
        void RemoteDestroy(QuoraxObject* self)
        {
            if (Slot(self) != nullptr)
            {
                ++s_Released;
                Slot(self) = nullptr;
            }
        }
    }

    void InstallNatives()
    {
        // Registration is done by the first test that gets here and skipped by the later ones, as
        // the functions stay the same for the whole run.
        static bool s_Installed = false;
        if (s_Installed)
            return;
        s_Installed = true;
        // Each key is the class, the member and its parameter types in full, so a changed managed
        // signature needs a changed key. The macro joins the class prefix to the member as one
        // literal and erases the function's type, so the compiler cannot check that a function
        // fits its key.
        const struct { const char* name; const void* function; } kCalls[] = {
#define L(member, fn) {"MorvaEngine.iOS.LocalNotification::" member, reinterpret_cast<const void*>(&Natives::fn)}
            L("InitWrapper()", InitWrapper),
            L("Destroy()", Destroy),
            L("GetFireDate()", GetFireDate),
            L("SetFireDate(System.Double)", SetFireDate),
            L("get_timeZone()", GetTimeZone),
            L("set_timeZone(System.String)", SetTimeZone),
            L("get_alertBody()", GetAlertBody),
            L("set_alertBody(System.String)", SetAlertBody),
            L("get_applicationIconBadgeNumber()", GetBadge),
            L("set_applicationIconBadgeNumber(System.Int32)", SetBadge),
            L("get_repeatInterval()", GetInterval),
            L("set_repeatInterval(MorvaEngine.iOS.CalendarUnit)", SetInterval),
            L("get_repeatCalendar()", GetCalendar),
            L("set_repeatCalendar(MorvaEngine.iOS.CalendarIdentifier)", SetCalendar),
            L("get_hasAction()", GetHasAction),
            L("set_hasAction(System.Boolean)", SetHasAction),
            L("get_defaultSoundName()", DefaultSoundName),
            L("get_userInfo()", GetUserInfo),
            L("set_userInfo(System.Collections.IDictionary)", SetUserInfo),
#undef L
            {"MorvaEngine.iOS.RemoteNotification::get_alertBody()", reinterpret_cast<const void*>(&Natives::RemoteAlertBody)},
            {"MorvaEngine.iOS.RemoteNotification::Destroy()", reinterpret_cast<const void*>(&Natives::RemoteDestroy)},
        };
        for (const auto& call : kCalls)
            QuoraxAddInternalCall(call.name, call.function);
    }

    class NotificationsApiTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            InstallNatives();
            // Zeroed before each test body so that an exact count such as 1 holds whatever ran
            // before.
            s_Released = 0;
        }
        // Goes through the object's own accessor rather than Slot. It gives null after Destroy, so
        // use the result only while the notification is alive.
        static Wrapper* WrapperOf(const Ref<LocalNotification>& n) { return static_cast<Wrapper*>(n->GetNativeWrapper()); }
    };

    TEST_F(NotificationsApiTest, NewOneReadsTheReferenceDate)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        ASSERT_NE(n->GetNativeWrapper(), nullptr);
        System::DateTime date = n->get_fireDate();
        EXPECT_EQ(date.get_Ticks(), System::DateTime(2001, 1, 1, 0, 0, 0).get_Ticks());
        // The count is 730485 days from year 1 to 2001, times 864000000000 ticks of 100
        // nanoseconds per day.
        EXPECT_EQ(LocalNotification::GetReferenceTicks(), 631139040000000000);
        n->Destroy();
    }

    struct FireDateCase
    {
        // Becomes the suffix of the generated test name, so it must be unique and made of letters,
        // digits or underscores.
        const char* name;
        System::DateTime value;
        // What the wrapper must receive: the ticks of the universal time less the reference ticks,
        // divided by 10000000.
        double seconds;
    };

    class FireDates : public NotificationsApiTest, public ::testing::WithParamInterface<FireDateCase> {};

    // Checks both directions. The setter's result is read straight from the wrapper, so an error
    // there cannot be cancelled by an equal one in the getter; the getter is then compared with
    // the universal time, as the local case does not come back in local ticks.
    TEST_P(FireDates, PassSecondsSinceTheReferenceDateInUniversalTime)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        n->set_fireDate(GetParam().value);
        EXPECT_DOUBLE_EQ(WrapperOf(n)->fireDate, GetParam().seconds);
        EXPECT_EQ(n->get_fireDate().get_Ticks(), GetParam().value.ToUniversalTime().get_Ticks());
        n->Destroy();
    }

    // For a tenth of a second, 1000000 ticks over 10000000 give 0.1. One minute before the
    // reference gives -60. The last case is the first one moved to local time: two hours east of
    // universal time it reads 02:00:01, yet 1.0 must still be sent.
    INSTANTIATE_TEST_SUITE_P(Dates, FireDates, ::testing::Values(
        FireDateCase{"OneSecondUtc", System::DateTime(2001, 1, 1, 0, 0, 1, System::DateTimeKind::Utc), 1.0},
        FireDateCase{"TenthOfASecond", System::DateTime(631139040000000000 + 1000000, System::DateTimeKind::Utc), 0.1},
        FireDateCase{"BeforeTheReference", System::DateTime(2000, 12, 31, 23, 59, 0, System::DateTimeKind::Utc), -60.0},
        FireDateCase{"LocalTimeConvertedFirst",
                     System::DateTime(2001, 1, 1, 0, 0, 1, System::DateTimeKind::Utc).ToLocalTime(), 1.0}),
        [](const ::testing::TestParamInfo<FireDateCase>& info) { return std::string(info.param.name); });

    TEST_F(NotificationsApiTest, FireDateFractionBelowATickIsCutTowardZero)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        WrapperOf(n)->fireDate = 1.00000005;  // half a tick past one second
        EXPECT_EQ(n->get_fireDate().get_Ticks(), LocalNotification::GetReferenceTicks() + 10000000);
        // The negative side tells cutting from rounding down: -10000000.5 ticks become -10000000,
        // where rounding down would give -10000001.
        WrapperOf(n)->fireDate = -1.00000005;
        EXPECT_EQ(n->get_fireDate().get_Ticks(), LocalNotification::GetReferenceTicks() - 10000000);
        n->Destroy();
    }

    TEST_F(NotificationsApiTest, TextsTravelAndNullClears)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        EXPECT_EQ(n->get_timeZone().Get(), nullptr);
        n->set_timeZone(Ref<System::String>(QuoraxStringNew("Europe/Oslo")));
        EXPECT_EQ(Utf8(n->get_timeZone()), "Europe/Oslo");
        n->set_timeZone(nullptr);
        EXPECT_EQ(n->get_timeZone().Get(), nullptr) << "null removes the time zone";
        // The check mark lies outside ASCII, so this also covers the text conversion in both
        // directions.
        n->set_alertBody(Ref<System::String>(QuoraxStringNew("wake ✓")));
        EXPECT_EQ(Utf8(n->get_alertBody()), "wake ✓");
        EXPECT_EQ(Utf8(LocalNotification::get_defaultSoundName()), "default");
        n->Destroy();
    }

    TEST_F(NotificationsApiTest, ValuesPassThroughUnchanged)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        n->set_repeatInterval(CalendarUnit::Week);
        n->set_repeatCalendar(CalendarIdentifier::PersianCalendar);
        n->set_hasAction(false);
        n->set_applicationIconBadgeNumber(4);
        // Reading the wrapper shows the raw numbers that cross to native code; the getters below
        // could agree with the setters even if both mapped the values wrongly.
        EXPECT_EQ(WrapperOf(n)->interval, 256);
        EXPECT_EQ(WrapperOf(n)->calendar, 8);
        EXPECT_EQ(n->get_repeatInterval(), CalendarUnit::Week);
        EXPECT_EQ(n->get_repeatCalendar(), CalendarIdentifier::PersianCalendar);
        EXPECT_FALSE(n->get_hasAction());
        EXPECT_EQ(n->get_applicationIconBadgeNumber(), 4);
        n->Destroy();
    }

    TEST_F(NotificationsApiTest, UserInfoIsAHashtableAndTheSetterPassesTheDictionary)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        Ref<System::Collections::IDictionary> info = n->get_userInfo();
        ASSERT_NE(info.Get(), nullptr);
        EXPECT_EQ(QuoraxObjectGetClass(info.GetObject()), quorax::ClassOf<System::Collections::Hashtable>());
        EXPECT_EQ(reinterpret_cast<System::Collections::Hashtable*>(info.GetObject())->get_Count(), 1);
        // The first table is still held by info, so a different address really means a different
        // object.
        EXPECT_NE(n->get_userInfo().GetObject(), info.GetObject()) << "a new table each time";
        n->set_userInfo(info);
        EXPECT_EQ(s_LastUserInfoKey, "table");
        n->set_userInfo(nullptr);
        EXPECT_EQ(s_LastUserInfoKey, "null");
        n->Destroy();
    }

    TEST_F(NotificationsApiTest, DestroyTwiceReleasesOnceAndLaterCallsAnswerZero)
    {
        Ref<LocalNotification> n = New<LocalNotification>();
        n->Destroy();
        n->Destroy();
        EXPECT_EQ(s_Released, 1);
        EXPECT_EQ(n->GetNativeWrapper(), nullptr);
        // The slot is null by now, so these reads take the natives' fallback answers of null and
        // 0.
        EXPECT_EQ(n->get_alertBody().Get(), nullptr);
        EXPECT_EQ(n->get_applicationIconBadgeNumber(), 0);
        n->set_applicationIconBadgeNumber(3);  // reaches no freed memory
    }

    TEST_F(NotificationsApiTest, RemoteNotificationReadsTheEnginesWrapper)
    {
        Ref<RemoteNotification> r = New<RemoteNotification>();
        // Constructing a remote notification creates no wrapper, unlike a local one, whose slot is
        // filled as soon as it is made.
        EXPECT_EQ(r->GetNativeWrapper(), nullptr) << "the engine attaches the wrapper";
        EXPECT_EQ(r->get_alertBody().Get(), nullptr);
        // Any address that is not null will do, since the remote natives only test the slot and
        // never read what it points to.
        static int s_Record;
        Slot(r.GetObject()) = &s_Record;
        EXPECT_EQ(Utf8(r->get_alertBody()), "pushed");
        r->Destroy();
        r->Destroy();
        EXPECT_EQ(s_Released, 1);
    }

    TEST_F(NotificationsApiTest, ClassesAreFoundByNameWithTheWrapperFirst)
    {
        for (const char* name : {"LocalNotification", "RemoteNotification"})
        {
            const QuoraxClass* klass = QuoraxClassFromName(QuoraxImageFromName("MorvaEngine.dll"), "MorvaEngine.iOS", name);
            ASSERT_NE(klass, nullptr) << name;
            // Slot relies on this 16. Were a field placed ahead of m_Ptr, the natives would read
            // and overwrite that field instead.
            EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetFieldFromName(klass, "m_Ptr")), 16) << name;
        }
    }
}

}  // namespace notifications_tests
