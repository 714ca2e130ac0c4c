// The managed local and remote notifications over the shell's notification glue: texts that
// are not set, calendars, fire dates, user info through the dictionary marshalling, and
// wrappers whose holder was destroyed.
#include <gtest/gtest.h>

#include "Classes/MorvaAppController.h"
#include "Classes/Notifications.h"
#include "Managed/Api/iOS/Notifications.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostLocalNotification.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Scripting/ScriptBindings/Platform/LocalNotificationBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/RemoteNotificationBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/Tests/PlatformBindingsTestSupport.h"

namespace notification_bindings_tests
{

using host::PropertyList;
using MorvaEngine::iOS::CalendarIdentifier;
using MorvaEngine::iOS::LocalNotification;
using MorvaEngine::iOS::RemoteNotification;
using quorax::Ref;
using quorax_test::Str;
using quorax_test::Utf8;
using quorax_test::RaisedMessage;
using platform_bindings_test::Obj;

namespace
{
    // Reaches the host-side notification behind a managed wrapper, so a test can check what a
    // setter stored without trusting the matching getter. Nothing is checked on the way: the
    // wrapper must not be destroyed, and its holder must contain a notification, which is not so
    // while the platform class is marked absent.
    host::LocalNotification& Platform(const Ref<LocalNotification>& n)
    {
        return *static_cast<LocalNotificationHandle*>(n->GetNativeWrapper())->notification;
    }

    // Makes a managed string typed as a plain object, as the Hashtable calls take it, for keys and
    // text values alike. A lookup passes a string from a second call, so it has to match by text
    // and not by reference.
    Ref<System::Object> Key(const char* text) { return Ref<System::Object>(reinterpret_cast<System::Object*>(QuoraxStringNew(text))); }

    // The received notifications, application delegate, class presence, current calendar and
    // default sound belong to the process, not to a test. TearDown therefore resets all of them,
    // whichever the test touched.
    class NotificationBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ClearReceivedNotifications(); }
        void TearDown() override
        {
            // The push test installs a controller that lives in its own stack frame, so the
            // delegate must not stay set for the next test.
            host::Application::Shared().SetDelegate(nullptr);
            host::ResetClassPresence();
            host::SetCurrentCalendarIdentifier(nullptr);
            host::SetDefaultNotificationSoundName(m_DefaultSound.c_str());
            ClearReceivedNotifications();
        }
        // Read while gtest constructs the fixture, before SetUp and the test body, so it holds the
        // name from before the test sets it to null.
        const core::string m_DefaultSound = core::string(host::GetDefaultNotificationSoundName());
    };

    // Null and empty are different answers here: null means the text is not set, while "" is a
    // stored value. The body text is also checked on the platform side, to show that null really
    // clears it there.
    TEST_F(NotificationBindingsTest, TextsThatAreNotSetReadAsNull)
    {
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        // Stops the test at once if there is no holder, since Platform would dereference the null
        // pointer.
        ASSERT_NE(n->GetNativeWrapper(), nullptr);
        EXPECT_EQ(n->get_alertBody().Get(), nullptr);
        n->set_alertBody(Str("wake up"));
        EXPECT_EQ(Utf8(n->get_alertBody()), "wake up");
        EXPECT_STREQ(Platform(n).GetAlertBody(), "wake up");
        n->set_alertBody(Ref<System::String>());
        EXPECT_EQ(n->get_alertBody().Get(), nullptr) << "null clears the text";
        EXPECT_EQ(Platform(n).GetAlertBody(), nullptr);

        n->set_alertAction(Str(""));
        // Utf8 gives "<null>" for a null string, so comparing with "" does tell an empty text from
        // a missing one.
        EXPECT_EQ(Utf8(n->get_alertAction()), "") << "empty is a value";
        n->set_alertLaunchImage(Str("Launch.png"));
        EXPECT_EQ(Utf8(n->get_alertLaunchImage()), "Launch.png");
        n->set_soundName(Str("bell.caf"));
        EXPECT_EQ(Utf8(n->get_soundName()), "bell.caf");
        n->set_timeZone(Str("Europe/Berlin"));
        EXPECT_EQ(Utf8(n->get_timeZone()), "Europe/Berlin");
        // A zone was set just before, so the null read back comes from clearing it and not from
        // the initial state.
        n->set_timeZone(Ref<System::String>());
        EXPECT_EQ(n->get_timeZone().Get(), nullptr) << "a floating date";
        n->Destroy();
    }

    TEST_F(NotificationBindingsTest, FlagsNumbersAndTheDefaultSound)
    {
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        // A new notification starts with the action on, so writing false is what makes a visible
        // change.
        EXPECT_TRUE(n->get_hasAction());
        n->set_hasAction(false);
        EXPECT_FALSE(Platform(n).GetHasAction());
        n->set_applicationIconBadgeNumber(12);
        EXPECT_EQ(n->get_applicationIconBadgeNumber(), 12);
        // The badge holds 12 at this point. Reading 0 afterwards shows that a negative number is
        // stored as 0; had the call been ignored, 12 would remain.
        n->set_applicationIconBadgeNumber(-5);
        EXPECT_EQ(n->get_applicationIconBadgeNumber(), 0);
        n->set_repeatInterval(MorvaEngine::iOS::CalendarUnit::Week);
        EXPECT_EQ(n->get_repeatInterval(), MorvaEngine::iOS::CalendarUnit::Week);
        // The unit's numeric value reaches the platform unchanged, widened to 64 bits.
        EXPECT_EQ(Platform(n).GetRepeatInterval(), (int64_t)MorvaEngine::iOS::CalendarUnit::Week);

        EXPECT_EQ(Utf8(LocalNotification::get_defaultSoundName()), m_DefaultSound.c_str());
        // Without a platform name the static property answers null, not "". TearDown puts the
        // saved name back.
        host::SetDefaultNotificationSoundName(nullptr);
        EXPECT_EQ(LocalNotification::get_defaultSoundName().Get(), nullptr);
        n->Destroy();
    }

    // The platform keeps a date as a double of seconds from the start of 2001 in UTC, while the
    // managed DateTime counts ticks of 100 nanoseconds, 10,000,000 to the second. The test crosses
    // between the two in both directions.
    TEST_F(NotificationBindingsTest, FireDatesAreSecondsSinceTheReferenceDate)
    {
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        EXPECT_EQ(n->get_fireDate().get_Ticks(), LocalNotification::GetReferenceTicks()) << "none set: the reference date";
        n->set_fireDate(System::DateTime(2001, 1, 1, 0, 0, 1, System::DateTimeKind::Utc));
        EXPECT_DOUBLE_EQ(Platform(n).GetFireDate(), 1.0);
        // One day and half a second, set on the platform side to test the way back. The half
        // second must survive as 5,000,000 ticks on top of 2 January 2001.
        Platform(n).SetFireDate(86400.5);
        EXPECT_DOUBLE_EQ(LocalNotificationBindings::GetFireDate(Obj(n)), 86400.5);
        EXPECT_EQ(n->get_fireDate().get_Ticks(), System::DateTime(2001, 1, 2, 0, 0, 0, System::DateTimeKind::Utc).get_Ticks() + 5000000);
        // One hour before the reference date, 23:00 on 31 December 2000 UTC. The sign must pass
        // through without clamping to zero.
        LocalNotificationBindings::SetFireDate(Obj(n), -3600.0);
        EXPECT_DOUBLE_EQ(Platform(n).GetFireDate(), -3600.0) << "dates before 2001";
        n->Destroy();
    }

    // The managed enum value is used as an index, valid from 0 up to but not including
    // kCalendarIndexCount. An index outside that range changes nothing, and with no calendar set
    // the getter falls back to the current one.
    TEST_F(NotificationBindingsTest, RepeatCalendarsAreIndicesInTheShellsList)
    {
        host::SetCurrentCalendarIdentifier(host::kHebrewCalendar);
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        EXPECT_EQ(n->get_repeatCalendar(), CalendarIdentifier::HebrewCalendar) << "none set: the current calendar";
        // Tried while no calendar is set, so a null on the platform side proves that the bad index
        // stored nothing. The loop further down shows the other half: an earlier choice is kept.
        n->set_repeatCalendar((CalendarIdentifier)kCalendarIndexCount);
        EXPECT_EQ(Platform(n).GetRepeatCalendar(), nullptr) << "past the list: nothing is set";
        n->set_repeatCalendar(CalendarIdentifier::JapaneseCalendar);
        EXPECT_STREQ(Platform(n).GetRepeatCalendar(), host::kJapaneseCalendar);
        // The first index past the list, one far past it, and a negative one, which a check of the
        // upper bound alone on a signed index would let through.
        for (int32_t outside : {(int32_t)kCalendarIndexCount, 1000, -1})
        {
            n->set_repeatCalendar((CalendarIdentifier)outside);
            EXPECT_EQ(n->get_repeatCalendar(), CalendarIdentifier::JapaneseCalendar) << outside;
        }
        n->set_repeatCalendar(CalendarIdentifier::ISO8601Calendar);
        EXPECT_EQ(n->get_repeatCalendar(), CalendarIdentifier::ISO8601Calendar);
        n->Destroy();
    }

    // Follows a Hashtable into the platform's property list and back, looking at the stored form
    // in between, so that two errors which cancel out would still be seen.
    TEST_F(NotificationBindingsTest, UserInfoRoundTripsThroughThePlatformDictionary)
    {
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        EXPECT_EQ(n->get_userInfo().Get(), nullptr) << "none";

        Ref<System::Collections::Hashtable> info = quorax::New<System::Collections::Hashtable>();
        info->Add(Key("level"), Ref<System::Object>(quorax::Box<int32_t>(4).Get()));
        info->Add(Key("who"), Key("Ada"));
        // The cast only changes the static type; both references name the same Hashtable object.
        n->set_userInfo(Ref<System::Collections::IDictionary>(reinterpret_cast<System::Collections::IDictionary*>(info.GetObject())));
        const PropertyList stored = Platform(n).GetUserInfo();
        ASSERT_NE(stored.Find("level"), nullptr);
        // The boxed int32_t 4 must arrive as a number of kind 'i', not as text or another number
        // kind.
        EXPECT_EQ(*stored.Find("level"), PropertyList::Number('i', 4));

        Ref<System::Collections::IDictionary> back = n->get_userInfo();
        ASSERT_NE(back.Get(), nullptr);
        // The cast on the next line checks nothing, so the class has to be confirmed first;
        // otherwise Hashtable methods could run on some other kind of object.
        ASSERT_EQ(QuoraxObjectGetClass(back.GetObject()), quorax::ClassOf<System::Collections::Hashtable>());
        auto* table = reinterpret_cast<System::Collections::Hashtable*>(back.GetObject());
        EXPECT_EQ(table->get_Count(), 2);
        Ref<System::Object> level = table->get_Item(Key("level"));
        ASSERT_NE(level.Get(), nullptr);
        // Unboxing as int32_t relies on the number having kept its kind through both conversions.
        EXPECT_EQ(quorax::Unbox<int32_t>(Ref<QuoraxObject>(level.GetObject())), 4);
        EXPECT_EQ(Utf8(reinterpret_cast<QuoraxString*>(table->get_Item(Key("who")).GetObject())), "Ada");

        n->set_userInfo(Ref<System::Collections::IDictionary>());
        EXPECT_EQ(n->get_userInfo().Get(), nullptr) << "null removes it";
        n->Destroy();
    }

    // Destroy clears the native pointer but the managed object lives on, so scripts can still call
    // it. Accessors must then raise, while a second Destroy must stay quiet.
    TEST_F(NotificationBindingsTest, AfterDestroyAccessorsRaiseAndDestroyDoesNothing)
    {
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        n->Destroy();
        EXPECT_EQ(n->GetNativeWrapper(), nullptr);
        n->Destroy();
        const char* const kGetRef = "GetRef";
        using E = System::NullReferenceException;
        EXPECT_EQ(RaisedMessage<E>([&] { n->get_alertBody(); }), kGetRef);
        EXPECT_EQ(RaisedMessage<E>([&] { n->set_alertBody(Str("x")); }), kGetRef);
        EXPECT_EQ(RaisedMessage<E>([&] { LocalNotificationBindings::GetFireDate(Obj(n)); }), kGetRef);
        EXPECT_EQ(RaisedMessage<E>([&] { n->set_applicationIconBadgeNumber(1); }), kGetRef);
        EXPECT_EQ(RaisedMessage<E>([&] { n->get_repeatCalendar(); }), kGetRef);
        EXPECT_EQ(RaisedMessage<E>([&] { n->get_userInfo(); }), kGetRef);
        // Null is a valid argument on a live wrapper, as the round-trip test shows, so the
        // exception here comes from the missing holder.
        EXPECT_EQ(RaisedMessage<E>([&] { n->set_userInfo(Ref<System::Collections::IDictionary>()); }), kGetRef);
        EXPECT_EQ(RaisedMessage<E>([] { LocalNotificationBindings::get_hasAction(nullptr); }), kGetRef) << "a null object";
        // The test passes here simply by returning: destroying a null object must neither raise
        // nor crash.
        LocalNotificationBindings::Destroy(nullptr);
    }

    // With the platform class absent, construction still yields a holder, so accessors do not
    // raise as they do after Destroy. Setters are dropped and getters answer as if nothing was
    // set. Platform must not be used in this test, because there is no notification behind the
    // holder.
    TEST_F(NotificationBindingsTest, WithoutThePlatformClassEveryPropertyAnswersNothing)
    {
        // Has to come before the object is made, so that construction already finds the class
        // absent.
        host::SetClassPresent("UILocalNotification", false);
        Ref<LocalNotification> n = quorax::New<LocalNotification>();
        ASSERT_NE(n->GetNativeWrapper(), nullptr) << "the holder exists, empty";
        n->set_alertBody(Str("x"));
        EXPECT_EQ(n->get_alertBody().Get(), nullptr);
        EXPECT_EQ(n->get_userInfo().Get(), nullptr);
        EXPECT_EQ(n->get_fireDate().get_Ticks(), LocalNotification::GetReferenceTicks());
        n->Destroy();
    }

    // Sends a payload the whole way: the application passes it to its delegate, the controller
    // records it, and a managed object built on that record reads it back.
    TEST_F(NotificationBindingsTest, APushPayloadReadsBackThroughTheRemoteNotification)
    {
        MorvaAppController controller;
        // The delegate must be in place before the payload arrives, or no controller would be
        // there to record it.
        host::Application::Shared().SetDelegate(&controller);
        PropertyList aps = PropertyList::Dictionary();
        aps.Set("alert", PropertyList::String("hi"));
        aps.Set("badge", PropertyList::Integer(3));
        aps.Set("sound", PropertyList::String("ping.caf"));
        PropertyList payload = PropertyList::Dictionary();
        payload.Set("aps", aps);
        payload.Set("k", PropertyList::String("v"));
        host::Application::Shared().ReceiveRemoteNotification(payload);
        // SetUp emptied the list, so exactly one entry is expected. The assertion also guards the
        // access to entry 0 below.
        ASSERT_EQ(GetReceivedRemoteNotificationCount(), 1u);

        // As the engine hands it to scripts: a managed object owning a copy of the record.
        Ref<RemoteNotification> remote = quorax::New<RemoteNotification>();
        SetCachedNativePointer(Obj(remote), RemoteNotificationCreate(*GetReceivedRemoteNotification(0)));
        EXPECT_EQ(Utf8(remote->get_alertBody()), "hi");
        EXPECT_EQ(remote->get_applicationIconBadgeNumber(), 3);
        EXPECT_EQ(Utf8(remote->get_soundName()), "ping.caf");
        // The payload says nothing about an action, so true is the answer for a record that leaves
        // it unset.
        EXPECT_TRUE(remote->get_hasAction());
        Ref<System::Collections::IDictionary> info = remote->get_userInfo();
        ASSERT_NE(info.Get(), nullptr);
        auto* table = reinterpret_cast<System::Collections::Hashtable*>(info.GetObject());
        // The payload has two top-level keys, "aps" and "k". Only "k" is left, since the contents
        // of "aps" are read through the text, badge and sound properties instead.
        EXPECT_EQ(table->get_Count(), 1);
        EXPECT_EQ(Utf8(reinterpret_cast<QuoraxString*>(table->get_Item(Key("k")).GetObject())), "v");

        remote->Destroy();
        EXPECT_EQ(remote->GetNativeWrapper(), nullptr);
        remote->Destroy();
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { remote->get_alertBody(); }), "GetRef");
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { remote->get_userInfo(); }), "GetRef");
    }

    // A record with no user info gives a null dictionary and not an empty Hashtable, so scripts
    // have to check for null before reading it.
    TEST_F(NotificationBindingsTest, ARemoteRecordWithoutOtherKeysHasNoUserInfo)
    {
        RemoteNotificationRecord record;
        record.alertBody = core::string("plain");
        Ref<RemoteNotification> remote = quorax::New<RemoteNotification>();
        SetCachedNativePointer(Obj(remote), RemoteNotificationCreate(record));
        EXPECT_EQ(remote->get_userInfo().Get(), nullptr);
        remote->Destroy();
    }
}

}  // namespace notification_bindings_tests
