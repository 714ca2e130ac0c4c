/*
 * Runs the main thread's work in turns: posted tasks first, then display links, then queued input.
 * RunLoopUntil drives it by taking a pending interrupt, asking NextDueTime how long to wait on the
 * host's clock, and calling RunTurn once something is due. A RunLoop and its DisplayLinks point at
 * each other, so adding, invalidating, resetting and destroying must clear both sides. Callbacks
 * may post tasks, queue input or change links in the middle of a turn, so RunTurn and AcceptInput
 * work on copies, and turn numbers hold new work back until a later turn.
 */
#include "Platform/Host/HostRunLoop.h"

#include <signal.h>

#include <vector>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace host
{
    namespace
    {
        // Of a type that a signal handler may write. It is shared by all loops: the first one to
        // look takes the interrupt.
        volatile sig_atomic_t s_InterruptSignalled = 0;
        constinit RunLoopTask s_CallbackObserver = nullptr;
        constinit void* s_CallbackObserverData = nullptr;
    }

    // [SECTION] Run loop
    RunLoop& RunLoop::Main()
    {
        static RunLoop s_Main;
        return s_Main;
    }

    // Links may outlive the loop. Clearing their back pointer keeps a later Invalidate from
    // calling into a destroyed loop.
    RunLoop::~RunLoop()
    {
        for (DisplayLink*& link : m_Links)
        {
            if (link != nullptr)
                link->m_Loop = nullptr;
            link = nullptr;
        }
    }

    void RunLoop::Perform(RunLoopTask task, void* data, double delaySeconds)
    {
        FAIL_IF_RET(task == nullptr, , "RunLoop::Perform: no task");
        const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
        // Posted during turn 5, a task gets firstTurn 6, so even with no delay it cannot run in
        // turn 5.
        m_Tasks.push_back(Task{task, data, HostGetTime() + delay, m_Turns + 1});
    }

    void RunLoop::QueueInput(RunLoopTask handler, void* data)
    {
        FAIL_IF_RET(handler == nullptr, , "RunLoop::QueueInput: no handler");
        m_Inputs.push_back(Input{handler, data});
    }

    int RunLoop::AcceptInput()
    {
        if (m_InputSource != nullptr)
            m_InputSource(m_InputSourceData);
        // Only what is ready now: a handler that queues more input leaves it for next time.
        const size_t ready = m_Inputs.size();
        if (ready == 0)
            return 0;
        // Handlers may queue more input, which can move the storage of m_Inputs. The ready events
        // are therefore copied out and erased before the first handler runs, and new ones land
        // behind them for the next call.
        dynamic_array<Input> taken(kMemTempAlloc);
        for (size_t i = 0; i < ready; ++i)
            taken.push_back(m_Inputs[i]);
        m_Inputs.erase(m_Inputs.begin(), m_Inputs.begin() + ready);
        for (const Input& input : taken)
            input.handler(input.data);
        return (int)ready;
    }

    void RunLoop::RunTurn()
    {
        ++m_Turns;
        const int64_t turn = m_Turns;
        // Tasks are measured against this one time, so a task that comes due while others run
        // waits for the next turn.
        const double start = HostGetTime();

        // On the system's heap: a task may shut the engine's allocators down (the
        // application's terminate).
        std::vector<Task> due;
        // Compacts in place: kept never passes i, so no unread task is overwritten, and the
        // remaining tasks stay in posting order.
        size_t kept = 0;
        for (size_t i = 0; i < m_Tasks.size(); ++i)
        {
            const Task& task = m_Tasks[i];
            if (task.firstTurn <= turn && task.due <= start)
                due.push_back(task);
            else
                m_Tasks[kept++] = task;
        }
        m_Tasks.resize_without_fill(kept);
        for (size_t i = 0; i < due.size(); ++i)
        {
            // A task that stopped the loop (the application terminating) ends the turn: no
            // task or frame follows it. The turn's other tasks stay pending, first in order
            // (the launch's start of the engine must not run after its quit).
            if (m_Stopped)
            {
                // With A, B and C due and A stopping the loop, i is 1: B goes to position 0 and C
                // to 1, ahead of the tasks that were not due.
                for (size_t k = i; k < due.size(); ++k)
                    m_Tasks.insert(m_Tasks.begin() + (k - i), due[k]);
                return;
            }
            due[i].task(due[i].data);
        }
        // The check in the loop comes before each task, so a stop made by the last one is caught
        // here.
        if (m_Stopped)
            return;

        // A callback may invalidate or add links: walk a copy, re-checking each one.
        DisplayLink* links[kMaxDisplayLinks];
        for (int i = 0; i < kMaxDisplayLinks; ++i)
            links[i] = m_Links[i];
        for (DisplayLink* link : links)
        {
            if (link == nullptr)
                continue;
            // Compares addresses only. The link may have been destroyed by an earlier callback, so
            // it must not be dereferenced until it is found in m_Links.
            bool registered = false;
            for (DisplayLink* current : m_Links)
                registered |= current == link;
            // Read again for each link, because the callbacks before it took time.
            const double now = HostGetTime();
            if (registered && link->m_Valid && link->m_FirstTurn <= turn && link->DueTime() <= now)
                link->Fire(now);
        }

        AcceptInput();
    }

    // Leaves time untouched when it answers false. Paused links count too, so a loop holding one
    // keeps turning. Queued input is due now.
    bool RunLoop::NextDueTime(double& time) const
    {
        bool any = false;
        for (const Task& task : m_Tasks)
        {
            if (!any || task.due < time)
                time = task.due;
            any = true;
        }
        for (const DisplayLink* link : m_Links)
        {
            if (link == nullptr || !link->m_Valid)
                continue;
            const double due = link->DueTime();
            if (!any || due < time)
                time = due;
            any = true;
        }
        if (!m_Inputs.empty())
        {
            const double now = HostGetTime();
            if (!any || now < time)
                time = now;
            any = true;
        }
        return any;
    }

    bool RunLoop::TakeInterrupt()
    {
        if (s_InterruptSignalled == 0)
            return false;
        // Signals that arrive before this point merge into one interrupt.
        s_InterruptSignalled = 0;
        return true;
    }

    void RunLoop::RunLoopUntil(double deadline, bool bounded)
    {
        // A stop made before the loop starts is forgotten; only one made while it runs ends it.
        m_Stopped = false;
        while (!m_Stopped)
        {
            // The interrupt is taken even when no handler is set, so it does not linger until one
            // is.
            if (TakeInterrupt() && m_InterruptHandler != nullptr)
            {
                m_InterruptHandler(m_InterruptData);
                continue;
            }
            double due = 0.0;
            const bool anything = NextDueTime(due);
            if (!anything && !bounded)
                return;  // nothing can happen any more
            // A due time equal to the deadline counts as past it: with both at 10.0 the loop waits
            // until 10.0 and returns without a turn.
            if (bounded && (!anything || due >= deadline))
            {
                if (HostWaitUntil(deadline))
                    return;
                continue;  // a signal: look at it, then wait again
            }
            // Tasks posted for the next turn are due now.
            if (due > HostGetTime() && !HostWaitUntil(due))
                continue;
            RunTurn();
        }
    }

    void RunLoop::Run()
    {
        RunLoopUntil(0.0, false);
    }

    void RunLoop::RunUntil(double clockTime)
    {
        RunLoopUntil(clockTime, true);
    }

    void RunLoop::Stop()
    {
        m_Stopped = true;
    }

    void RunLoop::SignalInterrupt()
    {
        s_InterruptSignalled = 1;
    }

    void RunLoop::SetInputSource(RunLoopTask poll, void* data)
    {
        m_InputSource = poll;
        m_InputSourceData = poll != nullptr ? data : nullptr;
    }

    void RunLoop::SetInterruptHandler(RunLoopTask handler, void* data)
    {
        m_InterruptHandler = handler;
        m_InterruptData = data;
    }

    size_t RunLoop::GetPendingTaskCount() const
    {
        return m_Tasks.size();
    }

    size_t RunLoop::GetPendingInputCount() const
    {
        return m_Inputs.size();
    }

    // The turn count carries on. Links are detached but not invalidated, so they can be added to a
    // loop again.
    void RunLoop::Reset()
    {
        m_Tasks.free_memory();
        m_Inputs.free_memory();
        for (DisplayLink*& link : m_Links)
        {
            if (link != nullptr)
                link->m_Loop = nullptr;
            link = nullptr;
        }
        m_InterruptHandler = nullptr;
        m_InterruptData = nullptr;
        m_InputSource = nullptr;
        m_InputSourceData = nullptr;
        m_Stopped = false;
        s_InterruptSignalled = 0;
    }

    void RunLoop::AddDisplayLink(DisplayLink* link)
    {
        // Does nothing when all slots are taken; AddToRunLoop checks for room first.
        for (DisplayLink*& slot : m_Links)
        {
            if (slot == nullptr)
            {
                slot = link;
                return;
            }
        }
    }

    void RunLoop::RemoveDisplayLink(DisplayLink* link)
    {
        for (DisplayLink*& slot : m_Links)
        {
            if (slot == link)
                slot = nullptr;
        }
    }

    void DispatchAsyncMain(RunLoopTask task, void* data)
    {
        RunLoop::Main().Perform(task, data, 0.0);
    }

    // [SECTION] Display link
    DisplayLink::DisplayLink(RunLoopTask callback, void* target) : m_Callback(callback), m_Target(target)
    {
        if (callback == nullptr)
        {
            ErrorString("DisplayLink: no callback");
            m_Valid = false;
        }
    }

    DisplayLink::~DisplayLink()
    {
        Invalidate();
    }

    bool DisplayLink::AddToRunLoop(RunLoop& loop)
    {
        FAIL_IF_RET(!m_Valid, false, "DisplayLink::AddToRunLoop: the link was invalidated");
        if (m_Loop == &loop)
            return true;
        // Room is checked before the link leaves its old loop, so a refusal leaves it registered
        // where it was.
        bool room = false;
        for (DisplayLink* slot : loop.m_Links)
            room |= slot == nullptr;
        FAIL_IF_RET(!room, false, "DisplayLink::AddToRunLoop: too many display links");
        if (m_Loop != nullptr)
            m_Loop->RemoveDisplayLink(this);
        m_Loop = &loop;
        loop.AddDisplayLink(this);
        // Refresh 0 is due at once; m_FirstTurn alone keeps the link from firing in the turn that
        // is under way.
        m_Origin = HostGetTime();
        m_NextRefresh = 0;
        m_LastRefresh = -1;
        m_FirstTurn = loop.m_Turns + 1;
        return true;
    }

    void DisplayLink::Invalidate()
    {
        if (m_Loop != nullptr)
            m_Loop->RemoveDisplayLink(this);
        m_Loop = nullptr;
        m_Valid = false;
    }

    void DisplayLink::SetFrameInterval(int32_t interval)
    {
        m_Interval = interval < 1 ? 1 : interval;
        // Counts from the last refresh: after refresh 10, a change to interval 3 makes 13 the
        // next. Before the first callback m_LastRefresh is -1 and refresh 0 stays due.
        if (m_LastRefresh >= 0)
            m_NextRefresh = m_LastRefresh + m_Interval;
    }

    void DisplayLink::SetCallbackObserver(RunLoopTask observer, void* data)
    {
        s_CallbackObserver = observer;
        s_CallbackObserverData = data;
    }

    double DisplayLink::DueTime() const
    {
        // With an origin of 2.0, refresh 90 is due at 2.0 + 90 / 60 = 3.5. Multiplying out from
        // the origin keeps rounding errors from adding up.
        return m_Origin + (double)m_NextRefresh / (double)kRefreshRate;
    }

    void DisplayLink::Fire(double now)
    {
        if (m_Paused)
        {
            // The refreshes pass unseen.
            while (DueTime() <= now)
            {
                m_LastRefresh = m_NextRefresh;
                m_NextRefresh += m_Interval;
            }
            return;
        }
        // The count moves on before the callback, so a SetFrameInterval made inside it works from
        // the refresh being fired.
        m_LastRefresh = m_NextRefresh;
        m_NextRefresh += m_Interval;
        ++m_Callbacks;
        m_Callback(m_Target);
        if (s_CallbackObserver != nullptr)
            s_CallbackObserver(s_CallbackObserverData);
        if (!m_Valid)
            return;
        const double after = HostGetTime();
        const double frame = (double)m_Interval / (double)kRefreshRate;
        // At interval 1 a frame is about 0.0167 s. If the next refresh is due at 1.000, a callback
        // ending at 1.010 keeps the count, while one ending at 1.050 restarts it there, with
        // refresh 0 due immediately.
        if (after - DueTime() > frame)
        {
            m_Origin = after;
            m_NextRefresh = 0;
            m_LastRefresh = -1;
        }
    }
}
