#pragma once
// [SECTION] The main run loop and the display link, in place of the phone's run loop,
// main dispatch queue and display refresh. Main thread only, except
// RunLoop::SignalInterrupt, which a signal handler may call.
//
// A turn of the loop: the tasks that were due when the turn began (first in, first out),
// then every display link whose refresh is due (one callback each), then the input that is
// ready; a task that stops the loop ends its turn there. Between turns the loop waits for the next due time on the host's clock
// (HostShell.h): the real clock sleeps, the virtual clock jumps there.
//
// Index: [SECTION] Run loop, Display link.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

namespace host
{
    typedef void (*RunLoopTask)(void* data);

    class DisplayLink;

    // [SECTION] Run loop
    class RunLoop
    {
    public:
        RunLoop() : m_Tasks(kMemUtility), m_Inputs(kMemUtility) {}
        ~RunLoop();
        RunLoop(const RunLoop&) = delete;
        RunLoop& operator=(const RunLoop&) = delete;

        // The main thread's loop, made on first use.
        static RunLoop& Main();

        // Runs task(data) in the first turn that begins delaySeconds or more from now; a
        // delay of 0 or less is the next turn, never the current one. A null task is refused
        // with an error.
        void Perform(RunLoopTask task, void* data, double delaySeconds = 0.0);
        // An input event that has arrived (a touch, a key): handled by the next AcceptInput,
        // which every turn ends with.
        void QueueInput(RunLoopTask handler, void* data);
        // Handles the input queued so far, without waiting; input queued meanwhile waits for
        // the next call. Answers how many events were handled. The input source, when one is
        // set, is asked first, so that what it has read is handled in the same call.
        int AcceptInput();
        // What reads input from outside (a desktop window's events): poll(data) queues what
        // has arrived and returns without waiting. Null takes it away.
        void SetInputSource(RunLoopTask poll, void* data);

        // One turn at the clock's current time.
        void RunTurn();
        // Turns until Stop(), an interrupt handler stops it, or nothing can happen any more
        // (no task, no running display link, no input). Waits between turns.
        void Run();
        // As Run, but also ends before the first turn that would begin at or after the
        // given clock time; the virtual clock is then left at that time.
        void RunUntil(double clockTime);
        void Stop();
        bool IsStopped() const { return m_Stopped; }

        // Async-signal-safe: asks the loop to run the interrupt handler at its next turn (or
        // at once when it is waiting).
        static void SignalInterrupt();
        void SetInterruptHandler(RunLoopTask handler, void* data);

        size_t GetPendingTaskCount() const;
        size_t GetPendingInputCount() const;
        int64_t GetTurnCount() const { return m_Turns; }
        // Tests: forgets tasks, input, display links, the input source, the interrupt handler
        // and the stop.
        void Reset();

    private:
        friend class DisplayLink;
        struct Task
        {
            RunLoopTask task;
            void* data;
            double due;
            int64_t firstTurn;  // the turn it may run in at the earliest
        };
        struct Input
        {
            RunLoopTask handler;
            void* data;
        };
        void AddDisplayLink(DisplayLink* link);
        void RemoveDisplayLink(DisplayLink* link);
        bool TakeInterrupt();
        // The earliest time anything is due; false when nothing is.
        bool NextDueTime(double& time) const;
        void RunLoopUntil(double deadline, bool bounded);

        dynamic_array<Task> m_Tasks;  // in order of posting
        dynamic_array<Input> m_Inputs;
        enum { kMaxDisplayLinks = 8 };
        DisplayLink* m_Links[kMaxDisplayLinks] = {};
        RunLoopTask m_InterruptHandler = nullptr;
        void* m_InterruptData = nullptr;
        RunLoopTask m_InputSource = nullptr;
        void* m_InputSourceData = nullptr;
        int64_t m_Turns = 0;
        bool m_Stopped = false;
    };

    // The main dispatch queue: task(data) runs in the main run loop's next turn.
    void DispatchAsyncMain(RunLoopTask task, void* data);

    // [SECTION] Display link
    // Calls back on the main run loop at the display's refresh: a 60 Hz base of refreshes
    // counted from when the link was added, firing on every interval-th one. Due times come
    // from the base count, so the pace does not drift; a callback that ends more than one
    // frame interval after the next due refresh starts the count again from then, rather
    // than firing the missed refreshes in a burst. A paused link lets refreshes pass.
    class DisplayLink
    {
    public:
        enum { kRefreshRate = 60 };

        DisplayLink(RunLoopTask callback, void* target);
        ~DisplayLink();  // invalidates
        DisplayLink(const DisplayLink&) = delete;
        DisplayLink& operator=(const DisplayLink&) = delete;

        // The first callback comes at the loop's next turn. Refused (false, logged) when the
        // link was invalidated or the loop holds too many links.
        bool AddToRunLoop(RunLoop& loop);
        // No callback from now on; the loop forgets the link.
        void Invalidate();
        bool IsValid() const { return m_Valid; }

        // Values below 1 are taken as 1. Takes effect from the next refresh.
        void SetFrameInterval(int32_t interval);
        int32_t GetFrameInterval() const { return m_Interval; }
        void SetPaused(bool paused) { m_Paused = paused; }
        bool IsPaused() const { return m_Paused; }

        int64_t GetCallbackCount() const { return m_Callbacks; }
        // Called after every callback of every link (the application counts frames with it).
        static void SetCallbackObserver(RunLoopTask observer, void* data);

    private:
        friend class RunLoop;
        double DueTime() const;
        void Fire(double now);

        RunLoopTask m_Callback;
        void* m_Target;
        RunLoop* m_Loop = nullptr;
        double m_Origin = 0.0;       // clock time of refresh 0
        int64_t m_NextRefresh = 0;   // the refresh the next callback is due at
        int64_t m_LastRefresh = -1;  // the refresh of the last callback (or skip)
        int64_t m_FirstTurn = 0;     // a link added during a turn waits for the next one
        int32_t m_Interval = 1;
        int64_t m_Callbacks = 0;
        bool m_Valid = true;
        bool m_Paused = false;
    };
}
