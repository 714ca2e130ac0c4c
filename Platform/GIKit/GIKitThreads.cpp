/*
 * Calls a task's function in a loop, checking for cancellation after each call, not before.
 */
#include "Platform/GIKit/GIKitThreads.h"

namespace gikit
{
    void RunTask(const Task& task)
    {
        if (!task.m_Function)
            return;
        while (task.m_Function(task.m_Data))
        {
            if (task.m_Cancel && task.m_Cancel->IsCancelled())
                return;
        }
    }
}
