/*
 * Runs a batch of camera jobs followed by an optional combine step, on the job system when it has
 * worker threads and otherwise in index order on the calling thread.
 */
#include "Runtime/Camera/CameraJobs.h"

#include "Runtime/Core/Jobs/Jobs.h"

bool CameraJobsRunInline()
{
    return GetJobQueue() == nullptr || GetJobQueueThreadCount() == 0;
}

void ScheduleCameraJobs(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* combine,
                        const JobFence* dependsOn)
{
    if (count <= 0)
    {
        // Waits for work the fence may still hold, so the caller gets it back cleared although
        // nothing is scheduled.
        SyncFence(fence);
        return;
    }
    if (CameraJobsRunInline())
    {
        // Without workers no fence holds a job: what this depends on is done.
        SyncFence(fence);
        for (int i = 0; i < count; ++i)
            function(userData, (unsigned)i);
        if (combine != nullptr)
            combine(userData);
        return;
    }
    if (dependsOn != nullptr)
        ScheduleJobForEachDepends(fence, function, userData, count, *dependsOn, combine);
    else
        ScheduleJobForEach(fence, function, userData, count, combine);
}
