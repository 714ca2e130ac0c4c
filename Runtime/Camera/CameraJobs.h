#pragma once
// [SECTION] How the camera area runs its culling, flattening and light jobs: on the job
// system when it has workers, else inline on the calling thread (deterministic tests, a
// program without workers), each job then the combine step, in order.

#include "Runtime/Core/Jobs/JobTypes.h"

// function(userData, i) for i in 0..count-1, then combine(userData) once (when not null),
// after dependsOn (null or a cleared fence: none). Count 0 runs nothing, not even the
// combine, and leaves fence cleared.
void ScheduleCameraJobs(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* combine,
                        const JobFence* dependsOn);
// True when ScheduleCameraJobs runs inline.
bool CameraJobsRunInline();
