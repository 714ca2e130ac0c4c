// The process-wide stand-ins for the outside world: the output driver list, armed faults
// and held opens. All are small fixed tables or flags in constant-initialised storage.
#include <string.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    constexpr int kMaxFaults = 32;
    constexpr int kMaxCallName = 48;

    // An entry counts its own matching calls in seen and fires on the call where seen reaches
    // occurrence; it then leaves the table, so it fires once.
    struct Fault
    {
        char call[kMaxCallName];
        Result result;
        int occurrence;
        int seen;
    };

    // Guards the table, its count and each entry's seen. Live entries are always the first
    // s_FaultCount slots, in no fixed order.
    constinit Mutex s_FaultLock;
    constinit Fault s_Faults[kMaxFaults] = {};
    constinit int s_FaultCount = 0;

    constinit Mutex s_DriverLock;
    constinit TestDriver s_Drivers[kMaxTestDrivers] = {};
    constinit int s_DriverCount = 0;
    // Counts calls that set the list, not differences in content, so setting identical drivers
    // still moves it.
    constinit std::atomic<uint32_t> s_DriverListVersion{0};
}  // namespace

// Mirrors s_FaultCount and is written only under s_FaultLock. Being atomic, it can be read without
// taking that lock.
constinit std::atomic<int> g_ArmedFaults{0};

namespace
{
    constinit std::atomic<bool> s_HoldNonBlockingOpens{false};
}  // namespace

bool HoldsNonBlockingOpens() { return s_HoldNonBlockingOpens.load(std::memory_order_acquire); }

namespace
{
    constinit std::atomic<bool> s_RenderOnCallingThread{false};
}  // namespace

bool RendersOnCallingThread() { return s_RenderOnCallingThread.load(std::memory_order_acquire); }

// Returns true and writes *result only when a fault fires; otherwise *result is left untouched.
bool TakeFault(const char* call, Result* result)
{
    Mutex::AutoLock lock(s_FaultLock);
    bool fired = false;
    for (int i = 0; i < s_FaultCount;)
    {
        Fault& fault = s_Faults[i];
        if (strcmp(fault.call, call) != 0)
        {
            ++i;
            continue;
        }
        // The increment comes first so that matching entries keep counting even after another has
        // fired in this call. The >= lets an entry that was due but passed over fire on the next
        // call: two entries armed with occurrence 1 fail calls 1 and 2.
        if (++fault.seen >= fault.occurrence && !fired)
        {
            fired = true;
            *result = fault.result;
            // The last entry fills the gap, so i must not advance: the moved entry has not been
            // examined for this call yet.
            s_Faults[i] = s_Faults[--s_FaultCount];
            g_ArmedFaults.store(s_FaultCount, std::memory_order_relaxed);
            continue;
        }
        ++i;
    }
    return fired;
}

int DriverCount()
{
    Mutex::AutoLock lock(s_DriverLock);
    return s_DriverCount;
}

// Checks the index under the lock because the list can shrink after DriverCount returned. On
// false, *driver is unchanged.
bool ReadDriver(int index, TestDriver* driver)
{
    Mutex::AutoLock lock(s_DriverLock);
    if (index < 0 || index >= s_DriverCount)
        return false;
    *driver = s_Drivers[index];
    return true;
}

uint32_t DriverListVersion() { return s_DriverListVersion.load(std::memory_order_acquire); }
}  // namespace detail

Result Test_SetDrivers(const TestDriver* drivers, int count)
{
    if (count < 0 || count > kMaxTestDrivers || (count > 0 && drivers == nullptr))
        return kErrInvalidParam;
    {
        Mutex::AutoLock lock(detail::s_DriverLock);
        for (int i = 0; i < count; ++i)
        {
            detail::s_Drivers[i] = drivers[i];
            // Cuts a name that fills all 64 bytes to 63 characters, so readers always find a
            // terminator.
            detail::s_Drivers[i].name[sizeof(drivers[i].name) - 1] = '\0';
        }
        detail::s_DriverCount = count;
    }
    // Raised after the new list is in place, so a reader that sees the new version also finds the
    // new drivers.
    detail::s_DriverListVersion.fetch_add(1, std::memory_order_acq_rel);
    return kOk;
}

Result Test_InjectFault(const char* call, Result result, int occurrence)
{
    // Leaves room for the terminator: 47 characters fit, 48 are refused. The strcpy below relies
    // on this.
    if (call == nullptr || occurrence < 1 || strlen(call) >= (size_t)detail::kMaxCallName)
        return kErrInvalidParam;
    Mutex::AutoLock lock(detail::s_FaultLock);
    if (detail::s_FaultCount == detail::kMaxFaults)
        return kErrMemory;
    detail::Fault& fault = detail::s_Faults[detail::s_FaultCount++];
    strcpy(fault.call, call);
    fault.result = result;
    fault.occurrence = occurrence;
    // Slots are reused, so a count left by an earlier fault must be cleared.
    fault.seen = 0;
    detail::g_ArmedFaults.store(detail::s_FaultCount, std::memory_order_relaxed);
    return kOk;
}

void Test_ClearFaults()
{
    Mutex::AutoLock lock(detail::s_FaultLock);
    detail::s_FaultCount = 0;
    detail::g_ArmedFaults.store(0, std::memory_order_relaxed);
}
void Test_RenderOnCallingThread(bool enabled) { detail::s_RenderOnCallingThread.store(enabled, std::memory_order_release); }

void Test_HoldNonBlockingOpens(bool hold) { detail::s_HoldNonBlockingOpens.store(hold, std::memory_order_release); }

Result Test_FinishOpen(Sound* sound, OpenState state)
{
    if (state != kOpenStateReady && state != kOpenStateError)
        return kErrInvalidParam;
    // The wait is per system, so a wake-up may belong to another sound. Each round therefore looks
    // the handle up again and rechecks opening, and a handle that no longer resolves ends the loop
    // with kErrInvalidHandle.
    for (;;)
    {
        detail::SystemImpl* s;
        {
            // The inner block releases this lock before the wait.
            detail::HandleLock lock(sound, detail::kHandleSound);
            s = lock.System();
            if (s == nullptr)
                return kErrInvalidHandle;
            detail::SoundRecord* record = s->SoundFor(lock.Bits());
            if (record == nullptr)
                return kErrInvalidHandle;
            if (!record->opening)
            {
                record->openState = state == kOpenStateError ? kOpenStateError : (record->held ? record->heldState : state);
                // An open that failed by itself keeps its own error; only a successful one is
                // given kErrFormat.
                if (state == kOpenStateError && record->openResult == kOk)
                    record->openResult = kErrFormat;
                record->held = false;
                return kOk;
            }
        }
        // The loader signals after every open it finishes.
        s->openFinished.Wait();
    }
}
}  // namespace soundkit
