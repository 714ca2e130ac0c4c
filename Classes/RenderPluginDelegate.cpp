/*
 * Links native rendering plug-ins to the application's notifications and to the surface hooks. One
 * table pairs each life-cycle method with a notification; registering walks it to subscribe a
 * listener, and delivery walks it again to find the method to call. A delegate subscribes itself
 * when it is given the main display's surface and unsubscribes in its destructor. The array
 * delegate subscribes in the same way and passes what it receives to those members whose
 * respondsTo() names the method.
 */
#include "Classes/RenderPluginDelegate.h"

#include <string.h>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostNotificationCenter.h"

namespace
{
    // One table row: the bit that decides whether to subscribe, the notification to subscribe to,
    // and the call to make when it arrives. The lambdas capture nothing, which lets them convert
    // to plain function pointers.
    struct Observation
    {
        LifeCycleListener::Method method;
        const char* notification;
        void (*forward)(LifeCycleListener&, const host::Notification&);
    };

    // Both registration and delivery read this table, so a new life-cycle event needs its row here
    // as well as its Method bit and virtual method.
    const Observation kObservations[] = {
        {LifeCycleListener::kDidFinishLaunching, host::kApplicationDidFinishLaunchingNotification,
         [](LifeCycleListener& l, const host::Notification& n) { l.didFinishLaunching(n); }},
        {LifeCycleListener::kDidBecomeActive, host::kApplicationDidBecomeActiveNotification,
         [](LifeCycleListener& l, const host::Notification& n) { l.didBecomeActive(n); }},
        {LifeCycleListener::kWillResignActive, host::kApplicationWillResignActiveNotification,
         [](LifeCycleListener& l, const host::Notification& n) { l.willResignActive(n); }},
        {LifeCycleListener::kDidEnterBackground, host::kApplicationDidEnterBackgroundNotification,
         [](LifeCycleListener& l, const host::Notification& n) { l.didEnterBackground(n); }},
        {LifeCycleListener::kWillEnterForeground, host::kApplicationWillEnterForegroundNotification,
         [](LifeCycleListener& l, const host::Notification& n) { l.willEnterForeground(n); }},
        {LifeCycleListener::kWillTerminate, host::kApplicationWillTerminateNotification,
         [](LifeCycleListener& l, const host::Notification& n) { l.willTerminate(n); }},
    };

    // The observer pointer was stored from a LifeCycleListener*, so it must be cast back to
    // exactly that type. Names are compared by text, not by address, and a name without a row is
    // ignored.
    void Deliver(void* observer, const host::Notification& notification)
    {
        LifeCycleListener& listener = *static_cast<LifeCycleListener*>(observer);
        for (const Observation& observation : kObservations)
        {
            if (strcmp(notification.name, observation.notification) == 0)
            {
                observation.forward(listener, notification);
                return;
            }
        }
    }

    // Skips null members and those that lack the method's bit. The call must not replace the
    // delegate array, because the loop holds iterators into it.
    template<class Call>
    void ForEachResponding(const std::vector<RenderPluginDelegate*>& delegates, LifeCycleListener::Method method, Call call)
    {
        for (RenderPluginDelegate* member : delegates)
        {
            if (member != nullptr && member->respondsTo(method))
                call(*member);
        }
    }
}

void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener == nullptr)
        return;
    for (const Observation& observation : kObservations)
    {
        // The mask is read once, at registration; a bit that respondsTo() gains later brings no
        // notification until the listener is registered again.
        if (listener->respondsTo(observation.method))
            host::NotificationCenter::Default().AddObserver(listener, Deliver, observation.notification);
    }
}

void UnregisterLifeCycleListener(LifeCycleListener* listener)
{
    // Removal goes by the pointer alone and asks no respondsTo(), so it also works from a base
    // destructor, where overrides of derived classes are no longer reached.
    host::NotificationCenter::Default().RemoveObserver(listener);
}

RenderPluginDelegate::~RenderPluginDelegate()
{
    UnregisterLifeCycleListener(this);
}

void RenderPluginDelegate::mainDisplayInited(MorvaDisplaySurfaceBase* surface)
{
    // Stored before registering, so mainDisplaySurface() already answers when the first
    // notification comes.
    m_MainDisplaySurface = surface;
    RegisterLifeCycleListener(this);
}

uint32_t RenderPluginArrayDelegate::respondsTo() const
{
    // A fixed mask, whatever the members implement; their own masks are checked at each forward.
    // Without kDidFinishLaunching the array is never subscribed to the launch notification.
    return kDidBecomeActive | kWillResignActive | kDidEnterBackground | kWillEnterForeground | kWillTerminate |
           kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate | kOnFrameResolved;
}

void RenderPluginArrayDelegate::mainDisplayInited(MorvaDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    // Required of every delegate: each member gets it.
    for (RenderPluginDelegate* member : m_Delegates)
    {
        if (member != nullptr)
            member->mainDisplayInited(surface);
    }
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams* params)
{
    ForEachResponding(m_Delegates, kOnBeforeMainDisplaySurfaceRecreate,
                      [&](RenderPluginDelegate& d) { d.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    ForEachResponding(m_Delegates, kOnAfterMainDisplaySurfaceRecreate,
                      [](RenderPluginDelegate& d) { d.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    ForEachResponding(m_Delegates, kOnFrameResolved, [](RenderPluginDelegate& d) { d.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const host::Notification& n)
{
    ForEachResponding(m_Delegates, kDidBecomeActive, [&](RenderPluginDelegate& d) { d.didBecomeActive(n); });
}

void RenderPluginArrayDelegate::willResignActive(const host::Notification& n)
{
    ForEachResponding(m_Delegates, kWillResignActive, [&](RenderPluginDelegate& d) { d.willResignActive(n); });
}

// A member that overrides didEnterBackground without setting kDidEnterBackground in its mask is
// passed over here, so override and bit must change together.
void RenderPluginArrayDelegate::didEnterBackground(const host::Notification& n)
{
    ForEachResponding(m_Delegates, kDidEnterBackground, [&](RenderPluginDelegate& d) { d.didEnterBackground(n); });
}

void RenderPluginArrayDelegate::willEnterForeground(const host::Notification& n)
{
    ForEachResponding(m_Delegates, kWillEnterForeground, [&](RenderPluginDelegate& d) { d.willEnterForeground(n); });
}

void RenderPluginArrayDelegate::willTerminate(const host::Notification& n)
{
    ForEachResponding(m_Delegates, kWillTerminate, [&](RenderPluginDelegate& d) { d.willTerminate(n); });
}
