#pragma once
// [SECTION] The kit's worker interface: a task is three words the caller never interprets;
// a thread group runs one task per worker and returns when all are done (IThreadGroup::
// Execute). The engine implements the group over its own threads.

#include <stdint.h>

namespace gikit
{
    class ITaskCancel
    {
    public:
        virtual bool IsCancelled() = 0;
    protected:
        ~ITaskCancel() {}
    };

    // Returns true while more work is left.
    using TaskFunction = bool (*)(void* data);

    struct Task
    {
        TaskFunction m_Function = nullptr;
        void* m_Data = nullptr;
        ITaskCancel* m_Cancel = nullptr;  // optional
    };
    static_assert(sizeof(Task) == 3 * sizeof(void*));

    // Calls the task's function while it reports more work, stopping early when its
    // cancellation object answers true. A task without a function does nothing.
    void RunTask(const Task& task);

    class IThreadGroup
    {
    public:
        virtual void Release() = 0;
        virtual ~IThreadGroup() {}
        virtual void Start() = 0;
        virtual void Stop() = 0;
        virtual int32_t GetNumThreads() = 0;
        // tasks: GetNumThreads() records, one per worker; blocks until every one is done.
        virtual void Execute(const Task* tasks) = 0;
    };
}
