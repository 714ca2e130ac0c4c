// The application object: its delegate made by class name, launch and activation, the
// injected life-cycle events with their notifications, the frame limit, termination by
// signal, and the user-notification centre's delegate.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace host_application_tests
{

using host::Application;
using host::PropertyList;

namespace
{
    // The delegate is made by class name and the observers are plain functions, so none of them
    // can hold a reference to the fixture. They all write to the running test's list through this
    // pointer, which is set from SetUp until the end of TearDown and null outside a test.
    std::vector<std::string>* s_Events = nullptr;

    // Records every delegate call and every application notification.
    class RecordingDelegate : public host::ApplicationDelegate
    {
    public:
        bool DidFinishLaunching(Application&, const PropertyList& options) override
        {
            // The key "k" stands for options in general. The "(k)" suffix in the log shows that
            // what a test gave to SetLaunchOptions reached the delegate.
            Log(options.Find("k") != nullptr ? "didFinishLaunching(k)" : "didFinishLaunching");
            if (startLink)
            {
                // The link gives the main run loop something to do after activation. Without it
                // ApplicationMain ends at once, as the first test shows. The callback captures
                // nothing, so it converts to a plain function pointer and has to reach the list
                // through s_Events.
                link = new host::DisplayLink([](void*) { s_Events->push_back("frame"); }, nullptr);
                link->AddToRunLoop(host::RunLoop::Main());
            }
            return true;
        }
        bool WillFinishLaunching(Application&, const PropertyList&) override { Log("willFinishLaunching"); return true; }
        void DidBecomeActive(Application&) override { Log("didBecomeActive"); }
        void WillResignActive(Application&) override { Log("willResignActive"); }
        void DidEnterBackground(Application&) override { Log("didEnterBackground"); }
        void WillEnterForeground(Application&) override { Log("willEnterForeground"); }
        void DidReceiveMemoryWarning(Application&) override { Log("memoryWarning"); }
        void WillTerminate(Application&) override
        {
            Log("willTerminate");
            // Termination frees the link, so no "frame" entry can follow "willTerminate". When
            // startLink was false the pointer is null and the delete does nothing.
            delete link;
            link = nullptr;
        }
        bool OpenURL(Application&, const char* url, const char*, const PropertyList&) override
        {
            Log(std::string("openURL ") + url);
            return true;
        }

        static void Log(const std::string& event) { s_Events->push_back(event); }
        // Static because ApplicationMain creates the delegate itself, so a test has no object to
        // set a member on. It must be set before ApplicationMain, since DidFinishLaunching reads
        // it once.
        static bool startLink;
        host::DisplayLink* link = nullptr;
    };
    bool RecordingDelegate::startLink = false;

    // Factory registered under the class name that the tests pass to ApplicationMain.
    host::ApplicationDelegate* MakeRecordingDelegate()
    {
        return new RecordingDelegate();
    }

    // The "* " prefix keeps notifications apart from delegate calls in the same list, so one
    // comparison checks both what happened and in which order.
    void OnNotification(void*, const host::Notification& notification)
    {
        s_Events->push_back(std::string("* ") + notification.name);
    }

    class HostApplication : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Comes first, because everything that records an event writes through this pointer
            // without testing it for null.
            s_Events = &events;
            // On the virtual clock a delay such as 0.49 seconds falls at the same frame on every
            // machine, which lets tests expect exact frame counts.
            HostUseVirtualClock(true);
            host::RunLoop::Main().Reset();
            // The application, the run loop and the notification centre are shared by the whole
            // process. A frame limit, delegate or observer left by an earlier test would change
            // this one.
            Application::Shared().Reset();
            host::NotificationCenter& center = host::NotificationCenter::Default();
            center.Reset();
            // Six life-cycle notifications are observed. Memory warnings and opened URLs have no
            // observer here, so they appear in the list as delegate calls alone.
            for (const char* name : {host::kApplicationDidFinishLaunchingNotification, host::kApplicationDidBecomeActiveNotification,
                                     host::kApplicationWillResignActiveNotification, host::kApplicationDidEnterBackgroundNotification,
                                     host::kApplicationWillEnterForegroundNotification, host::kApplicationWillTerminateNotification})
                center.AddObserver(this, OnNotification, name);
            host::RegisterApplicationDelegateClass("RecordingDelegate", MakeRecordingDelegate);
            // The flag outlives each delegate, so it goes back to false here and a test that wants
            // frames must turn it on.
            RecordingDelegate::startLink = false;
        }
        void TearDown() override
        {
            // The observers were added with this fixture as their context and write through
            // s_Events, so they are removed first. The pointer is cleared last, when nothing that
            // uses it is registered any more.
            host::NotificationCenter::Default().Reset();
            Application::Shared().Reset();
            host::RunLoop::Main().Reset();
            HostUseVirtualClock(false);
            s_Events = nullptr;
        }
        std::vector<std::string> events;
    };
}

TEST_F(HostApplication, MainLaunchesActivatesRunsAndTerminates)
{
    // One entry is enough: the delegate only looks for the presence of "k", not for its value.
    PropertyList options = PropertyList::Dictionary();
    options.Set("k", PropertyList::Integer(1));
    Application::Shared().SetLaunchOptions(options);
    // Nothing is left to run after activation: the application ends.
    EXPECT_EQ(host::ApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 0);
    // Each step shows the delegate call first and its notification second. willFinishLaunching
    // stands alone because no notification belongs to it here.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "willFinishLaunching", "didFinishLaunching(k)", "* UIApplicationDidFinishLaunchingNotification",
                          "didBecomeActive", "* UIApplicationDidBecomeActiveNotification", "willTerminate",
                          "* UIApplicationWillTerminateNotification"}));
    EXPECT_EQ(Application::Shared().GetState(), Application::kNotRunning);
}

TEST_F(HostApplication, AnUnknownDelegateClassEndsWithOne)
{
    // Captures what is logged while it is in scope, so the message about the missing class can be
    // counted.
    threads_test::LogCapture log;
    // The delegate is looked up before any life-cycle step, so a name without a factory gives exit
    // code 1, one message and no events at all.
    EXPECT_EQ(host::ApplicationMain(0, nullptr, nullptr, "NoSuchController"), 1);
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(HostApplication, TheFrameLimitTerminatesAfterThatManyCallbacks)
{
    RecordingDelegate::startLink = true;
    // The delegate's link would keep producing frames, so the limit is what ends this run.
    Application::Shared().SetFrameLimit(3);
    EXPECT_EQ(host::ApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 0);
    int frames = 0;
    // The comparison adds 0 or 1, so the sum is the number of "frame" entries.
    for (const std::string& event : events)
        frames += event == "frame";
    EXPECT_EQ(frames, 3);
    // The closing notification is the last entry, so no frame was recorded after termination.
    EXPECT_EQ(events.back(), "* UIApplicationWillTerminateNotification");
}

TEST_F(HostApplication, ATerminateRequestEndsTheRunAtTheNextTurnOnce)
{
    RecordingDelegate::startLink = true;
    // Asked twice during the run, at a quarter second: the frame of that turn still ends, and
    // the application terminates once.
    host::RunLoop::Main().Perform(
        [](void*) {
            // Both requests fall in one callback, before the run loop has had a chance to act on
            // the first. The second must not lead to another willTerminate.
            Application::Shared().RequestTerminate();
            Application::Shared().RequestTerminate();
        },
        nullptr, 0.24);
    EXPECT_EQ(host::ApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 0);
    int frames = 0, terminations = 0;
    for (const std::string& event : events)
    {
        frames += event == "frame";
        terminations += event == "willTerminate";
    }
    // At sixty frames a second, 0.24 seconds is 14.4 frames, so the request comes between frames
    // 14 and 15. The range of 14 to 16 allows for the frame of that turn without fixing which side
    // of the request it falls on.
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 16) << "frames stop at the request";
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(events.back(), "* UIApplicationWillTerminateNotification");
}

TEST_F(HostApplication, ASignalTerminatesTheApplication)
{
    RecordingDelegate::startLink = true;
    // InstallTerminationSignals changes handlers for the whole process, so the earlier ones are
    // kept here and put back after the run. Otherwise an interrupt during a later test would still
    // go to this application.
    struct sigaction previousTerm, previousInt;
    // With a null new action, sigaction only reads the current one.
    sigaction(SIGTERM, nullptr, &previousTerm);
    sigaction(SIGINT, nullptr, &previousInt);
    Application::Shared().InstallTerminationSignals();
    // raise runs the handler on this thread before it returns, so the moment of the signal is
    // exact. At sixty frames a second 0.49 seconds is 29.4 frames. The turn at half a second still
    // delivers frame 30 and then the application ends.
    host::RunLoop::Main().Perform([](void*) { raise(SIGTERM); }, nullptr, 0.49);
    EXPECT_EQ(host::ApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 0);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    int frames = 0;
    for (const std::string& event : events)
        frames += event == "frame";
    // Unlike the range in the test before, this is an exact count: 29 frames before the signal and
    // the one at half a second.
    EXPECT_EQ(frames, 30) << "frames ran until the signal at half a second";
    EXPECT_EQ(events.back(), "* UIApplicationWillTerminateNotification");
}

TEST_F(HostApplication, InjectedEventsCallTheDelegateThenPost)
{
    // This test sets the delegate directly and calls each step by hand. No run loop turns, so the
    // list holds only what these calls cause.
    RecordingDelegate delegate;
    Application& application = Application::Shared();
    application.SetDelegate(&delegate);
    application.Launch();
    application.BecomeActive();
    // Launch and first activation are checked by the first test. Clearing the list lets the
    // comparison below start at the background step.
    events.clear();

    // From the active state this one call makes two steps, resigning active and then entering the
    // background, and so gives four entries.
    application.EnterBackground();
    application.EnterForeground();
    // Entering the foreground does not activate by itself. didBecomeActive comes only from this
    // separate call.
    application.BecomeActive();
    application.ReceiveMemoryWarning();
    // The result is the delegate's own answer. The source application may be null.
    EXPECT_TRUE(application.OpenURL("wx://back", nullptr, PropertyList()));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "willResignActive", "* UIApplicationWillResignActiveNotification", "didEnterBackground",
                          "* UIApplicationDidEnterBackgroundNotification", "willEnterForeground",
                          "* UIApplicationWillEnterForegroundNotification", "didBecomeActive",
                          "* UIApplicationDidBecomeActiveNotification", "memoryWarning", "openURL wx://back"}));

    events.clear();
    // The second Terminate and the later BecomeActive must add nothing, so the list still holds a
    // single pair.
    application.Terminate();
    application.Terminate();
    application.BecomeActive();
    EXPECT_EQ(events, (std::vector<std::string>{"willTerminate", "* UIApplicationWillTerminateNotification"}))
        << "terminates once; nothing after it";
    EXPECT_FALSE(application.HandleOpenURL("x")) << "the default answer";
}

TEST_F(HostApplication, TheUserNotificationCentreCallsItsDelegate)
{
    // A local delegate that counts its calls. The tests read the counters after each group of
    // events.
    struct Delegate : host::UserNotificationCenterDelegate
    {
        int presented = 0, responses = 0;
        void WillPresentNotification(const host::UserNotification& n, host::PresentationCompletionHandler handler, void* context) override
        {
            // Push and other notifications add different amounts, so one number shows both kind
            // and count. One push gives 10, while a push and a local one would give 11.
            presented += n.pushTrigger ? 10 : 1;
            // The value only has to come back through the handler into the caller's variable,
            // which shows that handler and context were both passed on.
            handler(context, 7);
        }
        void DidReceiveNotificationResponse(const host::UserNotification&, host::CompletionHandler, void*) override { ++responses; }
    } delegate;
    host::UserNotificationCenter& center = host::UserNotificationCenter::Current();
    uint32_t options = 0;
    // The captureless handler can reach the variable only through its context pointer. With no
    // delegate set, the variable keeps its zero.
    center.PresentNotification({nullptr, true}, [](void* c, uint32_t o) { *static_cast<uint32_t*>(c) = o; }, &options);
    EXPECT_EQ(options, 0u) << "no delegate: nothing";
    center.SetDelegate(&delegate);
    center.PresentNotification({nullptr, true}, [](void* c, uint32_t o) { *static_cast<uint32_t*>(c) = o; }, &options);
    // The delegate only counts the response and never calls the handler, so null will do here.
    center.ReceiveResponse({nullptr, false}, nullptr, nullptr);
    EXPECT_EQ(delegate.presented, 10);
    EXPECT_EQ(options, 7u);
    EXPECT_EQ(delegate.responses, 1);
    // The centre lives as long as the process and the delegate only as long as this test, so it is
    // taken out before it goes out of scope.
    center.SetDelegate(nullptr);
}

namespace
{
    // Frame observer that logs its tag, then whether this is a normal frame or the closing call,
    // then the frame number: "first frame 1" or "first last 3".
    void RecordFrame(void* tag, int64_t frame, bool terminating)
    {
        s_Events->push_back(std::string(static_cast<const char*>(tag)) + (terminating ? " last " : " frame ") +
                            std::to_string(frame));
    }
    // Writable arrays, because the context is a void pointer without const. Their addresses also
    // serve as identity: an observer is known by its function together with its context.
    char s_First[] = "first";
    char s_Second[] = "second";
    // Logs like RecordFrame, and at frame 2 removes the other observer while the application is
    // still going through its observers. Removal must name the same function and context as the
    // adding did.
    void RemoveSecondObserver(void* tag, int64_t frame, bool terminating)
    {
        RecordFrame(tag, frame, terminating);
        if (frame == 2)
            Application::Shared().RemoveFrameObserver(&RecordFrame, s_Second);
    }
}

TEST_F(HostApplication, FrameObserversHearEachFrameThenTheLastBeforeTheDelegate)
{
    RecordingDelegate::startLink = true;
    Application& application = Application::Shared();
    // Observers are called in the order they were added. This one has to be first, so that the
    // removal happens before the second has its turn in frame 2.
    ASSERT_TRUE(application.AddFrameObserver(&RemoveSecondObserver, s_First));
    ASSERT_TRUE(application.AddFrameObserver(&RecordFrame, s_Second));
    EXPECT_FALSE(application.AddFrameObserver(&RecordFrame, s_Second)) << "the same pair is added once";
    application.SetFrameLimit(3);
    EXPECT_EQ(host::ApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 0);
    // Keeps the observers' own entries and willTerminate. rfind with position 0 tests for a
    // prefix, so "frame" entries and notifications drop out.
    std::vector<std::string> seen;
    for (const std::string& event : events)
        if (event.rfind("first", 0) == 0 || event.rfind("second", 0) == 0 || event == "willTerminate")
            seen.push_back(event);
    // The second goes away while frame 2 is told, before its turn in that frame.
    const std::vector<std::string> expected = {"first frame 1", "second frame 1", "first frame 2",
                                               "first frame 3", "first last 3", "willTerminate"};
    // The closing call repeats the number of the last frame, 3, instead of counting on to 4, and
    // reaches the observer before the delegate hears willTerminate.
    EXPECT_EQ(seen, expected);
    // The count stays readable after the run has ended.
    EXPECT_EQ(application.GetFrameCount(), 3);
}

TEST_F(HostApplication, AtMostFourFrameObservers)
{
    Application& application = Application::Shared();
    // Five distinct addresses make five distinct observers with the same function. No frame runs
    // in this test, so the contents are never read.
    static char tags[5];
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(application.AddFrameObserver(&RecordFrame, &tags[i]));
    EXPECT_FALSE(application.AddFrameObserver(&RecordFrame, &tags[4]));
    EXPECT_FALSE(application.AddFrameObserver(nullptr, &tags[4]));
    // Removing one observer frees its place, and the tag that was refused above now fits.
    application.RemoveFrameObserver(&RecordFrame, &tags[0]);
    EXPECT_TRUE(application.AddFrameObserver(&RecordFrame, &tags[4]));
    application.Reset();
    // This pair was removed earlier, but its success also needs a free place. Four observers were
    // registered just before the reset.
    EXPECT_TRUE(application.AddFrameObserver(&RecordFrame, &tags[0])) << "a reset forgets the observers";
}

}  // namespace host_application_tests
