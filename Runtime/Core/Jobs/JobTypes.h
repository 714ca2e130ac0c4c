#pragma once
// [SECTION] Job handles and function types
// Light on purpose: every subsystem that runs work in parallel includes this.

#include <stdint.h>

struct JobGroup;  // a set of jobs scheduled together; recycled through a pool (JobQueue.h)

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);

// The completion handle of a scheduled group: the group and the version it reaches when
// done. Group versions only grow, so a fence stays answerable after its group was
// recycled and reused. A cleared fence (null, 0) holds no job. Constructing one clears it
// without waiting. Owned by one thread at a time.
struct JobFence
{
    JobFence() : group(nullptr), version(0) {}
    JobFence(JobGroup* g, int32_t v) : group(g), version(v) {}

    bool HoldsJob() const { return group != nullptr; }

    JobGroup* group;
    int32_t version;
};

// Scheduling flags accepted by every schedule call.
enum JobScheduleFlags : int
{
    kJobScheduleQueued = 0,        // a worker starts the group from the pending queue
    kJobScheduleDirect = 1,        // the calling thread makes the jobs ready at once
    kJobScheduleNoDependency = 2,  // not even the queue's global dependency
};
