#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"

#include <math.h>

#include <set>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"

MORVA_ATTACH_CLASS(DelayedCallManager, 98);

namespace
{
struct DelayedCallRecord
{
    double time;            // due time, in the clock chosen at scheduling
    int32_t earliestFrame;  // -1: any frame
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallFunction call;
    DelayedCallCleanupFunction cleanup;
    InstanceID instanceID;
    int32_t mode;
    int32_t creationStamp;
    uint64_t sequence;      // scheduling order, so that equal times keep it
};

// By time, then by scheduling order: every key is unique, so a walk can find its place
// again by value after foreign code ran. The NaN set orders by sequence alone (NaN times
// compare neither way).
struct RecordLess
{
    bool operator()(const DelayedCallRecord& a, const DelayedCallRecord& b) const
    {
        if (a.time < b.time)
            return true;
        if (b.time < a.time)
            return false;
        return a.sequence < b.sequence;
    }
};

typedef std::set<DelayedCallRecord, RecordLess, LabelledAllocator<DelayedCallRecord, kMemManager>> RecordSet;

// The clock a new record's delay counts from.
double SchedulingClock(int mode)
{
    const TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return 0.0;
    const double fixed = time->GetFixedState().time;
    const double frame = time->GetDynamicState().time;
    switch (mode & (kDelayedCallFixedStep | kDelayedCallFrame))
    {
        case kDelayedCallFixedStep: return fixed;
        case kDelayedCallFrame: return frame;
        case kDelayedCallFixedStep | kDelayedCallFrame: return fixed < frame ? fixed : frame;
        default: return time->GetTime();
    }
}

double CurrentTime()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetTime() : 0.0;
}

int CurrentFrame()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetFrameCount() : 0;
}
}  // namespace

struct DelayedCallStore
{
    RecordSet records;     // ordered by time; the only ones Update walks
    RecordSet nanRecords;  // never due
    RecordSet::iterator cursor = records.end();  // the record the running walk visits next
    uint64_t nextSequence = 0;

    void Insert(DelayedCallRecord& record)
    {
        record.sequence = nextSequence++;
        if (isnan(record.time))
            nanRecords.insert(record);
        else
            records.insert(record);
    }

    // Erases a record of set, keeping the cursor off it; answers the following one.
    RecordSet::iterator Erase(RecordSet& set, RecordSet::iterator it)
    {
        if (&set == &records && cursor == it)
            ++cursor;
        return set.erase(it);
    }

    // Removes every record pred accepts, in order, running each one's clean-up as it goes.
    // A clean-up may schedule or cancel: the walk resumes after the removed record's key.
    template<class Pred>
    void RemoveMatching(RecordSet& set, Pred pred)
    {
        RecordSet::iterator it = set.begin();
        while (it != set.end())
        {
            if (!pred(*it))
            {
                ++it;
                continue;
            }
            const DelayedCallRecord removed = *it;
            it = Erase(set, it);
            if (removed.cleanup != nullptr)
            {
                removed.cleanup(removed.userData);
                it = set.upper_bound(removed);
            }
        }
    }

    template<class Pred>
    bool AnyMatching(const RecordSet& set, Pred pred) const
    {
        for (const DelayedCallRecord& record : set)
        {
            if (pred(record))
                return true;
        }
        return false;
    }
};

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Store(MORVA_NEW(DelayedCallStore, kMemManager)()), m_UpdateStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    MORVA_DELETE(m_Store, kMemManager);
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    Super::CleanupBeforeDestroy();
}

void DelayedCallManager::Schedule(DelayedCallFunction call, InstanceID instanceID, void* userData,
                                  DelayedCallCleanupFunction cleanup, float delay, int mode, float repeatRate)
{
    DelayedCallRecord record;
    record.time = SchedulingClock(mode) + (double)delay;
    record.earliestFrame = (mode & kDelayedCallNotBeforeNextFrame) != 0 ? CurrentFrame() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = call;
    record.cleanup = cleanup;
    record.instanceID = instanceID;
    record.mode = mode;
    record.creationStamp = m_UpdateStamp;
    m_Store->Insert(record);
}

void DelayedCallManager::Update(int mask)
{
    const double now = CurrentTime();
    const int frame = CurrentFrame();
    ++m_UpdateStamp;

    DelayedCallStore& store = *m_Store;
    RecordSet& records = store.records;
    store.cursor = records.begin();
    while (store.cursor != records.end())
    {
        const RecordSet::iterator it = store.cursor;
        if (it->time > now)
            break;  // every later record is later still
        ++store.cursor;

        const DelayedCallRecord& record = *it;
        if ((record.mode & mask) == 0 || record.creationStamp == m_UpdateStamp || record.earliestFrame > frame)
            continue;

        Object* object = Object::IDToPointer(record.instanceID);
        if (object == nullptr)
        {
            const DelayedCallCleanupFunction cleanup = record.cleanup;
            void* const userData = record.userData;
            store.Erase(records, it);
            if (cleanup != nullptr)
                cleanup(userData);
            continue;
        }

        const DelayedCallFunction call = record.call;
        void* const userData = record.userData;
        if (record.repeat)
        {
            DelayedCallRecord next = record;
            next.time += (double)next.repeatRate;
            if ((next.mode & kDelayedCallNotBeforeNextFrame) != 0)
                next.earliestFrame = frame + 1;
            // A rate too small to move the time (or a negative one) would meet the copy again
            // and again: it waits for the next walk instead.
            if (!(next.time > record.time))
                next.creationStamp = m_UpdateStamp;
            store.Insert(next);
            // The copy lies after this record when its time moved on, possibly right after:
            // the walk meets it again while it is still due.
            store.cursor = std::next(it);
            store.Erase(records, it);
            call(object, userData);
        }
        else
        {
            const DelayedCallCleanupFunction cleanup = record.cleanup;
            store.Erase(records, it);
            if (call(object, userData) == 1 && cleanup != nullptr)
                cleanup(userData);
        }
    }
    store.cursor = records.end();
}

void DelayedCallManager::Cancel(InstanceID instanceID, DelayedCallFunction call, DelayedCallMatchFunction match,
                                void* matchData)
{
    auto matches = [&](const DelayedCallRecord& record) {
        return record.instanceID == instanceID && record.call == call &&
               (match == nullptr || match(record.userData, matchData));
    };
    m_Store->RemoveMatching(m_Store->records, matches);
    m_Store->RemoveMatching(m_Store->nanRecords, matches);
}

void DelayedCallManager::CancelEither(InstanceID instanceID, DelayedCallFunction callA, DelayedCallFunction callB)
{
    auto matches = [&](const DelayedCallRecord& record) {
        return record.instanceID == instanceID && (record.call == callA || record.call == callB);
    };
    m_Store->RemoveMatching(m_Store->records, matches);
    m_Store->RemoveMatching(m_Store->nanRecords, matches);
}

bool DelayedCallManager::HasCall(InstanceID instanceID, DelayedCallFunction call, DelayedCallMatchFunction match,
                                 void* matchData) const
{
    auto matches = [&](const DelayedCallRecord& record) {
        return record.instanceID == instanceID && record.call == call &&
               (match == nullptr || match(record.userData, matchData));
    };
    return m_Store->AnyMatching(m_Store->records, matches) || m_Store->AnyMatching(m_Store->nanRecords, matches);
}

void DelayedCallManager::ClearAll()
{
    DelayedCallStore& store = *m_Store;
    // Records that calls schedule from here on are only cleaned up: a call that schedules
    // again cannot keep the clear going.
    const uint64_t firstLate = store.nextSequence;
    while (!store.records.empty() || !store.nanRecords.empty())
    {
        RecordSet& set = !store.records.empty() ? store.records : store.nanRecords;
        const DelayedCallRecord record = *set.begin();
        store.Erase(set, set.begin());
        if ((record.mode & kDelayedCallRunAtClear) != 0 && record.sequence < firstLate)
        {
            if (Object* object = Object::IDToPointer(record.instanceID))
                record.call(object, record.userData);
        }
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
    store.cursor = store.records.end();
}

int DelayedCallManager::GetRecordCount() const
{
    return (int)(m_Store->records.size() + m_Store->nanRecords.size());
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(*GetGameManager(kDelayedCallManagerSlot));
}

namespace
{
    int DestroyDelayedObject(Object* object, void*)
    {
        DestroyObjectImmediate(object);
        return 0;
    }
}

void ScheduleDestroyObject(InstanceID instanceID, float delay)
{
    GameManager* manager = GetGameManagerIfExists(kDelayedCallManagerSlot);
    if (manager == nullptr || !manager->Is<DelayedCallManager>())
        return;
    static_cast<DelayedCallManager*>(manager)->Schedule(&DestroyDelayedObject, instanceID, nullptr, nullptr, delay,
                                                        kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallRunAtClear, 0.0f);
}
