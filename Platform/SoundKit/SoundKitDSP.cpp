// DSP units and connections: the tables, the graph edits (connect, disconnect, insert,
// remove), creating and releasing units, and the DSP, DSPConnection and addDSP calls. The
// mixer reads the graph only under stateLock, when it takes a block (SoundKitGraph.cpp).
#include <stdio.h>
#include <string.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // The first growth of either table gives 32 slots; each later one doubles the capacity, so a
    // table goes 32, 64, 128 and on up to the index limit.
    constexpr int kInitialDspCapacity = 32;
    constexpr int kInitialConnectionCapacity = 32;

    // Resetting the plan to a fresh value after the frees leaves no stale pointers or capacities
    // behind, which ReleaseAllUnits needs since the same system can grow its tables again.
    void FreePlanArrays(Plan& plan)
    {
        KitFree(plan.steps, "DSP graph");
        KitFree(plan.inputs, "DSP graph");
        KitFree(plan.stack, "DSP graph");
        plan = Plan();
    }

    // The result is held to kMaxObjectIndex, because a handle has to carry the index. At that
    // limit it returns the capacity it was given, and GrowTable takes that as a full table.
    int GrownCapacity(int capacity, int initial)
    {
        int grown = capacity == 0 ? initial : capacity * 2;
        return grown > (int)kMaxObjectIndex ? (int)kMaxObjectIndex : grown;
    }

    // One table grows into fresh arrays; the walk stack and the spare plan grow with it,
    // and nothing changes unless all of them could be had.
    template<class Record>
    bool GrowTable(SystemImpl& s, Record*& table, int& capacity, int initial, bool units)
    {
        // table and capacity are references to members of s, so assigning them below changes the
        // system itself.
        int grown = GrownCapacity(capacity, initial);
        if (grown <= capacity)
            return false;
        // The new arrays are had before anything is touched. Only the unit table needs a new walk
        // stack, as FeedsInto pushes each unit at most once and so needs one entry per unit.
        Record* fresh = KitAllocateArray<Record>((size_t)grown, kMemoryNormal, "DSP graph");
        int* stack = units ? KitAllocateArray<int>((size_t)grown, kMemoryNormal, "DSP graph") : nullptr;
        if (fresh == nullptr || (units && stack == nullptr))
        {
            KitFree(fresh, "DSP graph");
            KitFree(stack, "DSP graph");
            return false;
        }
        // Zeroed slots read as not live. The copy is skipped on the first growth, when table is
        // still null and must not be handed to memcpy.
        memset(fresh, 0, sizeof(Record) * (size_t)grown);
        if (capacity != 0)
            memcpy(fresh, table, sizeof(Record) * (size_t)capacity);
        // The new table and capacity go in before GrowSpare runs, because it sizes the spare plan
        // from the system's capacities. The old values are kept so that a failure can put them
        // back.
        Record* old = table;
        int oldCapacity = capacity;
        table = fresh;
        capacity = grown;
        if (!s.GrowSpare())
        {
            // GrowSpare leaves the old spare in place when it fails, so restoring these two fields
            // brings back the whole earlier state.
            table = old;
            capacity = oldCapacity;
            KitFree(fresh, "DSP graph");
            KitFree(stack, "DSP graph");
            return false;
        }
        // Nothing can fail from here on. Record pointers and references taken before the growth
        // now dangle, so callers carry indices across it. A unit's render block is a separate
        // allocation and does not move.
        KitFree(old, "DSP graph");
        if (units)
        {
            // The old stack's contents are dropped without a copy, since they mean nothing outside
            // a single FeedsInto call.
            KitFree(s.walkStack, "DSP graph");
            s.walkStack = stack;
        }
        return true;
    }

    // One float for each output channel of each sample in a block: 1024 samples on 2 channels take
    // 2048 floats.
    size_t BlockFloats(const SystemImpl& s) { return (size_t)s.blockLength * (size_t)s.outputChannels; }

    // These kinds get an output buffer of their own in CreateUnit; the others have just the input
    // buffer.
    bool Processes(DSPKind kind) { return kind == kDSPKindCustom || kind == kDSPKindBuiltin || kind == kDSPKindGlobalReverb; }

    // Units of these kinds cannot be released or added to a group through the public calls. The
    // global reverb is among them although it processes sound.
    bool OwnedByKit(DSPKind kind) { return kind != kDSPKindCustom && kind != kDSPKindBuiltin; }

    // CreateUnit also calls this on a render block that is only partly built. It zeroes the block
    // first, so buffers that were never allocated are null here rather than garbage.
    void FreeRender(DSPRender* render)
    {
        if (render == nullptr)
            return;
        FreeEffect(*render);
        KitFree(render->in, "DSP::release");
        KitFree(render->out, "DSP::release");
        KitFree(render->generated, "DSP::release");
        KitFree(render, "DSP::release");
    }

    // Puts a connection into the input list of the unit named by its output field, which must be
    // set already. A negative before appends; otherwise the connection goes in front of that one,
    // which must be in the same list. With inputs A, B and before = B the list becomes A, new, B.
    void LinkInput(SystemImpl& s, int connection, int before)
    {
        ConnectionRecord& c = s.connections[connection];
        DSPRecord& out = s.dsps[c.output];
        if (before < 0)
        {
            c.prevInput = out.lastInput;
            c.nextInput = -1;
            if (out.lastInput >= 0)
                s.connections[out.lastInput].nextInput = connection;
            else
                out.firstInput = connection;
            out.lastInput = connection;
        }
        else
        {
            // b.prevInput is overwritten last, because the new connection and the neighbour on its
            // left are both linked from its old value.
            ConnectionRecord& b = s.connections[before];
            c.prevInput = b.prevInput;
            c.nextInput = before;
            if (b.prevInput >= 0)
                s.connections[b.prevInput].nextInput = connection;
            else
                out.firstInput = connection;
            b.prevInput = connection;
        }
        // The count has to match the list length exactly: getInput checks its index against it and
        // remove works out the room it needs from it.
        ++out.numInputs;
    }

    // Appends to the source unit's output list, so outputs stand in the order in which they were
    // linked. There is no choice of place here, unlike for inputs.
    void LinkOutput(SystemImpl& s, int connection)
    {
        ConnectionRecord& c = s.connections[connection];
        DSPRecord& in = s.dsps[c.input];
        c.prevOutput = in.lastOutput;
        c.nextOutput = -1;
        if (in.lastOutput >= 0)
            s.connections[in.lastOutput].nextOutput = connection;
        else
            in.firstOutput = connection;
        in.lastOutput = connection;
        ++in.numOutputs;
    }

    // Joins the two neighbours, or moves the list's first or last mark when there is no neighbour
    // on that side. The output field must still name the unit whose list holds the connection.
    void UnlinkInput(SystemImpl& s, int connection)
    {
        ConnectionRecord& c = s.connections[connection];
        DSPRecord& out = s.dsps[c.output];
        if (c.prevInput >= 0)
            s.connections[c.prevInput].nextInput = c.nextInput;
        else
            out.firstInput = c.nextInput;
        if (c.nextInput >= 0)
            s.connections[c.nextInput].prevInput = c.prevInput;
        else
            out.lastInput = c.prevInput;
        --out.numInputs;
        // Cleared links keep a detached record from pointing into a list it has left. The record
        // stays live, so MoveConnection can link it again.
        c.prevInput = c.nextInput = -1;
    }

    // The same on the source's side: the input field must still name the unit whose output list is
    // being changed.
    void UnlinkOutput(SystemImpl& s, int connection)
    {
        ConnectionRecord& c = s.connections[connection];
        DSPRecord& in = s.dsps[c.input];
        if (c.prevOutput >= 0)
            s.connections[c.prevOutput].nextOutput = c.nextOutput;
        else
            in.firstOutput = c.nextOutput;
        if (c.nextOutput >= 0)
            s.connections[c.nextOutput].prevOutput = c.prevOutput;
        else
            in.lastOutput = c.prevOutput;
        --in.numOutputs;
        c.prevOutput = c.nextOutput = -1;
    }

    // A group's tree connection is the head's link to its parent; cutting it by hand leaves
    // the group outside the tree's audio until it is added to a group again.
    void ForgetTreeConnection(SystemImpl& s, int connection)
    {
        const ConnectionRecord& c = s.connections[connection];
        const DSPRecord& head = s.dsps[c.input];
        // A head may have other outputs besides its tree connection, so the index is compared and
        // cutting one of those leaves the group's record alone.
        if (head.kind == kDSPKindGroupHead && head.group >= 0 && s.groups[head.group].treeConnection == connection)
            s.groups[head.group].treeConnection = -1;
    }

    // Resolves a DSP handle and keeps the lock for as long as the object lives. unit is null for a
    // bad or stale handle, and it may be used only within that lifetime, because a table growth or
    // a release can follow once the lock is gone.
    struct DSPAccess
    {
        // Members are initialised in the order they are declared, so lock has to stay first: unit
        // and index are both worked out from it.
        HandleLock lock;
        DSPRecord* unit;
        // Taken straight from the handle's bits, so it names a slot only when unit is not null.
        int index;
        explicit DSPAccess(const DSP* handle)
            : lock(handle, kHandleDSP),
              unit(lock.System() != nullptr ? lock.System()->DSPFor(lock.Bits()) : nullptr),
              index((int)lock.Bits().index)
        {
        }
    };

    // The connection counterpart of DSPAccess, under the same rule: the pointer is good only while
    // the object lives, and lock must stay the first member.
    struct ConnectionAccess
    {
        HandleLock lock;
        ConnectionRecord* connection;
        explicit ConnectionAccess(const DSPConnection* handle)
            : lock(handle, kHandleConnection),
              connection(lock.System() != nullptr ? lock.System()->ConnectionFor(lock.Bits()) : nullptr)
        {
        }
    };

    // The unit a handle names in the same system and that may be connected, or -1.
    int UnitOf(SystemImpl& s, const DSP* handle)
    {
        // The system check matters because an index from another system's handle could land on an
        // unrelated unit in this one's table. A unit being released gives -1 too, so nothing can
        // be linked to it once release has cut its connections.
        HandleBits bits = DecodeHandle(handle);
        if (bits.kind != kHandleDSP || bits.system != s.registrySlot)
            return -1;
        DSPRecord* d = s.DSPFor(bits);
        return d != nullptr && !d->releasing ? (int)bits.index : -1;
    }

    // The destination must hold 32 bytes. At most 31 characters are kept, so a 40 character name
    // loses its last 9, and the terminator is always written.
    void CopyName(char* to, const char* from)
    {
        size_t length = 0;
        while (length < 31 && from[length] != '\0')
            ++length;
        memcpy(to, from, length);
        to[length] = '\0';
    }

    // Stops the channel that plays a unit, with END, on the caller's thread.
    void StopPlayingChannel(SystemImpl& s, int unit)
    {
        int slot;
        uint32_t generation;
        {
            Mutex::AutoLock lock(s.stateLock);
            // The caller has let go of the lock before coming here, so the system may have been
            // closed and its tables freed in the meantime.
            if (!s.initialised || unit >= s.dspHighWater)
                return;
            slot = s.dsps[unit].playingChannel;
            if (slot < 0)
                return;
            // The lock is dropped before the channel is ended, and the slot could be given to
            // another sound in between. The generation goes along to say which use of the slot is
            // meant.
            generation = s.channels[slot].generation;
        }
        s.EndChannelNow(slot, generation);
    }
}  // namespace

// [SECTION] Tables
DSPRecord* SystemImpl::DSPFor(const HandleBits& bits)
{
    // The bounds check comes before the table is read, and a closed system answers null because
    // its tables are gone.
    if (!initialised || bits.index >= (uint32_t)dspHighWater)
        return nullptr;
    // A unit being released still answers (the block in flight and its release callback
    // may ask for its user data); only connecting it is refused.
    DSPRecord& d = dsps[bits.index];
    // Freeing a unit changes its generation, so an old handle fails here even after its slot has
    // been taken by a new unit.
    return d.live && d.generation == bits.generation ? &d : nullptr;
}

// Works as DSPFor does: a connection that was cut gets a new generation, and handles to it stop
// resolving at once.
ConnectionRecord* SystemImpl::ConnectionFor(const HandleBits& bits)
{
    if (!initialised || bits.index >= (uint32_t)connectionHighWater)
        return nullptr;
    ConnectionRecord& c = connections[bits.index];
    return c.live && c.generation == bits.generation ? &c : nullptr;
}

System* SystemImpl::SystemHandle() const { return MakeHandle<System>(kHandleSystem, registrySlot, 0, generation); }

// The handle carries the slot's generation as it stands now, so it must be made after CreateUnit
// has set that and it goes stale when the unit is freed. The index is not checked.
DSP* SystemImpl::DSPHandle(int unit) const
{
    return MakeHandle<DSP>(kHandleDSP, registrySlot, (uint32_t)unit, dsps[unit].generation);
}

DSPConnection* SystemImpl::ConnectionHandle(int connection) const
{
    return MakeHandle<DSPConnection>(kHandleConnection, registrySlot, (uint32_t)connection,
                                     connections[connection].generation);
}

// Replaces the spare plan with one that fits the present capacities: a step and a stack entry for
// each unit, an input for each connection. GrowTable calls it after changing a capacity. On
// failure the earlier spare is kept.
bool SystemImpl::GrowSpare()
{
    Plan fresh;
    fresh.unitCapacity = dspCapacity;
    fresh.connectionCapacity = connectionCapacity;
    // One table can still be empty while the other grows, as when the first unit is made before
    // there are connections, so at least one element is asked for.
    fresh.steps = KitAllocateArray<PlanStep>((size_t)(dspCapacity > 0 ? dspCapacity : 1), kMemoryNormal, "DSP graph");
    fresh.inputs = KitAllocateArray<PlanInput>((size_t)(connectionCapacity > 0 ? connectionCapacity : 1), kMemoryNormal,
                                               "DSP graph");
    fresh.stack = KitAllocateArray<int>((size_t)(dspCapacity > 0 ? dspCapacity : 1), kMemoryNormal, "DSP graph");
    if (fresh.steps == nullptr || fresh.inputs == nullptr || fresh.stack == nullptr)
    {
        FreePlanArrays(fresh);
        return false;
    }
    FreePlanArrays(spare);
    spare = fresh;
    return true;
}

// The flag is tested first, so a thread id left from an earlier block is not compared when nothing
// is rendering.
bool SystemImpl::IsRenderingThread() const { return rendering && Thread::EqualsCurrentThreadID(renderThread); }

// Returns the index of a new, unconnected unit, or -1. Table room and buffers are secured before a
// slot is taken, so a failure leaves no half-made record, though the table may stay larger. The
// caller must hold the lock.
int SystemImpl::CreateUnit(DSPKind kind, DSPType type, int channelCount)
{
    // Growth is needed only when there is no freed slot to reuse and the used range has reached
    // the end of the table.
    if (freeDspHead == 0 && dspHighWater == dspCapacity &&
        !GrowTable(*this, dsps, dspCapacity, kInitialDspCapacity, true))
        return -1;
    const size_t floats = BlockFloats(*this);
    DSPRender* render = KitAllocateArray<DSPRender>(1, kMemoryNormal, "System::createDSP");
    if (render == nullptr)
        return -1;
    // Zeroing comes before the first buffer is allocated, so that FreeRender can clean up after a
    // failure at any later step.
    memset(render, 0, sizeof(DSPRender));
    render->kind = kind;
    render->type = type;
    render->in = KitAllocateArray<float>(floats, kMemoryDspBuffer, "System::createDSP");
    bool ok = render->in != nullptr;
    if (ok && Processes(kind))
    {
        render->out = KitAllocateArray<float>(floats, kMemoryDspBuffer, "System::createDSP");
        ok = render->out != nullptr;
    }
    // The global reverb is built as an SFX reverb whatever type was passed; a built-in unit uses
    // its own type.
    if (ok && kind == kDSPKindGlobalReverb)
        ok = CreateEffect(*render, kDSPTypeSfxReverb, sampleRate, outputChannels);
    else if (ok && kind == kDSPKindBuiltin)
        ok = CreateEffect(*render, type, sampleRate, outputChannels);
    if (!ok)
    {
        FreeRender(render);
        return -1;
    }
    // The input buffer starts as silence.
    memset(render->in, 0, floats * sizeof(float));

    int index;
    if (freeDspHead != 0)
    {
        // The free list stores index plus one, so 0 can mean empty: a head of 5 stands for slot 4.
        // A zeroed system therefore starts with an empty list.
        index = freeDspHead - 1;
        freeDspHead = dsps[index].nextFree;
    }
    else
    {
        index = dspHighWater++;
    }
    DSPRecord& d = dsps[index];
    // This wipes everything the slot's last user left. Index fields then need an explicit -1
    // below, because 0 is a valid slot.
    memset(&d, 0, sizeof(d));
    d.generation = NewGeneration();
    d.live = true;
    d.kind = kind;
    d.type = type;
    d.channels = channelCount;
    d.active = true;
    d.group = -1;
    d.playingChannel = -1;
    d.firstInput = d.lastInput = d.firstOutput = d.lastOutput = -1;
    d.render = render;
    const char* name = kind == kDSPKindGroupMix    ? "Group Mix"
                       : kind == kDSPKindGroupHead ? "Group Head"
                       : kind == kDSPKindOutput    ? "Output"
                       : kind == kDSPKindGlobalReverb ? "SFX Reverb"
                       : kind == kDSPKindBuiltin   ? BuiltinName(type)
                                                   : "";
    CopyName(d.name, name);
    if (kind == kDSPKindBuiltin)
    {
        // Built-in units keep their values in the record itself, starting from the defaults.
        // Custom units get separately allocated arrays from createDSP, and for other kinds the
        // count stays 0.
        d.numParameters = BuiltinParameterCount(type);
        for (int i = 0; i < d.numParameters; ++i)
            d.params[i] = BuiltinParameter(type, i).defaultValue;
    }
    // Callbacks find their unit through this handle. It comes last because it needs both the slot
    // and its new generation.
    render->state.instance = DSPHandle(index);
    return index;
}

// Frees a unit at once, so the caller must hold stateLock. A slot that is not live is skipped,
// which lets ReleaseAllUnits call this for the whole used range.
void SystemImpl::FreeUnitNow(int unit)
{
    DSPRecord& d = dsps[unit];
    if (!d.live)
        return;
    // Neighbours must lose their links to this unit before its slot goes to the free list, or they
    // would feed whatever unit takes the slot next.
    DisconnectUnit(unit, true, true);
    FreeRender(d.render);
    KitFree(d.paramDescs, "DSP::release");
    KitFree(d.values, "DSP::release");
    d.render = nullptr;
    d.paramDescs = nullptr;
    d.values = nullptr;
    d.live = false;
    d.releasing = false;
    // A new generation makes every handle to the old unit stale. The slot then becomes the free
    // list's head, so it is the first to be reused.
    d.generation = NewGeneration();
    d.nextFree = freeDspHead;
    freeDspHead = unit + 1;
}

// Frees a unit that the mixer may be using, in three steps: cut it from the graph under stateLock,
// wait for the block in flight, then free it. The generation is checked both times because the
// unit may be gone by then.
void SystemImpl::FreeUnitAfterBlock(int unit, uint32_t unitGeneration)
{
    {
        Mutex::AutoLock lock(stateLock);
        if (!initialised || dsps[unit].generation != unitGeneration)
            return;
        DisconnectUnit(unit, true, true);
        // The mark keeps UnitOf from accepting the unit while the lock is open for the wait.
        dsps[unit].releasing = true;
    }
    {
        // The block in flight may still read the unit; the next take leaves it out.
        Mutex::AutoLock render(renderLock);
    }
    Mutex::AutoLock lock(stateLock);
    // Another caller may have freed the unit during the wait, or the system may have closed. A
    // changed generation means this slot is no longer ours to free.
    if (initialised && dsps[unit].generation == unitGeneration)
        FreeUnitNow(unit);
}

void SystemImpl::ReleaseAllUnits()
{
    // Custom units hear their release first, each outside the lock, handle still valid.
    for (int i = 0;; ++i)
    {
        DSPReleaseCallback release = nullptr;
        DSPState* state = nullptr;
        {
            Mutex::AutoLock lock(stateLock);
            // The bound is read anew on each pass, because the lock is open during callbacks and
            // the table may have changed.
            if (i >= dspHighWater)
                break;
            DSPRecord& d = dsps[i];
            if (!d.live || d.kind != kDSPKindCustom)
                continue;
            DisconnectUnit(i, true, true);
            release = d.release;
            // This points into the unit's own render block, so it stays good outside the lock even
            // if the unit table is moved by a growth.
            state = &d.render->state;
            // With the callback cleared, a DSP::release on the same unit from inside it finds none
            // and does not call it a second time.
            d.release = nullptr;
        }
        if (release != nullptr)
            release(state);
    }
    // Units go before the tables, because freeing one walks its connections to unlink them.
    Mutex::AutoLock lock(stateLock);
    for (int i = 0; i < dspHighWater; ++i)
        FreeUnitNow(i);
    KitFree(dsps, "System::close");
    KitFree(connections, "System::close");
    KitFree(walkStack, "System::close");
    KitFree(reverbs, "System::close");
    FreePlanArrays(plan);
    FreePlanArrays(spare);
    dsps = nullptr;
    connections = nullptr;
    walkStack = nullptr;
    reverbs = nullptr;
    // Zero capacities make the next growth start from the initial size, and zero high-water marks
    // make lookups by old handles fail on their bounds check.
    dspCapacity = dspHighWater = freeDspHead = 0;
    connectionCapacity = connectionHighWater = freeConnectionHead = 0;
    reverbCapacity = reverbHighWater = freeReverbHead = 0;
    outputUnit = globalReverbUnit = -1;
}

// [SECTION] Connections
int SystemImpl::Connect(int input, int output, float mix, int before)
{
    // Returns the new connection's index, or -1 with the graph unchanged. Loops and repeated pairs
    // are not looked for here; a caller that could close a loop has to check first, as addInput
    // does. Growth can move the table, so no ConnectionRecord reference may be held across this
    // call.
    if (freeConnectionHead == 0 && connectionHighWater == connectionCapacity &&
        !GrowTable(*this, connections, connectionCapacity, kInitialConnectionCapacity, false))
        return -1;
    int index;
    if (freeConnectionHead != 0)
    {
        index = freeConnectionHead - 1;
        freeConnectionHead = connections[index].nextFree;
    }
    else
    {
        index = connectionHighWater++;
    }
    ConnectionRecord& c = connections[index];
    memset(&c, 0, sizeof(c));
    c.generation = NewGeneration();
    c.live = true;
    c.input = input;
    c.output = output;
    c.mix = mix;
    // Both calls read the record's ends to find the lists, so input and output must be set before
    // them.
    LinkInput(*this, index, before);
    LinkOutput(*this, index);
    return index;
}

// A connection that is already cut is ignored. Otherwise it leaves both lists and its slot goes to
// the free list.
void SystemImpl::Disconnect(int connection)
{
    ConnectionRecord& c = connections[connection];
    if (!c.live)
        return;
    // This has to come first, while the record still names its source unit.
    ForgetTreeConnection(*this, connection);
    UnlinkInput(*this, connection);
    UnlinkOutput(*this, connection);
    c.live = false;
    // Any DSPConnection handle to this link is stale from here on, even once the slot is in use
    // again.
    c.generation = NewGeneration();
    c.nextFree = freeConnectionHead;
    freeConnectionHead = connection + 1;
}

// Gives a connection a new destination and keeps its index, generation and mix, as well as its
// place among the source's outputs. Handles to it and a group's treeConnection therefore stay
// right, which cutting and connecting again would not allow.
void SystemImpl::MoveConnection(int connection, int output)
{
    UnlinkInput(*this, connection);
    // The field changes between the two calls: the first must find the old unit's list, the second
    // the new one's.
    connections[connection].output = output;
    LinkInput(*this, connection, -1);
}

// Disconnect takes the first entry out of the list, so the head is read again each time round
// instead of following a next link that has just been cleared.
void SystemImpl::DisconnectUnit(int unit, bool inputs, bool outputs)
{
    while (inputs && dsps[unit].firstInput >= 0)
        Disconnect(dsps[unit].firstInput);
    while (outputs && dsps[unit].firstOutput >= 0)
        Disconnect(dsps[unit].firstOutput);
}

// Tells whether sound from one unit reaches another, by a depth-first walk along the outputs. A
// unit counts as reaching itself. The stack belongs to the system, so two walks must not overlap.
bool SystemImpl::FeedsInto(int from, int to)
{
    // A new stamp marks all units as unvisited without touching them. 0 is skipped because a
    // freshly made record holds it and would look visited.
    if (++walkStamp == 0)
        walkStamp = 1;
    int top = 0;
    walkStack[top++] = from;
    dsps[from].stamp = walkStamp;
    while (top > 0)
    {
        int unit = walkStack[--top];
        if (unit == to)
            return true;
        for (int c = dsps[unit].firstOutput; c >= 0; c = connections[c].nextOutput)
        {
            int next = connections[c].output;
            if (dsps[next].stamp != walkStamp)
            {
                // Stamping on the push rather than the pop keeps a unit from being pushed twice.
                // If A feeds B and C and both feed D, D goes on the stack once, so one entry per
                // unit is enough.
                dsps[next].stamp = walkStamp;
                walkStack[top++] = next;
            }
        }
    }
    return false;
}
}  // namespace detail

using namespace detail;

// [SECTION] Creating
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    SOUNDKIT_FAULT_POINT("System::createDSP");
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    // A null parameter list is accepted only together with a count of zero.
    if (description == nullptr || description->channels < 0 || description->channels > kMaxInputChannels ||
        description->numparameters < 0 || (description->numparameters > 0 && description->paramdesc == nullptr))
        return kErrInvalidParam;
    const int count = description->numparameters;
    SystemImpl* s;
    int unit;
    DSPCreateCallback create;
    DSPState* state;
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        if (s == nullptr)
            return kErrInvalidHandle;
        if (!s->initialised)
            return kErrUninitialized;
        DSPParameterDesc* descs = nullptr;
        float* values = nullptr;
        if (count > 0)
        {
            // The unit keeps copies of its own, so the caller's description need not outlive this
            // call. Until they are stored in the record, each failure path has to free them.
            descs = KitAllocateArray<DSPParameterDesc>((size_t)count, kMemoryNormal, "System::createDSP");
            values = KitAllocateArray<float>((size_t)count, kMemoryNormal, "System::createDSP");
            if (descs == nullptr || values == nullptr)
            {
                KitFree(descs, "System::createDSP");
                KitFree(values, "System::createDSP");
                return kErrMemory;
            }
            memcpy(descs, description->paramdesc, sizeof(DSPParameterDesc) * (size_t)count);
            for (int i = 0; i < count; ++i)
                values[i] = descs[i].defaultval;
        }
        unit = s->CreateUnit(kDSPKindCustom, kDSPTypeUnknown, description->channels);
        if (unit < 0)
        {
            KitFree(descs, "System::createDSP");
            KitFree(values, "System::createDSP");
            return kErrMemory;
        }
        DSPRecord& d = s->dsps[unit];
        // The fixed-size copy with a forced terminator lets the description fill all 32 bytes of
        // its name without one; CopyName then has an end to find.
        char name[32];
        memcpy(name, description->name, sizeof(name));
        name[31] = '\0';
        CopyName(d.name, name);
        d.version = description->version;
        d.create = description->create;
        d.release = description->release;
        d.reset = description->reset;
        d.setposition = description->setposition;
        d.setparameter = description->setparameter;
        d.getparameter = description->getparameter;
        d.numParameters = count;
        d.paramDescs = descs;
        d.values = values;
        d.userData = description->userdata;
        d.render->read = description->read;
        create = d.create;
        // Both are taken out here for the call below, which runs after the lock is released. The
        // state is in the render block, which a table growth does not move.
        state = &d.render->state;
        *dsp = s->DSPHandle(unit);
    }
    // The callback runs outside the lock, so it can call into the kit, and the handle in its state
    // is already valid.
    if (create != nullptr)
    {
        Result result = create(state);
        if (result != kOk)
        {
            *dsp = nullptr;
            // When create fails, the unit is freed without its release callback and the caller
            // gets the callback's own result. The system is checked again because the lock was
            // open meanwhile.
            Mutex::AutoLock lock(s->stateLock);
            if (s->initialised)
                s->FreeUnitNow(unit);
            return result;
        }
    }
    return kOk;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    SOUNDKIT_FAULT_POINT("System::createDSPByType");
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (!s->initialised)
        return kErrUninitialized;
    // A negative count marks a type that has no built-in unit. Zero parameters would be accepted.
    if (BuiltinParameterCount(type) < 0)
        return kErrUnsupported;
    int unit = s->CreateUnit(kDSPKindBuiltin, type, 0);
    if (unit < 0)
        return kErrMemory;
    *dsp = s->DSPHandle(unit);
    return kOk;
}

// [SECTION] ChannelGroup's units
Result ChannelGroup::getDSPHead(DSP** dsp)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getDSPHead");
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    HandleLock lock(this, kHandleGroup);
    SystemImpl* s = lock.System();
    GroupRecord* g = s != nullptr ? s->GroupFor(lock.Bits()) : nullptr;
    // A group handle is resolved first, so a stale one gives an error and a null unit.
    if (g == nullptr)
        return kErrInvalidHandle;
    *dsp = s->DSPHandle(g->headUnit);
    return kOk;
}

Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    // Puts the unit between the group's head and all that fed it. With A and B feeding the head,
    // adding X gives A, B > X > head; adding Y next gives A, B > X > Y > head. The unit added last
    // is thus nearest the head.
    SOUNDKIT_FAULT_POINT("ChannelGroup::addDSP");
    if (connection != nullptr)
        *connection = nullptr;
    HandleLock lock(this, kHandleGroup);
    SystemImpl* s = lock.System();
    GroupRecord* g = s != nullptr ? s->GroupFor(lock.Bits()) : nullptr;
    if (g == nullptr)
        return kErrInvalidHandle;
    int unit = UnitOf(*s, dsp);
    if (unit < 0)
        return kErrInvalidHandle;
    DSPRecord& d = s->dsps[unit];
    if (OwnedByKit(d.kind))
        return kErrInvalidParam;
    // A unit with no links at all cannot close a loop, so no FeedsInto walk is needed here.
    if (d.numInputs != 0 || d.numOutputs != 0 || d.playingChannel >= 0)
        return kErrDspInUse;
    const int head = g->headUnit;
    // The link to the head comes first: when there is no room for it nothing has moved.
    int link = s->Connect(unit, head, 1.0f, s->dsps[head].firstInput);
    if (link < 0)
        return kErrMemory;
    // Whatever fed the head now feeds the new unit, in the same order and at the same mixes.
    for (int c = s->dsps[head].firstInput; c >= 0;)
    {
        // The next link is read before the move, because MoveConnection appends the connection to
        // another list and resets it.
        int next = s->connections[c].nextInput;
        if (c != link)
            s->MoveConnection(c, unit);
        c = next;
    }
    if (connection != nullptr)
        *connection = s->ConnectionHandle(link);
    return kOk;
}

// [SECTION] DSP
Result DSP::release()
{
    // Releases in stages: end the channel that plays the unit, cut and mark it, wait for the block
    // in flight, call the release callback, then free it. The lock is open between stages, so
    // index and generation are carried along instead of a record pointer.
    SOUNDKIT_FAULT_POINT("DSP::release");
    SystemImpl* s;
    int unit;
    uint32_t generation;
    {
        DSPAccess a(this);
        if (a.unit == nullptr || a.unit->releasing)
            return kErrInvalidHandle;
        if (OwnedByKit(a.unit->kind))
            return kErrInvalidParam;
        s = a.lock.System();
        // Waiting for the block from the thread that is rendering it would mean waiting for
        // itself.
        if (s->IsRenderingThread())
            return kErrInvalidParam;
        unit = a.index;
        generation = a.unit->generation;
    }
    // This takes the lock itself and may run the END callback, so it must come after the access
    // object above has let go.
    StopPlayingChannel(*s, unit);
    DSPReleaseCallback release = nullptr;
    DSPState* state = nullptr;
    {
        Mutex::AutoLock lock(s->stateLock);
        // The END callback or another thread may have released the unit or closed the system since
        // the first check.
        if (!s->initialised || s->dsps[unit].generation != generation || !s->dsps[unit].live)
            return kErrInvalidHandle;
        s->DisconnectUnit(unit, true, true);
        s->dsps[unit].releasing = true;
        release = s->dsps[unit].release;
        state = &s->dsps[unit].render->state;
    }
    {
        // Waits for a block that still reads the unit.
        Mutex::AutoLock render(s->renderLock);
    }
    // The handle still reads as valid inside the callback (it may clear its user data).
    if (release != nullptr)
        release(state);
    // The callback ran without the lock, so the slot is freed only if it still holds the same
    // unit.
    Mutex::AutoLock lock(s->stateLock);
    if (s->initialised && s->dsps[unit].generation == generation)
        s->FreeUnitNow(unit);
    return kOk;
}

Result DSP::getSystemObject(System** system)
{
    SOUNDKIT_FAULT_POINT("DSP::getSystemObject");
    if (system == nullptr)
        return kErrInvalidParam;
    *system = nullptr;
    DSPAccess a(this);
    // A unit being released is still accepted, so its release callback can ask for its system.
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    *system = a.lock.System()->SystemHandle();
    return kOk;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    SOUNDKIT_FAULT_POINT("DSP::addInput");
    if (connection != nullptr)
        *connection = nullptr;
    DSPAccess a(this);
    if (a.unit == nullptr || a.unit->releasing)
        return kErrInvalidHandle;
    SystemImpl& s = *a.lock.System();
    int from = UnitOf(s, input);
    if (from < 0)
        return kErrInvalidHandle;
    // A unit that a channel is playing cannot be linked by hand, on either end.
    if (s.dsps[from].playingChannel >= 0 || a.unit->playingChannel >= 0)
        return kErrDspInUse;
    // If this unit already feeds the new input, directly or through others, the link would close a
    // loop. With A feeding B and B feeding C, A.addInput(C) is refused. A second link between the
    // same pair in the same direction is allowed and counts as one more input.
    if (from == a.index || s.FeedsInto(a.index, from))
        return kErrDspConnection;
    int c = s.Connect(from, a.index, 1.0f, -1);
    if (c < 0)
        return kErrMemory;
    if (connection != nullptr)
        *connection = s.ConnectionHandle(c);
    return kOk;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
    SOUNDKIT_FAULT_POINT("DSP::disconnectAll");
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    // Cutting a group head's outputs this way also clears the group's tree connection, through
    // Disconnect.
    a.lock.System()->DisconnectUnit(a.index, inputs, outputs);
    return kOk;
}

Result DSP::remove()
{
    // Takes the unit out of the chain and links each of its inputs to each of its outputs. The
    // unit stays alive and can be connected again.
    SOUNDKIT_FAULT_POINT("DSP::remove");
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    SystemImpl& s = *a.lock.System();
    const int unit = a.index;
    // New links take the place of the unit's output connections, before each of them, so
    // the downstream units keep their inputs' order. Room for all of them is made first.
    const int needed = s.dsps[unit].numInputs * s.dsps[unit].numOutputs;
    int spareRoom = 0;
    // The free list holds index plus one, hence f - 1 and the end at 0.
    for (int f = s.freeConnectionHead; f != 0; f = s.connections[f - 1].nextFree)
        ++spareRoom;
    // One doubling may not be enough. With a full table of 32 and 100 links needed, 64 gives room
    // for 32, 128 for 96 and 256 for 224. If a growth fails, no link has been changed yet.
    while (spareRoom + (s.connectionCapacity - s.connectionHighWater) < needed)
    {
        if (!GrowTable(s, s.connections, s.connectionCapacity, kInitialConnectionCapacity, false))
            return kErrMemory;
    }
    for (int out = s.dsps[unit].firstOutput; out >= 0;)
    {
        const int nextOut = s.connections[out].nextOutput;
        const int target = s.connections[out].output;
        const float outMix = s.connections[out].mix;
        // The two mixes multiply so the level stays the same: 0.5 into the unit and 0.8 out of it
        // become 0.4. Inputs A and B land before out in the target's list as A, B, out, so they
        // hold its position when it is cut. Room was made above, so these calls do not fail or
        // move the table.
        for (int in = s.dsps[unit].firstInput; in >= 0; in = s.connections[in].nextInput)
            s.Connect(s.connections[in].input, target, s.connections[in].mix * outMix, out);
        out = nextOut;
    }
    // The old links are cut last, because the loop walks them and uses them as insertion points.
    // Their handles go stale here.
    s.DisconnectUnit(unit, true, true);
    return kOk;
}

Result DSP::getNumInputs(int* numInputs)
{
    SOUNDKIT_FAULT_POINT("DSP::getNumInputs");
    if (numInputs == nullptr)
        return kErrInvalidParam;
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    *numInputs = a.unit->numInputs;
    return kOk;
}

Result DSP::getInput(int index, DSP** input, DSPConnection** inputConnection)
{
    SOUNDKIT_FAULT_POINT("DSP::getInput");
    // Either result may be left out by passing null, and both are cleared before any check, so a
    // failed call does not leave old pointers in them.
    if (input != nullptr)
        *input = nullptr;
    if (inputConnection != nullptr)
        *inputConnection = nullptr;
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    // The count equals the list length, so the walk below cannot run off the end.
    if (index < 0 || index >= a.unit->numInputs)
        return kErrInvalidParam;
    SystemImpl& s = *a.lock.System();
    // The list is walked from its head, so an index is only good until the inputs change.
    int c = a.unit->firstInput;
    for (int i = 0; i < index; ++i)
        c = s.connections[c].nextInput;
    if (input != nullptr)
        *input = s.DSPHandle(s.connections[c].input);
    if (inputConnection != nullptr)
        *inputConnection = s.ConnectionHandle(c);
    return kOk;
}

Result DSP::getOutput(int index, DSP** output, DSPConnection** outputConnection)
{
    SOUNDKIT_FAULT_POINT("DSP::getOutput");
    if (output != nullptr)
        *output = nullptr;
    if (outputConnection != nullptr)
        *outputConnection = nullptr;
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    if (index < 0 || index >= a.unit->numOutputs)
        return kErrInvalidParam;
    SystemImpl& s = *a.lock.System();
    // Outputs come in the order they were linked, and a connection that addDSP moved keeps its
    // place here.
    int c = a.unit->firstOutput;
    for (int i = 0; i < index; ++i)
        c = s.connections[c].nextOutput;
    if (output != nullptr)
        *output = s.DSPHandle(s.connections[c].output);
    if (outputConnection != nullptr)
        *outputConnection = s.ConnectionHandle(c);
    return kOk;
}

Result DSP::setActive(bool active)
{
    SOUNDKIT_FAULT_POINT("DSP::setActive");
    DSPResetCallback reset = nullptr;
    DSPState* state = nullptr;
    {
        DSPAccess a(this);
        if (a.unit == nullptr)
            return kErrInvalidHandle;
        // Only the change from inactive to active asks for a reset; setting a unit active again
        // leaves its state alone.
        if (active && !a.unit->active)
        {
            a.unit->resetPending = true;
            reset = a.unit->reset;
            state = &a.unit->render->state;
        }
        a.unit->active = active;
    }
    // Called outside the lock, so the callback may use the unit's other calls.
    if (reset != nullptr)
        reset(state);
    return kOk;
}

Result DSP::getActive(bool* active)
{
    SOUNDKIT_FAULT_POINT("DSP::getActive");
    if (active == nullptr)
        return kErrInvalidParam;
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    *active = a.unit->active;
    return kOk;
}

Result DSP::setBypass(bool bypass)
{
    SOUNDKIT_FAULT_POINT("DSP::setBypass");
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    // Just the flag changes. Unlike setActive, turning bypass off does not reset the unit.
    a.unit->bypass = bypass;
    return kOk;
}

Result DSP::getBypass(bool* bypass)
{
    SOUNDKIT_FAULT_POINT("DSP::getBypass");
    if (bypass == nullptr)
        return kErrInvalidParam;
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    *bypass = a.unit->bypass;
    return kOk;
}

Result DSP::setParameter(int index, float value)
{
    SOUNDKIT_FAULT_POINT("DSP::setParameter");
    // NaN would fail both comparisons of the clamps below and be stored as it is, so it is turned
    // away here.
    if (!IsFinite(value))
        return kErrInvalidFloat;
    DSPSetParamCallback callback = nullptr;
    DSPState* state = nullptr;
    {
        DSPAccess a(this);
        if (a.unit == nullptr)
            return kErrInvalidHandle;
        DSPRecord& d = *a.unit;
        if (index < 0 || index >= d.numParameters)
            return kErrInvalidParam;
        if (d.kind == kDSPKindBuiltin)
        {
            const ParameterRange& range = BuiltinParameter(d.type, index);
            // Values outside the range are clamped without an error: with a range of 0 to 1, 1.5
            // is stored as 1.
            d.params[index] = value < range.min ? range.min : (value > range.max ? range.max : value);
            return kOk;
        }
        const DSPParameterDesc& desc = d.paramDescs[index];
        // A description whose min is above its max has no usable range, and the value then passes
        // unclamped.
        if (desc.min <= desc.max)
            value = value < desc.min ? desc.min : (value > desc.max ? desc.max : value);
        // The clamped value is what gets stored and also what the callback receives. It stays
        // stored even if the callback returns an error.
        d.values[index] = value;
        callback = d.setparameter;
        state = &d.render->state;
    }
    return callback != nullptr ? callback(state, index, value) : kOk;
}

Result DSP::getParameter(int index, float* value, char* valueString, int valueStringLength)
{
    SOUNDKIT_FAULT_POINT("DSP::getParameter");
    // A length of 0 would wrap around in the size_t subtraction further down, so a string buffer
    // needs at least one byte.
    if (valueString != nullptr && valueStringLength <= 0)
        return kErrInvalidParam;
    float stored;
    DSPGetParamCallback callback = nullptr;
    DSPState* state = nullptr;
    {
        DSPAccess a(this);
        if (a.unit == nullptr)
            return kErrInvalidHandle;
        DSPRecord& d = *a.unit;
        if (index < 0 || index >= d.numParameters)
            return kErrInvalidParam;
        if (d.kind == kDSPKindBuiltin)
        {
            stored = d.params[index];
        }
        else
        {
            stored = d.values[index];
            // The callback is given the stored value to start from and may replace it; without a
            // callback the stored value is the answer.
            callback = d.getparameter;
            state = &d.render->state;
        }
    }
    // A callback has these 16 bytes for its text. The array starts zeroed, so a callback that
    // writes nothing yields no stray characters.
    char text[16] = {};
    Result result = kOk;
    if (callback != nullptr)
        result = callback(state, index, &stored, text);
    else
        snprintf(text, sizeof(text), "%.2f", (double)stored);
    // Ends the text even when the callback filled the whole array, so strlen below stays inside
    // it.
    text[sizeof(text) - 1] = '\0';
    // Value and text are handed out even when the callback reports an error, and its result is
    // returned with them.
    if (value != nullptr)
        *value = stored;
    if (valueString != nullptr)
    {
        size_t length = strlen(text);
        // Text that is too long is cut to fit with its terminator: 12.50 in a 4 byte buffer
        // becomes 12. with the point as its last character.
        if (length > (size_t)valueStringLength - 1)
            length = (size_t)valueStringLength - 1;
        memcpy(valueString, text, length);
        valueString[length] = '\0';
    }
    return result;
}

Result DSP::getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight)
{
    SOUNDKIT_FAULT_POINT("DSP::getInfo");
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    // The whole name array is copied, not just up to the terminator, so the caller's buffer must
    // be as large as that field however short the name is.
    if (name != nullptr)
        memcpy(name, a.unit->name, sizeof(a.unit->name));
    if (version != nullptr)
        *version = a.unit->version;
    if (channels != nullptr)
        *channels = a.unit->channels;
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return kOk;
}

Result DSP::setUserData(void* userData)
{
    SOUNDKIT_FAULT_POINT("DSP::setUserData");
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    // The pointer is only stored; freeing the unit does not free what it points to, so that stays
    // with the caller. It can still be set from the release callback.
    a.unit->userData = userData;
    return kOk;
}

Result DSP::getUserData(void** userData)
{
    SOUNDKIT_FAULT_POINT("DSP::getUserData");
    if (userData == nullptr)
        return kErrInvalidParam;
    // This still answers during release, so the release callback can fetch its data before the
    // unit goes.
    DSPAccess a(this);
    if (a.unit == nullptr)
        return kErrInvalidHandle;
    *userData = a.unit->userData;
    return kOk;
}

// [SECTION] DSPConnection
Result DSPConnection::setMix(float volume)
{
    SOUNDKIT_FAULT_POINT("DSPConnection::setMix");
    if (!IsFinite(volume))
        return kErrInvalidFloat;
    ConnectionAccess a(this);
    if (a.connection == nullptr)
        return kErrInvalidHandle;
    // There is no clamp, so negative volumes and those above 1 are kept. The mixer picks the value
    // up when it next takes a block.
    a.connection->mix = volume;
    return kOk;
}

Result DSPConnection::getMix(float* volume)
{
    SOUNDKIT_FAULT_POINT("DSPConnection::getMix");
    if (volume == nullptr)
        return kErrInvalidParam;
    // A link that remove made reports the product of the two mixes it replaced. The handles of
    // those two no longer resolve.
    ConnectionAccess a(this);
    if (a.connection == nullptr)
        return kErrInvalidHandle;
    *volume = a.connection->mix;
    return kOk;
}
}  // namespace soundkit
