// The managed notification classes over the shell's own notification operations, bound the
// way the platform-service bindings bind them: a push payload delivered through the host's
// application reads back through RemoteNotification, and LocalNotification's properties
// reach the platform notification.
#include <gtest/gtest.h>

#include <string>

#include "Classes/MorvaAppController.h"
#include "Classes/Notifications.h"
#include "Classes/ShellEngine/NotificationMarshalling.h"
#include "Managed/Api/iOS/Notifications.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostLocalNotification.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Quorax/QuoraxApi.h"

using host::PropertyList;
using quorax::Ref;

namespace
{
    // Gives the native pointer kept at byte 16 of the managed object as an assignable reference.
    // All bindings below depend on the notification classes keeping it there, so a change to their
    // layout must be matched here.
    void*& Wrapper(QuoraxObject* self) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + 16); }
    // The cast is unchecked. Which of the two to use follows from the managed class a binding is
    // entered for, since both classes keep their pointer at the same offset.
    LocalNotificationHandle* Local(QuoraxObject* self) { return static_cast<LocalNotificationHandle*>(Wrapper(self)); }
    RemoteNotificationRecord* Remote(QuoraxObject* self) { return static_cast<RemoteNotificationRecord*>(Wrapper(self)); }

    std::string Utf8(const QuoraxString* text)
    {
        // Converts in two passes: the call without a buffer yields the byte count that sizes the
        // string, the second fills it.
        std::string out(QuoraxUTF16ToUTF8(QuoraxStringChars(text), (size_t)QuoraxStringLength(text), nullptr), '\0');
        QuoraxUTF16ToUTF8(QuoraxStringChars(text), (size_t)QuoraxStringLength(text), out.data());
        return out;
    }
    std::string Utf8(QuoraxObject* text) { return Utf8(reinterpret_cast<const QuoraxString*>(text)); }

    // A null native text becomes a null managed string, not an empty one; the tests tell the two
    // apart after Destroy and without the platform class.
    QuoraxString* ManagedText(const char* text) { return text != nullptr ? QuoraxStringNew(text) : nullptr; }

    namespace Bindings
    {
        // The managed object owns the handle stored here until its Destroy binding hands it back.
        void InitWrapper(QuoraxObject* self) { Wrapper(self) = LocalNotificationInitWrapper(); }
        void Destroy(QuoraxObject* self)
        {
            // The field is cleared before the handle is released, so the object does not keep a
            // pointer to a destroyed handle. A second Destroy finds null and passes that on.
            LocalNotificationHandle* handle = Local(self);
            Wrapper(self) = nullptr;
            LocalNotificationDestroy(handle);
        }
        double GetFireDate(QuoraxObject* self) { return LocalNotificationGetFireDate(Local(self)); }
        void SetFireDate(QuoraxObject* self, double seconds) { LocalNotificationSetFireDate(Local(self), seconds); }
        QuoraxString* GetAlertBody(QuoraxObject* self) { return ManagedText(LocalNotificationGetAlertBody(Local(self))); }
        void SetAlertBody(QuoraxObject* self, QuoraxObject* text)
        {
            // The converted text is a temporary that lives until the call returns, so its pointer
            // is good for the length of the call. Null is passed on as null and does not reach
            // Utf8.
            LocalNotificationSetAlertBody(Local(self), text != nullptr ? Utf8(text).c_str() : nullptr);
        }
        int32_t GetBadge(QuoraxObject* self) { return LocalNotificationGetApplicationIconBadgeNumber(Local(self)); }
        void SetBadge(QuoraxObject* self, int32_t n) { LocalNotificationSetApplicationIconBadgeNumber(Local(self), n); }
        QuoraxObject* GetUserInfo(QuoraxObject* self)
        {
            // A missing dictionary reads as null. Otherwise the platform's tree is converted anew
            // on each read.
            const PropertyList info = LocalNotificationGetUserInfo(Local(self));
            return info.IsNull() ? nullptr : DictionaryToManaged(info);
        }
        void SetUserInfo(QuoraxObject* self, QuoraxObject* dictionary)
        {
            // The conversion finishes before the setter is entered, so a key or value it rejects
            // raises while the stored dictionary is still the old one.
            LocalNotificationSetUserInfo(Local(self), DictionaryFromManaged(dictionary));
        }

        QuoraxString* RemoteAlertBody(QuoraxObject* self) { return ManagedText(RemoteNotificationGetAlertBody(Remote(self))); }
        int32_t RemoteBadge(QuoraxObject* self) { return RemoteNotificationGetApplicationIconBadgeNumber(Remote(self)); }
        QuoraxObject* RemoteUserInfo(QuoraxObject* self)
        {
            const PropertyList info = RemoteNotificationGetUserInfo(Remote(self));
            return info.IsNull() ? nullptr : DictionaryToManaged(info);
        }
        void RemoteDestroy(QuoraxObject* self)
        {
            // Same order as for the local notification: the field is emptied first, so the getters
            // and a second Destroy see null.
            RemoteNotificationRecord* record = Remote(self);
            Wrapper(self) = nullptr;
            RemoteNotificationDestroy(record);
        }
    }

    class NotificationBindingsTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // Each name spells out the managed method with its parameter types. The functions are
            // stored untyped, so the compiler cannot check that the two sides agree:
            // set_applicationIconBadgeNumber(System.Int32), for one, needs a function taking an
            // int32_t after the object.
            const struct { const char* name; const void* function; } kCalls[] = {
#define B(name, fn) {name, reinterpret_cast<const void*>(&Bindings::fn)}
                B("MorvaEngine.iOS.LocalNotification::InitWrapper()", InitWrapper),
                B("MorvaEngine.iOS.LocalNotification::Destroy()", Destroy),
                B("MorvaEngine.iOS.LocalNotification::GetFireDate()", GetFireDate),
                B("MorvaEngine.iOS.LocalNotification::SetFireDate(System.Double)", SetFireDate),
                B("MorvaEngine.iOS.LocalNotification::get_alertBody()", GetAlertBody),
                B("MorvaEngine.iOS.LocalNotification::set_alertBody(System.String)", SetAlertBody),
                B("MorvaEngine.iOS.LocalNotification::get_applicationIconBadgeNumber()", GetBadge),
                B("MorvaEngine.iOS.LocalNotification::set_applicationIconBadgeNumber(System.Int32)", SetBadge),
                B("MorvaEngine.iOS.LocalNotification::get_userInfo()", GetUserInfo),
                B("MorvaEngine.iOS.LocalNotification::set_userInfo(System.Collections.IDictionary)", SetUserInfo),
                B("MorvaEngine.iOS.RemoteNotification::get_alertBody()", RemoteAlertBody),
                B("MorvaEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber()", RemoteBadge),
                B("MorvaEngine.iOS.RemoteNotification::get_userInfo()", RemoteUserInfo),
                B("MorvaEngine.iOS.RemoteNotification::Destroy()", RemoteDestroy),
#undef B
            };
            // Done once for the suite, before a test creates a managed notification whose methods
            // look these names up.
            for (const auto& call : kCalls)
                QuoraxAddInternalCall(call.name, call.function);
        }
        // The received notifications are kept outside the fixture; a test that expects exactly one
        // has to start with none.
        void SetUp() override { ClearReceivedNotifications(); }
        void TearDown() override
        {
            // The controller set as delegate is a local of its test, so the application must not
            // carry the pointer into the next one.
            host::Application::Shared().SetDelegate(nullptr);
            host::ResetClassPresence();
            ClearReceivedNotifications();
        }
    };

    TEST_F(NotificationBindingsTest, PushPayloadThroughTheApplicationReadsBackAsAHashtable)
    {
        MorvaAppController controller;
        host::Application::Shared().SetDelegate(&controller);
        // The payload has the push layout: alert and badge sit under "aps", and the application's
        // own key "k" stands beside it.
        PropertyList aps = PropertyList::Dictionary();
        aps.Set("alert", PropertyList::String("hi"));
        aps.Set("badge", PropertyList::Integer(3));
        PropertyList payload = PropertyList::Dictionary();
        payload.Set("aps", aps);
        payload.Set("k", PropertyList::String("v"));
        host::Application::Shared().ReceiveRemoteNotification(payload);
        ASSERT_EQ(GetReceivedRemoteNotificationCount(), 1u);

        // As the engine hands it to scripts: a managed object with a copy of the record.
        Ref<MorvaEngine::iOS::RemoteNotification> remote = quorax::New<MorvaEngine::iOS::RemoteNotification>();
        // No InitWrapper is entered for RemoteNotification, so the test fills the native pointer
        // itself. Destroy then releases this copy, not the received record.
        Wrapper(remote.GetObject()) = RemoteNotificationCreate(*GetReceivedRemoteNotification(0));
        EXPECT_EQ(Utf8(remote->get_alertBody().Get()), "hi");
        EXPECT_EQ(remote->get_applicationIconBadgeNumber(), 3);
        Ref<System::Collections::IDictionary> info = remote->get_userInfo();
        ASSERT_NE(info.Get(), nullptr);
        // The property is typed as an interface, and the cast below checks nothing, so the exact
        // class is established first.
        ASSERT_EQ(QuoraxObjectGetClass(info.GetObject()), quorax::ClassOf<System::Collections::Hashtable>());
        auto* table = reinterpret_cast<System::Collections::Hashtable*>(info.GetObject());
        // The payload had two keys but only "k" arrives: "aps" is left out of the user info.
        EXPECT_EQ(table->get_Count(), 1);
        Ref<System::Object> value = table->get_Item(Ref<System::Object>(reinterpret_cast<System::Object*>(QuoraxStringNew("k"))));
        ASSERT_NE(value.Get(), nullptr);
        EXPECT_EQ(Utf8(value.GetObject()), "v");
        remote->Destroy();
        remote->Destroy();
        EXPECT_EQ(remote->get_alertBody().Get(), nullptr) << "after Destroy the null record answers null";
    }

    TEST_F(NotificationBindingsTest, LocalNotificationPropertiesReachThePlatformNotification)
    {
        Ref<MorvaEngine::iOS::LocalNotification> n = quorax::New<MorvaEngine::iOS::LocalNotification>();
        // Constructing the managed object has already stored a handle. The test keeps it to look
        // at the platform notification directly, which is only possible until Destroy.
        LocalNotificationHandle* handle = Local(n.GetObject());
        ASSERT_NE(handle, nullptr);
        // A new notification's fire date is zero seconds from the reference date, so it reads as
        // the reference ticks.
        EXPECT_EQ(n->get_fireDate().get_Ticks(), MorvaEngine::iOS::LocalNotification::GetReferenceTicks());
        // One second past the start of 2001 in universal time, hence 1.0 on the platform side.
        // With a local kind the machine's time zone would shift the result.
        n->set_fireDate(System::DateTime(2001, 1, 1, 0, 0, 1, System::DateTimeKind::Utc));
        EXPECT_DOUBLE_EQ(handle->notification->GetFireDate(), 1.0);
        n->set_applicationIconBadgeNumber(-5);
        // A negative badge number is taken as zero, so the -5 does not read back.
        EXPECT_EQ(n->get_applicationIconBadgeNumber(), 0);
        n->set_alertBody(Ref<System::String>(QuoraxStringNew("wake")));
        EXPECT_STREQ(handle->notification->GetAlertBody(), "wake");

        Ref<System::Collections::Hashtable> info = quorax::New<System::Collections::Hashtable>();
        info->Add(Ref<System::Object>(reinterpret_cast<System::Object*>(QuoraxStringNew("n"))), Ref<System::Object>(quorax::Box<int32_t>(4).Get()));
        n->set_userInfo(Ref<System::Collections::IDictionary>(reinterpret_cast<System::Collections::IDictionary*>(info.GetObject())));
        const PropertyList stored = handle->notification->GetUserInfo();
        ASSERT_NE(stored.Find("n"), nullptr);
        // The boxed int32_t 4 keeps its 32-bit type on the way, arriving as a number with the
        // encoding 'i'.
        EXPECT_EQ(*stored.Find("n"), PropertyList::Number('i', 4));

        n->Destroy();
        n->Destroy();
        EXPECT_EQ(n->GetNativeWrapper(), nullptr);
        EXPECT_EQ(n->get_applicationIconBadgeNumber(), 0);
    }

    TEST_F(NotificationBindingsTest, WithoutThePlatformClassEveryPropertyAnswersZero)
    {
        // Has to come before the object is created, because construction is what asks for the
        // native notification. TearDown makes the class present again.
        host::SetClassPresent("UILocalNotification", false);
        Ref<MorvaEngine::iOS::LocalNotification> n = quorax::New<MorvaEngine::iOS::LocalNotification>();
        n->set_alertBody(Ref<System::String>(QuoraxStringNew("x")));
        EXPECT_EQ(n->get_alertBody().Get(), nullptr);
        EXPECT_EQ(n->get_userInfo().Get(), nullptr);
        // The zero seconds answered here pass through the managed date conversion, so the property
        // shows the reference date and not zero ticks.
        EXPECT_EQ(n->get_fireDate().get_Ticks(), MorvaEngine::iOS::LocalNotification::GetReferenceTicks());
        n->Destroy();
    }
}
