// Received notifications, push payload records, the repeat-calendar tables and the local
// notification operations.
#include "Classes/Tests/ShellTestSupport.h"

#include "Classes/Notifications.h"
#include "Platform/Host/HostLocalNotification.h"

namespace notifications_tests
{

using host::PropertyList;
using shell_test::ControllerTest;

namespace
{
    // The calendar tables are global and depend on the system version, so they are rebuilt around
    // each test; otherwise one test's version would decide the next test's indices.
    class NotificationsTest : public ControllerTest
    {
    protected:
        void SetUp() override { ControllerTest::SetUp(); RebuildCalendarTables(); }
        void TearDown() override
        {
            // These two settings are process-wide and are changed by single tests, so they go back
            // to their defaults here, whichever test ran.
            host::SetDefaultNotificationSoundName("UILocalNotificationDefaultSoundName");
            host::SetCurrentCalendarIdentifier(nullptr);
            ControllerTest::TearDown();
            // Rebuilt last, so the tables come from the device state the base fixture leaves
            // behind and not from a version the test had set.
            RebuildCalendarTables();
        }

        // The order matters: the new profile is set, the remembered device facts are dropped, and
        // only then are the tables rebuilt. Without the middle step the rebuild could still read
        // the former version.
        static void UseSystemVersion(const char* version)
        {
            host::DeviceProfile profile;
            profile.systemVersion = core::string(version);
            host::SetDeviceProfile(profile);
            ForgetDeviceFacts();
            RebuildCalendarTables();
        }
    };

    // Turns a braced list of pairs into a dictionary property list, so nested payloads can be
    // written in place.
    PropertyList Dict(std::initializer_list<std::pair<const char*, PropertyList>> entries)
    {
        PropertyList d = PropertyList::Dictionary();
        for (const auto& e : entries)
            d.Set(e.first, e.second);
        return d;
    }

    struct PayloadCase
    {
        // Becomes the suffix of the test's name, so it must be unique and made of letters, digits
        // or underscores.
        const char* name;
        PropertyList payload;
        const char* body;
        // Stays 1 unless the alert dictionary says show-view false; an integer in the record, a
        // bool through RemoteNotificationGetHasAction.
        int32_t hasAction;
        int32_t badge;
        const char* sound;
        // What the payload holds besides aps; a null property list when there is nothing else.
        PropertyList userInfo;
    };

    // Built on plain TestWithParam, without the controller fixture: parsing needs only a payload
    // and a record.
    class PushPayload : public ::testing::TestWithParam<PayloadCase> {};

    TEST_P(PushPayload, ParsesIntoTheRecord)
    {
        const PayloadCase& c = GetParam();
        RemoteNotificationRecord record;
        // A leftover body shows that parsing resets the record: the two payloads without an alert
        // must not keep it.
        record.alertBody = "stale";
        ParseRemoteNotification(c.payload, record);
        EXPECT_EQ(record.alertBody, c.body);
        EXPECT_EQ(record.hasAction, c.hasAction);
        EXPECT_EQ(record.badgeNumber, c.badge);
        EXPECT_EQ(record.soundName, c.sound);
        EXPECT_EQ(record.userInfo, c.userInfo);
    }

    // TextAlert: the alert string is the body, badge is 3, the action stays 1 and k goes to the
    // user info. DictionaryAlert: the body comes from the inner dictionary, show-view false gives
    // 0, and with nothing beside aps the user info is null. ApsNotADictionary: the string under
    // aps is ignored, yet it is not passed on as user info either.
    INSTANTIATE_TEST_SUITE_P(Payloads, PushPayload, ::testing::Values(
        PayloadCase{"TextAlert",
            Dict({{"aps", Dict({{"alert", PropertyList::String("hi")}, {"badge", PropertyList::Integer(3)}})},
                  {"k", PropertyList::String("v")}}),
            "hi", 1, 3, "", Dict({{"k", PropertyList::String("v")}})},
        PayloadCase{"DictionaryAlert",
            Dict({{"aps", Dict({{"alert", Dict({{"body", PropertyList::String("b")}, {"show-view", PropertyList::Boolean(false)}})},
                                {"sound", PropertyList::String("ding")}})}}),
            "b", 0, 0, "ding", PropertyList()},
        PayloadCase{"OnlyOtherKeys",
            Dict({{"a", PropertyList::Integer(1)}, {"b", PropertyList::Array()}}),
            "", 1, 0, "", Dict({{"a", PropertyList::Integer(1)}, {"b", PropertyList::Array()}})},
        PayloadCase{"ApsNotADictionary",
            Dict({{"aps", PropertyList::String("x")}}),
            "", 1, 0, "", PropertyList()}),
        [](const ::testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

    TEST_F(NotificationsTest, TheDelegateHandsOnIntoTheReceivedLists)
    {
        App().ReceiveRemoteNotification(Dict({{"aps", Dict({{"alert", PropertyList::String("one")}})}}));
        App().ReceiveRemoteNotification(Dict({{"aps", Dict({{"alert", PropertyList::String("two")}})}}));
        // A local notification carries alertBody at the top level, while the remote ones above
        // nest their alert under aps.
        App().ReceiveLocalNotification(Dict({{"alertBody", PropertyList::String("local")}}));
        // Fatal on a wrong count, because the lines below dereference entries 0 and 1. Entries
        // keep the order of arrival, and an index past the end, here 2, gives null.
        ASSERT_EQ(GetReceivedRemoteNotificationCount(), 2u);
        EXPECT_EQ(GetReceivedRemoteNotification(0)->alertBody, "one");
        EXPECT_EQ(GetReceivedRemoteNotification(1)->alertBody, "two");
        EXPECT_EQ(GetReceivedRemoteNotification(2), nullptr);
        ASSERT_EQ(GetReceivedLocalNotificationCount(), 1u);
        EXPECT_STREQ(LocalNotificationGetAlertBody(GetReceivedLocalNotification(0)), "local");
    }

    TEST_F(NotificationsTest, RegistrationErrorWithoutDescriptionIsUnknownError)
    {
        // A null description is a valid input as well and ends in the same fallback text, so
        // readers of the stored error find a message in each of these cases.
        const struct { const char* error; const char* stored; } cases[] = {
            {"no network", "no network"}, {"", "unknown error"}, {nullptr, "unknown error"}};
        for (const auto& c : cases)
        {
            OnRemoteRegistrationFailed(c.error);
            EXPECT_EQ(GetRemoteRegistrationError(), c.stored) << (c.error ? c.error : "null");
        }
    }

    TEST_F(NotificationsTest, CalendarTablesFollowTheSystemVersion)
    {
        // Before 4.0 the table ends at index 6, so 7 is already outside it; with 4.0 it runs to
        // index 10.
        UseSystemVersion("3.2");
        EXPECT_STREQ(GetCalendarIdentifierForIndex(6), host::kJapaneseCalendar);
        EXPECT_EQ(GetCalendarIdentifierForIndex(7), nullptr);
        // An unknown identifier gives -1, since 0 is a real index.
        EXPECT_EQ(GetCalendarIndexForIdentifier(host::kISO8601Calendar), -1);
        UseSystemVersion("4.0");
        EXPECT_STREQ(GetCalendarIdentifierForIndex(10), host::kISO8601Calendar);
        EXPECT_EQ(GetCalendarIndexForIdentifier(host::kPersianCalendar), 8);
        // Both ends are checked: 11 is one past the last entry, and a negative index must not
        // reach the array.
        EXPECT_EQ(GetCalendarIdentifierForIndex(11), nullptr);
        EXPECT_EQ(GetCalendarIdentifierForIndex(-1), nullptr);
    }

    TEST_F(NotificationsTest, RepeatCalendarOnOlderSystemIgnoresLaterIndices)
    {
        UseSystemVersion("3.1.3");
        LocalNotificationHandle* handle = LocalNotificationInitWrapper();
        // A valid index goes in first, so that each ignored call after it can be seen to leave 3
        // in place. Index 10 exists from 4.0 on but not under 3.1.3; 11 and -1 are in neither
        // table.
        LocalNotificationSetRepeatCalendar(handle, 3);
        LocalNotificationSetRepeatCalendar(handle, 10);
        LocalNotificationSetRepeatCalendar(handle, 11);
        LocalNotificationSetRepeatCalendar(handle, -1);
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(handle), 3);
        LocalNotificationDestroy(handle);
    }

    TEST_F(NotificationsTest, RepeatCalendarWithoutOneIsTheCurrentCalendar)
    {
        LocalNotificationHandle* handle = LocalNotificationInitWrapper();
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(handle), 0);
        host::SetCurrentCalendarIdentifier(host::kIslamicCalendar);
        // The handle was made before the calendar changed, so the current calendar is looked up
        // when the getter is called, not when the handle is created.
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(handle), 4);
        host::SetCurrentCalendarIdentifier("coptic");
        // The getter turns a failed lookup into 0 and not -1, so 0 can mean the first calendar or
        // one the table does not know.
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(handle), 0) << "an identifier outside the table";
        // A calendar set on the notification itself takes precedence; the current one is still
        // coptic here.
        LocalNotificationSetRepeatCalendar(handle, 9);
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(handle), 9);
        LocalNotificationDestroy(handle);
    }

    TEST_F(NotificationsTest, LocalNotificationPropertiesRoundTrip)
    {
        LocalNotificationHandle* handle = LocalNotificationInitWrapper();
        // The handle is a wrapper, and the platform object inside it exists only when the platform
        // class does; WithoutNotification covers the other case.
        ASSERT_NE(handle->notification, nullptr);
        EXPECT_EQ(LocalNotificationGetFireDate(handle), 0.0);
        LocalNotificationSetFireDate(handle, 1.0);
        EXPECT_EQ(LocalNotificationGetFireDate(handle), 1.0);
        LocalNotificationSetTimeZone(handle, "Europe/Oslo");
        EXPECT_STREQ(LocalNotificationGetTimeZone(handle), "Europe/Oslo");
        // Null clears the zone set before, and the getter then answers null; the alert action
        // below works the same way.
        LocalNotificationSetTimeZone(handle, nullptr);
        EXPECT_EQ(LocalNotificationGetTimeZone(handle), nullptr);
        // A negative badge never comes back out: -5 reads as 0, while 7 reads as 7.
        LocalNotificationSetApplicationIconBadgeNumber(handle, -5);
        EXPECT_EQ(LocalNotificationGetApplicationIconBadgeNumber(handle), 0);
        LocalNotificationSetApplicationIconBadgeNumber(handle, 7);
        EXPECT_EQ(LocalNotificationGetApplicationIconBadgeNumber(handle), 7);
        // True before anything has set it, so it is the change to false that proves the setter
        // works.
        EXPECT_TRUE(LocalNotificationGetHasAction(handle));
        LocalNotificationSetHasAction(handle, false);
        EXPECT_FALSE(LocalNotificationGetHasAction(handle));
        LocalNotificationSetRepeatInterval(handle, 16);
        EXPECT_EQ(LocalNotificationGetRepeatInterval(handle), 16);
        LocalNotificationSetAlertAction(handle, "Open");
        EXPECT_STREQ(LocalNotificationGetAlertAction(handle), "Open");
        LocalNotificationSetAlertAction(handle, nullptr);
        EXPECT_EQ(LocalNotificationGetAlertAction(handle), nullptr);
        LocalNotificationSetSoundName(handle, "s.caf");
        EXPECT_STREQ(LocalNotificationGetSoundName(handle), "s.caf");
        LocalNotificationSetAlertLaunchImage(handle, "l.png");
        EXPECT_STREQ(LocalNotificationGetAlertLaunchImage(handle), "l.png");
        const PropertyList info = Dict({{"k", PropertyList::Integer(1)}});
        LocalNotificationSetUserInfo(handle, info);
        // Compared by operator== on the property lists, so what matters is equal content.
        EXPECT_EQ(LocalNotificationGetUserInfo(handle), info);
        LocalNotificationDestroy(handle);
    }

    // Without the platform class, and with no handle at all (a call after Destroy), every
    // getter answers its zero and every setter does nothing.
    class WithoutNotification : public NotificationsTest, public ::testing::WithParamInterface<bool> {};

    TEST_P(WithoutNotification, GettersAnswerZeroAndSettersDoNothing)
    {
        // The class has to be gone before the handle is made, because the wrapper creates its
        // notification at that point.
        host::SetClassPresent("UILocalNotification", false);
        // True gives a handle whose notification is null; false gives no handle at all. Both must
        // behave alike from here on.
        LocalNotificationHandle* handle = GetParam() ? LocalNotificationInitWrapper() : nullptr;
        if (GetParam())
        {
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->notification, nullptr);
        }
        // The setters run first, with values that differ from the zero answers (5.0, 3, index 2),
        // so a getter that returns zero afterwards shows that nothing was stored.
        LocalNotificationSetFireDate(handle, 5.0);
        LocalNotificationSetAlertBody(handle, "x");
        LocalNotificationSetHasAction(handle, true);
        LocalNotificationSetApplicationIconBadgeNumber(handle, 3);
        LocalNotificationSetRepeatCalendar(handle, 2);
        LocalNotificationSetUserInfo(handle, Dict({{"k", PropertyList::Integer(1)}}));
        EXPECT_EQ(LocalNotificationGetFireDate(handle), 0.0);
        EXPECT_EQ(LocalNotificationGetAlertBody(handle), nullptr);
        // False here, although a real notification starts out true: without one, the getter
        // answers zero and not the default.
        EXPECT_FALSE(LocalNotificationGetHasAction(handle));
        EXPECT_EQ(LocalNotificationGetApplicationIconBadgeNumber(handle), 0);
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(handle), 0);
        EXPECT_TRUE(LocalNotificationGetUserInfo(handle).IsNull());
        // Destroy has to accept both forms as well: a handle without a notification, and null.
        LocalNotificationDestroy(handle);
    }

    // Bool() supplies false and true, so the test runs once for each kind of handle.
    INSTANTIATE_TEST_SUITE_P(Handles, WithoutNotification, ::testing::Bool());

    TEST_F(NotificationsTest, DefaultSoundNameIsNullWhenThePlatformLacksIt)
    {
        EXPECT_NE(LocalNotificationGetDefaultSoundName(), nullptr);
        // The name is asked for anew on each call, so the change shows at once; the fixture's
        // TearDown puts the default back.
        host::SetDefaultNotificationSoundName(nullptr);
        EXPECT_EQ(LocalNotificationGetDefaultSoundName(), nullptr);
    }

    TEST_F(NotificationsTest, RemoteRecordOperations)
    {
        RemoteNotificationRecord parsed;
        ParseRemoteNotification(Dict({{"aps", Dict({{"alert", PropertyList::String("hi")}, {"badge", PropertyList::Integer(2)}})},
                                      {"extra", PropertyList::String("e")}}), parsed);
        // Create makes a separate record from the parsed one. The caller owns it and must hand it
        // to RemoteNotificationDestroy, as happens below.
        RemoteNotificationRecord* record = RemoteNotificationCreate(parsed);
        EXPECT_STREQ(RemoteNotificationGetAlertBody(record), "hi");
        // The payload has no show-view key, so the default of 1 stands and reads as true.
        EXPECT_TRUE(RemoteNotificationGetHasAction(record));
        EXPECT_EQ(RemoteNotificationGetApplicationIconBadgeNumber(record), 2);
        EXPECT_STREQ(RemoteNotificationGetSoundName(record), "");
        EXPECT_EQ(RemoteNotificationGetUserInfo(record), Dict({{"extra", PropertyList::String("e")}}));
        RemoteNotificationDestroy(record);
        // A null record is allowed: these getters answer null or false, and Destroy does nothing.
        // Note that has-action is false here, while a parsed record defaults to true.
        EXPECT_EQ(RemoteNotificationGetAlertBody(nullptr), nullptr);
        EXPECT_FALSE(RemoteNotificationGetHasAction(nullptr));
        EXPECT_TRUE(RemoteNotificationGetUserInfo(nullptr).IsNull());
        RemoteNotificationDestroy(nullptr);
    }
}

}  // namespace notifications_tests
