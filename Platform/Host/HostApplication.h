#pragma once
// [SECTION] The application object, in place of the phone's application framework: the
// process's one application, its delegate (made by class name at start), its life-cycle
// states and the events that move it between them, the user-notification centre, and the
// application-wide switches the shell sets (badge number, interaction events, orientation
// notifications, remote-notification registration). Events come from the run loop: a test
// (or the process entry) injects them; the frame limit and SIGTERM/SIGINT terminate.
// Main thread.
//
// Index: [SECTION] Delegates, Application, User notifications.

#include <stddef.h>
#include <stdint.h>

#include "Platform/Host/HostPropertyList.h"

namespace host
{
    class Application;

    // The names of the notifications the application posts with each life-cycle event.
    extern const char kApplicationDidFinishLaunchingNotification[];
    extern const char kApplicationDidBecomeActiveNotification[];
    extern const char kApplicationWillResignActiveNotification[];
    extern const char kApplicationDidEnterBackgroundNotification[];
    extern const char kApplicationWillEnterForegroundNotification[];
    extern const char kApplicationWillTerminateNotification[];

    // The launch-options key of a local notification that launched the application.
    extern const char kLaunchOptionsLocalNotificationKey[];

    // [SECTION] Delegates
    typedef void (*FetchCompletionHandler)(void* context, int32_t result);
    typedef void (*PresentationCompletionHandler)(void* context, uint32_t options);
    typedef void (*CompletionHandler)(void* context);

    // Every method has a default that does nothing (and answers YES where one answers).
    class ApplicationDelegate
    {
    public:
        virtual ~ApplicationDelegate() {}
        virtual bool WillFinishLaunching(Application&, const PropertyList&) { return true; }
        virtual bool DidFinishLaunching(Application&, const PropertyList&) { return true; }
        virtual void DidBecomeActive(Application&) {}
        virtual void WillResignActive(Application&) {}
        virtual void DidEnterBackground(Application&) {}
        virtual void WillEnterForeground(Application&) {}
        virtual void DidReceiveMemoryWarning(Application&) {}
        virtual void WillTerminate(Application&) {}
        // annotation: the null value when none came.
        virtual bool OpenURL(Application&, const char* url, const char* sourceApplication, const PropertyList& annotation)
        {
            (void)url; (void)sourceApplication; (void)annotation;
            return false;
        }
        virtual bool HandleOpenURL(Application&, const char* url) { (void)url; return false; }
        virtual void DidReceiveLocalNotification(Application&, const PropertyList&) {}
        virtual void DidReceiveRemoteNotification(Application&, const PropertyList&) {}
        virtual void DidReceiveRemoteNotificationWithFetch(Application&, const PropertyList&, FetchCompletionHandler, void*) {}
        virtual void DidFailToRegisterForRemoteNotifications(Application&, const char* error) { (void)error; }
        virtual void DidRegisterForRemoteNotifications(Application&, const void* token, size_t size) { (void)token; (void)size; }
        virtual uint32_t SupportedInterfaceOrientations(Application&) { return 30; }
    };

    typedef ApplicationDelegate* (*ApplicationDelegateFactory)();
    // A class name ApplicationMain can make the delegate from; a second registration of a
    // name replaces the first. At most 8 names.
    bool RegisterApplicationDelegateClass(const char* name, ApplicationDelegateFactory factory);

    // Makes the application and its delegate (by class name; principalClassName must be
    // null: the application class itself is not replaceable here), launches it with the
    // launch options set beforehand, activates it and runs the main run loop until the
    // application terminates. Answers 0, or 1 when the delegate class is unknown.
    int ApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

    // [SECTION] Application
    class Application
    {
    public:
        enum State { kNotRunning, kActive, kInactive, kBackground };

        // The one application (it exists before ApplicationMain, so that the process entry
        // and tests can set it up).
        static Application& Shared();

        ApplicationDelegate* GetDelegate() const { return m_Delegate; }
        // Tests drive a delegate without ApplicationMain. The application does not own it.
        void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }
        State GetState() const { return m_State; }

        // [SECTION] Events (each calls the delegate, then posts its notification)
        void SetLaunchOptions(const PropertyList& options) { m_LaunchOptions = options; }
        const PropertyList& GetLaunchOptions() const { return m_LaunchOptions; }
        void Launch();             // will and did finish launching
        void BecomeActive();
        void ResignActive();
        void EnterBackground();    // resigns first when active
        void EnterForeground();
        void ReceiveMemoryWarning();
        // Will terminate (once), then stops the main run loop.
        void Terminate();
        // Terminate at the run loop's next turn (once however often it is asked): a quit asked
        // for during a frame lets that frame end first.
        void RequestTerminate();
        bool OpenURL(const char* url, const char* sourceApplication, const PropertyList& annotation);
        bool HandleOpenURL(const char* url);
        void ReceiveLocalNotification(const PropertyList& notification);
        void ReceiveRemoteNotification(const PropertyList& payload);
        void ReceiveRemoteNotificationWithFetch(const PropertyList& payload, FetchCompletionHandler handler, void* context);
        void FailToRegisterForRemoteNotifications(const char* error);
        void RegisterForRemoteNotificationsWithDeviceToken(const void* token, size_t size);

        // Terminates once this many display-link callbacks have run (negative: no limit).
        void SetFrameLimit(int64_t frames);
        // The display-link callbacks run so far: the number of the last frame.
        int64_t GetFrameCount() const { return m_FramesSeen; }
        // Told after every display-link callback (terminating false, the frame's number), and
        // once when the application terminates, before the delegate hears of it (terminating
        // true, the last frame's number). At most 4; a second add of the same pair is refused.
        typedef void (*FrameObserver)(void* data, int64_t frame, bool terminating);
        bool AddFrameObserver(FrameObserver observer, void* data);
        void RemoveFrameObserver(FrameObserver observer, void* data);
        // SIGTERM and SIGINT terminate the application at the run loop's next turn.
        void InstallTerminationSignals();

        // [SECTION] Switches the shell sets
        void SetIconBadgeNumber(int64_t number) { m_BadgeNumber = number; }
        int64_t GetIconBadgeNumber() const { return m_BadgeNumber; }
        void SetIgnoringInteractionEvents(bool ignoring) { m_IgnoringInteraction = ignoring; }
        bool IsIgnoringInteractionEvents() const { return m_IgnoringInteraction; }
        void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
        bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
        void BeginGeneratingDeviceOrientationNotifications() { m_OrientationNotifications = true; }
        bool IsGeneratingDeviceOrientationNotifications() const { return m_OrientationNotifications; }
        void RegisterUserNotificationSettings(uint32_t types) { m_UserNotificationTypes = types; ++m_UserNotificationSettingsRequests; }
        uint32_t GetUserNotificationTypes() const { return m_UserNotificationTypes; }
        int GetUserNotificationSettingsRequests() const { return m_UserNotificationSettingsRequests; }
        void RegisterForRemoteNotifications() { ++m_RemoteRegistrations; }
        int GetRemoteNotificationRegistrations() const { return m_RemoteRegistrations; }

        // Tests: back to a new application (no delegate, not running, no switches set, no
        // frame observers).
        void Reset();

    private:
        static void OnDisplayLinkCallback(void* application);
        static void OnInterrupt(void* application);
        void TellFrameObservers(bool terminating);

        ApplicationDelegate* m_Delegate = nullptr;
        State m_State = kNotRunning;
        PropertyList m_LaunchOptions = PropertyList::Dictionary();
        int64_t m_FrameLimit = -1;
        int64_t m_FramesSeen = 0;
        struct FrameObserverEntry
        {
            FrameObserver observer;
            void* data;
        };
        enum { kMaxFrameObservers = 4 };
        FrameObserverEntry m_FrameObservers[kMaxFrameObservers] = {};
        bool m_TerminateScheduled = false;
        bool m_Terminated = false;
        int64_t m_BadgeNumber = 0;
        bool m_IgnoringInteraction = false;
        bool m_IdleTimerDisabled = false;
        bool m_OrientationNotifications = false;
        uint32_t m_UserNotificationTypes = 0;
        int m_UserNotificationSettingsRequests = 0;
        int m_RemoteRegistrations = 0;
    };

    // [SECTION] User notifications
    // A delivered notification as the centre's delegate sees it.
    struct UserNotification
    {
        const PropertyList* userInfo;   // the request's content's user information
        bool pushTrigger;             // the request came from a push
    };

    class UserNotificationCenterDelegate
    {
    public:
        virtual ~UserNotificationCenterDelegate() {}
        virtual void WillPresentNotification(const UserNotification&, PresentationCompletionHandler, void*) {}
        virtual void DidReceiveNotificationResponse(const UserNotification&, CompletionHandler, void*) {}
    };

    class UserNotificationCenter
    {
    public:
        static UserNotificationCenter& Current();
        void SetDelegate(UserNotificationCenterDelegate* delegate) { m_Delegate = delegate; }
        UserNotificationCenterDelegate* GetDelegate() const { return m_Delegate; }
        // Injected deliveries: the delegate's methods (nothing without a delegate).
        void PresentNotification(const UserNotification& notification, PresentationCompletionHandler handler, void* context);
        void ReceiveResponse(const UserNotification& notification, CompletionHandler handler, void* context);

    private:
        UserNotificationCenterDelegate* m_Delegate = nullptr;
    };
}
