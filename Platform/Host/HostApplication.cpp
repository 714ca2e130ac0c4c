/*
 * Drives one shared application object through its life cycle on the main run loop. The process
 * entry makes a delegate from a table of named factories, launches, activates and then runs the
 * loop until something stops it. A life-cycle event sets the state, calls the delegate and then
 * posts a notification; most do nothing once the application has terminated. Display-link
 * callbacks count frames, feed the frame observers and enforce the frame limit. The frame limit, a
 * quit request and the termination signals all end in the same terminate step, whose main work
 * happens once until a reset.
 */
#include "Platform/Host/HostApplication.h"

#include <signal.h>
#include <string.h>

#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace host
{
    const char kApplicationDidFinishLaunchingNotification[] = "UIApplicationDidFinishLaunchingNotification";
    const char kApplicationDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
    const char kApplicationWillResignActiveNotification[] = "UIApplicationWillResignActiveNotification";
    const char kApplicationDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";
    const char kApplicationWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
    const char kApplicationWillTerminateNotification[] = "UIApplicationWillTerminateNotification";
    const char kLaunchOptionsLocalNotificationKey[] = "UIApplicationLaunchOptionsLocalNotificationKey";

    namespace
    {
        struct DelegateClass
        {
            // The pointer is kept, not the text, so the string must live as long as the table is
            // used; a literal does.
            const char* name;
            ApplicationDelegateFactory factory;
        };
        enum { kMaxDelegateClasses = 8 };
        // Constant initialization makes the table ready before any constructor of a static object
        // runs, so a class registered from such a constructor is neither lost nor overwritten
        // later.
        constinit DelegateClass s_DelegateClasses[kMaxDelegateClasses] = {};

        ApplicationDelegateFactory FindDelegateClass(const char* name)
        {
            if (name == nullptr)
                return nullptr;
            for (const DelegateClass& entry : s_DelegateClasses)
                if (entry.name != nullptr && strcmp(entry.name, name) == 0)
                    return entry.factory;
            return nullptr;
        }

        void Post(const char* name)
        {
            NotificationCenter::Default().Post(name, &Application::Shared(), nullptr);
        }

        void TerminateTask(void* application)
        {
            static_cast<Application*>(application)->Terminate();
        }

        // Runs in signal context, so it only flags the run loop. The termination itself happens in
        // OnInterrupt, outside the signal handler.
        void OnTerminationSignal(int)
        {
            RunLoop::SignalInterrupt();
        }
    }

    // [SECTION] Delegates
    bool RegisterApplicationDelegateClass(const char* name, ApplicationDelegateFactory factory)
    {
        FAIL_IF_RET(name == nullptr || factory == nullptr, false, "RegisterApplicationDelegateClass: no name or factory");
        // Look for the name in the whole table before taking a free slot. This keeps each name in
        // one slot, and lets a name be replaced even when all 8 are taken.
        for (DelegateClass& entry : s_DelegateClasses)
        {
            if (entry.name != nullptr && strcmp(entry.name, name) == 0)
            {
                entry.factory = factory;
                return true;
            }
        }
        for (DelegateClass& entry : s_DelegateClasses)
        {
            if (entry.name == nullptr)
            {
                entry = DelegateClass{name, factory};
                return true;
            }
        }
        ErrorString("RegisterApplicationDelegateClass: too many delegate classes");
        return false;
    }

    int ApplicationMain(int, char**, const char* principalClassName, const char* delegateClassName)
    {
        if (principalClassName != nullptr)
            ErrorString("ApplicationMain: the application class is not replaceable; the principal class is ignored");
        // The factory is found before the application is touched, so an unknown name returns 1
        // with nothing launched.
        const ApplicationDelegateFactory factory = FindDelegateClass(delegateClassName);
        if (factory == nullptr)
        {
            ErrorString(Format("ApplicationMain: no application delegate class named \"%s\"",
                               delegateClassName != nullptr ? delegateClassName : "").c_str());
            return 1;
        }
        Application& application = Application::Shared();
        ApplicationDelegate* delegate = factory();
        application.SetDelegate(delegate);
        application.Launch();
        application.BecomeActive();
        RunLoop::Main().Run();
        // Nothing more can happen (no display link, no task): the application ends.
        application.Terminate();
        // The application holds a plain pointer, so it must let go of the delegate before the
        // delete. WillTerminate has already been delivered by the Terminate above.
        application.SetDelegate(nullptr);
        delete delegate;
        return 0;
    }

    // [SECTION] Application
    Application& Application::Shared()
    {
        static Application s_Application;
        return s_Application;
    }

    void Application::Launch()
    {
        m_State = kInactive;
        // Installed before the delegate runs, so that frames from a display link started during
        // launch are counted too. Without it neither the frame limit nor the frame observers would
        // work.
        DisplayLink::SetCallbackObserver(&OnDisplayLinkCallback, this);
        if (m_Delegate != nullptr)
        {
            // Both calls get the same launch options, and their answers are not used: a delegate
            // that returns false does not stop the launch.
            m_Delegate->WillFinishLaunching(*this, m_LaunchOptions);
            m_Delegate->DidFinishLaunching(*this, m_LaunchOptions);
        }
        Post(kApplicationDidFinishLaunchingNotification);
    }

    void Application::BecomeActive()
    {
        if (m_Terminated)
            return;
        // The state changes before the delegate is called, so a delegate that asks for it sees
        // kActive. The other transitions follow the same order.
        m_State = kActive;
        if (m_Delegate != nullptr)
            m_Delegate->DidBecomeActive(*this);
        Post(kApplicationDidBecomeActiveNotification);
    }

    void Application::ResignActive()
    {
        if (m_Terminated)
            return;
        m_State = kInactive;
        if (m_Delegate != nullptr)
            m_Delegate->WillResignActive(*this);
        Post(kApplicationWillResignActiveNotification);
    }

    void Application::EnterBackground()
    {
        if (m_Terminated)
            return;
        // An active application passes through kInactive first: the delegate hears
        // WillResignActive, then DidEnterBackground, each followed by its notification. From
        // kInactive only the second pair happens.
        if (m_State == kActive)
            ResignActive();
        m_State = kBackground;
        if (m_Delegate != nullptr)
            m_Delegate->DidEnterBackground(*this);
        Post(kApplicationDidEnterBackgroundNotification);
    }

    void Application::EnterForeground()
    {
        if (m_Terminated)
            return;
        // Coming to the foreground only reaches kInactive; a separate BecomeActive is needed to
        // get to kActive.
        m_State = kInactive;
        if (m_Delegate != nullptr)
            m_Delegate->WillEnterForeground(*this);
        Post(kApplicationWillEnterForegroundNotification);
    }

    void Application::ReceiveMemoryWarning()
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidReceiveMemoryWarning(*this);
    }

    void Application::Terminate()
    {
        if (!m_Terminated)
        {
            // Set first, so that a Terminate called again from an observer, the delegate or a
            // notification skips this block and the farewell is given once. The state keeps its
            // earlier value until all of them have been told.
            m_Terminated = true;
            TellFrameObservers(true);
            if (m_Delegate != nullptr)
                m_Delegate->WillTerminate(*this);
            Post(kApplicationWillTerminateNotification);
            m_State = kNotRunning;
        }
        // Outside the block on purpose of the loop: every call stops it, even when the application
        // had terminated before.
        RunLoop::Main().Stop();
    }

    bool Application::OpenURL(const char* url, const char* sourceApplication, const PropertyList& annotation)
    {
        return m_Delegate != nullptr && m_Delegate->OpenURL(*this, url, sourceApplication, annotation);
    }

    bool Application::HandleOpenURL(const char* url)
    {
        return m_Delegate != nullptr && m_Delegate->HandleOpenURL(*this, url);
    }

    void Application::ReceiveLocalNotification(const PropertyList& notification)
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidReceiveLocalNotification(*this, notification);
    }

    void Application::ReceiveRemoteNotification(const PropertyList& payload)
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidReceiveRemoteNotification(*this, payload);
    }

    void Application::ReceiveRemoteNotificationWithFetch(const PropertyList& payload, FetchCompletionHandler handler, void* context)
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidReceiveRemoteNotificationWithFetch(*this, payload, handler, context);
    }

    void Application::FailToRegisterForRemoteNotifications(const char* error)
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidFailToRegisterForRemoteNotifications(*this, error);
    }

    void Application::RegisterForRemoteNotificationsWithDeviceToken(const void* token, size_t size)
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidRegisterForRemoteNotifications(*this, token, size);
    }

    void Application::SetFrameLimit(int64_t frames)
    {
        // The count restarts here, so the limit is measured from this call: a limit of 3 set after
        // 10 frames allows 3 more.
        m_FrameLimit = frames;
        m_FramesSeen = 0;
        // The limit is otherwise tested only after a frame, so a limit of 0 has to ask for the end
        // here or one frame would run first.
        if (frames == 0)
            RequestTerminate();
    }

    void Application::RequestTerminate()
    {
        if (m_TerminateScheduled)
            return;
        // Stays set until Reset, so the task is queued once. A frame limit raised or removed later
        // does not withdraw it.
        m_TerminateScheduled = true;
        RunLoop::Main().Perform(&TerminateTask, this);
    }

    bool Application::AddFrameObserver(FrameObserver observer, void* data)
    {
        FAIL_IF_RET(observer == nullptr, false, "Application::AddFrameObserver: no observer");
        // Function and data are compared together, so one function may be added several times with
        // different data.
        for (const FrameObserverEntry& entry : m_FrameObservers)
            FAIL_IF_RET(entry.observer == observer && entry.data == data, false,
                        "Application::AddFrameObserver: the observer is there already");
        // The first free slot is taken, so observers are called in slot order. With A, B and C
        // added and A removed, a new D takes A's place and is told before B.
        for (FrameObserverEntry& entry : m_FrameObservers)
        {
            if (entry.observer == nullptr)
            {
                entry = FrameObserverEntry{observer, data};
                return true;
            }
        }
        ErrorString("Application::AddFrameObserver: too many frame observers");
        return false;
    }

    void Application::RemoveFrameObserver(FrameObserver observer, void* data)
    {
        for (FrameObserverEntry& entry : m_FrameObservers)
            if (entry.observer == observer && entry.data == data)
                entry = FrameObserverEntry{};
    }

    void Application::TellFrameObservers(bool terminating)
    {
        // An observer may remove itself (or another) while told: walk a copy, re-checking.
        FrameObserverEntry observers[kMaxFrameObservers];
        for (int i = 0; i < kMaxFrameObservers; ++i)
            observers[i] = m_FrameObservers[i];
        for (const FrameObserverEntry& entry : observers)
        {
            if (entry.observer == nullptr)
                continue;
            // The live table decides: if the first observer removes the second, the second is not
            // called in this round. One added during the round is not in the copy and waits for
            // the next.
            bool registered = false;
            for (const FrameObserverEntry& current : m_FrameObservers)
                registered |= current.observer == entry.observer && current.data == entry.data;
            if (registered)
                entry.observer(entry.data, m_FramesSeen, terminating);
        }
    }

    void Application::OnDisplayLinkCallback(void* data)
    {
        Application& application = *static_cast<Application*>(data);
        // Counted before the observers are told, so the first frame is number 1. The limit is
        // tested after them, so a limit set by an observer already applies to this test.
        ++application.m_FramesSeen;
        application.TellFrameObservers(false);
        // With a limit of 2, frame 1 passes and frame 2 queues the task. If frame 3 arrives before
        // the task has run, the flag keeps it from being queued twice. A negative limit fails the
        // first test.
        if (application.m_FrameLimit >= 0 && application.m_FramesSeen >= application.m_FrameLimit &&
            !application.m_TerminateScheduled)
        {
            application.m_TerminateScheduled = true;
            RunLoop::Main().Perform(&TerminateTask, data);
        }
    }

    void Application::OnInterrupt(void* application)
    {
        static_cast<Application*>(application)->Terminate();
    }

    void Application::InstallTerminationSignals()
    {
        struct sigaction action;
        // Zeroing also leaves sa_flags at 0, which the missing SA_RESTART depends on.
        memset(&action, 0, sizeof(action));
        action.sa_handler = &OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: the run loop's sleep must end so that it sees the request.
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        RunLoop::Main().SetInterruptHandler(&OnInterrupt, this);
    }

    void Application::Reset()
    {
        // Frames are no longer counted after this until Launch installs the observer again.
        DisplayLink::SetCallbackObserver(nullptr, nullptr);
        // Dropped, not deleted: whoever set the delegate still owns it. Registered delegate
        // classes and the user-notification centre's delegate are not touched by a reset.
        m_Delegate = nullptr;
        m_State = kNotRunning;
        m_LaunchOptions = PropertyList::Dictionary();
        m_FrameLimit = -1;
        m_FramesSeen = 0;
        for (FrameObserverEntry& entry : m_FrameObservers)
            entry = FrameObserverEntry{};
        m_TerminateScheduled = false;
        m_Terminated = false;
        m_BadgeNumber = 0;
        m_IgnoringInteraction = false;
        m_IdleTimerDisabled = false;
        m_OrientationNotifications = false;
        m_UserNotificationTypes = 0;
        m_UserNotificationSettingsRequests = 0;
        m_RemoteRegistrations = 0;
    }

    // [SECTION] User notifications
    UserNotificationCenter& UserNotificationCenter::Current()
    {
        static UserNotificationCenter s_Center;
        return s_Center;
    }

    void UserNotificationCenter::PresentNotification(const UserNotification& notification, PresentationCompletionHandler handler,
                                                     void* context)
    {
        // Calling the handler is left to the delegate. Without a delegate it is not called at all,
        // so a caller must not wait for it; ReceiveResponse behaves the same way.
        if (m_Delegate != nullptr)
            m_Delegate->WillPresentNotification(notification, handler, context);
    }

    void UserNotificationCenter::ReceiveResponse(const UserNotification& notification, CompletionHandler handler, void* context)
    {
        if (m_Delegate != nullptr)
            m_Delegate->DidReceiveNotificationResponse(notification, handler, context);
    }
}
