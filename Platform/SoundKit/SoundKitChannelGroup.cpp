// Channel groups: a tree under the master group (index 0). Children and channels are kept
// in the order they joined; the mixer reads the tree only under stateLock.
#include <string.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // Keeps channel groups as a tree and gives each one a pair of DSP units, so the order of the
    // tree and the path of the sound are two structures that must change together. Records live in
    // one array that can move when it grows, so parents, siblings and channels are linked by
    // index, with -1 for none. Handles carry a generation that changes on release. The setters
    // store a group's own values only, and ComputeGroupMemo combines them with those of its
    // ancestors.
    constexpr int kMasterGroupIndex = 0;

    // Doubles the group table, for example from 16 to 32 records. Both new arrays are allocated
    // before either old one is freed, so a failure leaves the table as it was. On success, a
    // GroupRecord pointer or reference taken earlier no longer points into the table.
    bool GrowGroups(SystemImpl& s)
    {
        int capacity = s.groupCapacity * 2;
        // An index has to fit into a handle, so the table stops growing at this limit.
        if (capacity > (int)kMaxObjectIndex)
            return false;
        GroupRecord* groups = KitAllocateArray<GroupRecord>((size_t)capacity, kMemoryNormal, "System::createChannelGroup");
        int* chain = KitAllocateArray<int>((size_t)capacity, kMemoryNormal, "System::createChannelGroup");
        if (groups == nullptr || chain == nullptr)
        {
            KitFree(groups, "System::createChannelGroup");
            KitFree(chain, "System::createChannelGroup");
            return false;
        }
        memset(groups, 0, sizeof(GroupRecord) * (size_t)capacity);
        // Only the records are copied. The chain array is working space that ComputeGroupMemo
        // fills before reading, and it grows too because a climb can be as long as the number of
        // groups.
        memcpy(groups, s.groups, sizeof(GroupRecord) * (size_t)s.groupCapacity);
        KitFree(s.groups, "System::createChannelGroup");
        KitFree(s.groupChain, "System::createChannelGroup");
        s.groups = groups;
        s.groupChain = chain;
        s.groupCapacity = capacity;
        return true;
    }

    // Finds the group under the handle's lock. The index is meaningful only when group is not
    // null, and lock must stay the first member because the other two are initialised from it.
    struct GroupAccess
    {
        HandleLock lock;
        GroupRecord* group;
        int index;
        explicit GroupAccess(const ChannelGroup* handle)
            : lock(handle, kHandleGroup),
              group(lock.System() != nullptr ? lock.System()->GroupFor(lock.Bits()) : nullptr),
              index((int)lock.Bits().index)
        {
        }
    };
}  // namespace

// Builds a group with its name and units and returns its index, or -1 on failure. The index is
// only looked at to begin with, and is taken from the free list or the high-water mark after the
// rest has succeeded, so a failed call uses up no record.
int SystemImpl::CreateGroup(const char* name)
{
    int index;
    if (freeGroupHead != 0)
    {
        index = freeGroupHead - 1;
    }
    else
    {
        if (groupHighWater == groupCapacity && !GrowGroups(*this))
            return -1;
        index = groupHighWater;
    }
    // A null name is stored as an empty string, which lets getName measure the name without a null
    // test.
    size_t length = name != nullptr ? strlen(name) : 0;
    char* copy = static_cast<char*>(KitAllocate(length + 1, kMemoryNormal, "System::createChannelGroup"));
    if (copy == nullptr)
        return -1;
    memcpy(copy, name != nullptr ? name : "", length);
    copy[length] = '\0';
    // The group's units: mixing unit → head → the master's mixing unit (the master's head
    // feeds the output unit). Nothing is kept unless all of them could be made.
    const int parentUnit = index == kMasterGroupIndex ? outputUnit : groups[kMasterGroupIndex].mixUnit;
    // Each step runs only if the one before it succeeded, and passes -1 on otherwise. Testing the
    // last result is therefore enough to catch a failure at any step.
    const int mix = CreateUnit(kDSPKindGroupMix, kDSPTypeUnknown, 0);
    const int head = mix >= 0 ? CreateUnit(kDSPKindGroupHead, kDSPTypeUnknown, 0) : -1;
    const int inner = head >= 0 ? Connect(mix, head, 1.0f, -1) : -1;
    const int tree = inner >= 0 ? Connect(head, parentUnit, 1.0f, -1) : -1;
    if (tree < 0)
    {
        if (mix >= 0)
            FreeUnitNow(mix);
        if (head >= 0)
            FreeUnitNow(head);
        KitFree(copy, "System::createChannelGroup");
        return -1;
    }
    // This has to come before the memset below, which would wipe the nextFree link that is read
    // here.
    if (index == groupHighWater)
        ++groupHighWater;
    else
        freeGroupHead = groups[index].nextFree;

    GroupRecord& g = groups[index];
    memset(&g, 0, sizeof(g));
    g.generation = NewGeneration();
    g.live = true;
    g.name = copy;
    // The master keeps -1 as its parent. Walks up the tree rely on that to stop.
    g.parent = -1;
    g.firstChild = g.lastChild = g.prevSibling = g.nextSibling = -1;
    g.firstChannel = g.lastChannel = -1;
    g.volume = g.pitch = g.audibility = 1.0f;
    g.mixUnit = mix;
    g.headUnit = head;
    // The connection from the head to its parent is remembered so that AttachGroupHead can later
    // move it instead of making a new one.
    g.treeConnection = tree;
    dsps[mix].group = dsps[head].group = index;
    if (index != kMasterGroupIndex)
        LinkGroupToParent(index, kMasterGroupIndex);
    return index;
}

// Redirects the group's sound into the parent's mixing unit, and leaves the sibling lists alone.
// Moving an existing connection reports success, so false is possible only when there was none and
// a new one couldn't be made.
bool SystemImpl::AttachGroupHead(int group, int parent)
{
    GroupRecord& g = groups[group];
    const int target = groups[parent].mixUnit;
    if (g.treeConnection >= 0)
    {
        MoveConnection(g.treeConnection, target);
        return true;
    }
    g.treeConnection = Connect(g.headUnit, target, 1.0f, -1);
    return g.treeConnection >= 0;
}

GroupRecord* SystemImpl::GroupFor(const HandleBits& bits)
{
    if (!initialised || bits.index >= (uint32_t)groupHighWater)
        return nullptr;
    GroupRecord& g = groups[bits.index];
    return g.live && g.generation == bits.generation ? &g : nullptr;
}

ChannelGroup* SystemImpl::GroupHandle(int group) const
{
    return MakeHandle<ChannelGroup>(kHandleGroup, registrySlot, (uint32_t)group, groups[group].generation);
}

// Appends the group to the parent's list of children. The group must already be unlinked, because
// its old sibling links are overwritten without repairing the neighbours. Adding 7 to children 2
// and 5 gives 2, 5, 7.
void SystemImpl::LinkGroupToParent(int group, int parent)
{
    GroupRecord& g = groups[group];
    GroupRecord& p = groups[parent];
    g.parent = parent;
    g.prevSibling = p.lastChild;
    g.nextSibling = -1;
    if (p.lastChild >= 0)
        groups[p.lastChild].nextSibling = group;
    else
        p.firstChild = group;
    p.lastChild = group;
    ++p.numGroups;
}

// Joins the neighbours on both sides, or moves the parent's first or last index when there is no
// neighbour. A group without a parent is left as it is, so the call can be repeated.
void SystemImpl::UnlinkGroupFromParent(int group)
{
    GroupRecord& g = groups[group];
    if (g.parent < 0)
        return;
    GroupRecord& p = groups[g.parent];
    if (g.prevSibling >= 0)
        groups[g.prevSibling].nextSibling = g.nextSibling;
    else
        p.firstChild = g.nextSibling;
    if (g.nextSibling >= 0)
        groups[g.nextSibling].prevSibling = g.prevSibling;
    else
        p.lastChild = g.prevSibling;
    --p.numGroups;
    g.parent = g.prevSibling = g.nextSibling = -1;
}

// Appends the slot to the group's channel list, under the same rule as for groups: unlink first,
// or the former list keeps pointing at this slot.
void SystemImpl::LinkChannelToGroup(int slot, int group)
{
    ChannelSlot& c = channels[slot];
    GroupRecord& g = groups[group];
    c.group = group;
    c.prevInGroup = g.lastChannel;
    c.nextInGroup = -1;
    if (g.lastChannel >= 0)
        channels[g.lastChannel].nextInGroup = slot;
    else
        g.firstChannel = slot;
    g.lastChannel = slot;
    ++g.numChannels;
}

void SystemImpl::UnlinkChannelFromGroup(int slot)
{
    ChannelSlot& c = channels[slot];
    if (c.group < 0)
        return;
    GroupRecord& g = groups[c.group];
    if (c.prevInGroup >= 0)
        channels[c.prevInGroup].nextInGroup = c.nextInGroup;
    else
        g.firstChannel = c.nextInGroup;
    if (c.nextInGroup >= 0)
        channels[c.nextInGroup].prevInGroup = c.prevInGroup;
    else
        g.lastChannel = c.prevInGroup;
    --g.numChannels;
    c.group = c.prevInGroup = c.nextInGroup = -1;
}

void SystemImpl::ComputeGroupMemo(int group)
{
    // Climb to the nearest group already done this round, then fill the chain downwards.
    int count = 0;
    int g = group;
    while (g >= 0 && groups[g].memoStamp != memoStamp)
    {
        groupChain[count++] = g;
        g = groups[g].parent;
    }
    float volume = 1.0f, pitch = 1.0f, audibility = 1.0f;
    bool mute = false;
    // g is negative when the climb passed the root, and the neutral values then stand. Otherwise
    // it names a group stamped in this round, whose stored results already include its ancestors.
    if (g >= 0)
    {
        volume = groups[g].effectiveVolume;
        pitch = groups[g].effectivePitch;
        audibility = groups[g].effectiveAudibility;
        mute = groups[g].effectiveMute;
    }
    for (int i = count - 1; i >= 0; --i)
    {
        GroupRecord& r = groups[groupChain[i]];
        volume *= r.volume;
        pitch *= r.pitch;
        audibility *= r.audibility;
        // Mute is inherited: a muted ancestor mutes all groups below it, whatever their own flag
        // says.
        mute = mute || r.mute;
        r.effectiveVolume = volume;
        r.effectivePitch = pitch;
        r.effectiveAudibility = audibility;
        r.effectiveMute = mute;
        r.memoStamp = memoStamp;
    }
}
}  // namespace detail

using namespace detail;

// [SECTION] Creating
Result System::getMasterChannelGroup(ChannelGroup** channelGroup)
{
    SOUNDKIT_FAULT_POINT("System::getMasterChannelGroup");
    if (channelGroup == nullptr)
        return kErrInvalidParam;
    *channelGroup = nullptr;
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (!s->initialised)
        return kErrUninitialized;
    *channelGroup = s->GroupHandle(kMasterGroupIndex);
    return kOk;
}

Result System::createChannelGroup(const char* name, ChannelGroup** channelGroup)
{
    SOUNDKIT_FAULT_POINT("System::createChannelGroup");
    if (channelGroup == nullptr)
        return kErrInvalidParam;
    *channelGroup = nullptr;
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (!s->initialised)
        return kErrUninitialized;
    int index = s->CreateGroup(name);
    // Each failure in CreateGroup comes back as a memory error, including a table that has reached
    // its index limit.
    if (index < 0)
        return kErrMemory;
    *channelGroup = s->GroupHandle(index);
    return kOk;
}

// [SECTION] ChannelGroup
Result ChannelGroup::release()
{
    // Releases a group without stopping its channels. Children and channels move to the master,
    // the record goes onto the free list, and the two units are freed after the lock scope has
    // closed. The master itself can't be released, since it is where everything else falls back
    // to.
    SOUNDKIT_FAULT_POINT("ChannelGroup::release");
    SystemImpl* system;
    int mix, head;
    uint32_t mixGeneration, headGeneration;
    {
        GroupAccess a(this);
        if (a.group == nullptr)
            return kErrInvalidHandle;
        if (a.index == kMasterGroupIndex)
            return kErrInvalidParam;
        SystemImpl& s = *a.lock.System();
        if (s.IsRenderingThread())
            return kErrInvalidParam;
        // Taking the first child each time shortens the list until it is empty. Children 3 and 4
        // end up last in the master's list, still in that order.
        while (a.group->firstChild >= 0)
        {
            int child = a.group->firstChild;
            s.UnlinkGroupFromParent(child);
            s.LinkGroupToParent(child, kMasterGroupIndex);
            // The child's link is moved, not remade, so this never needs memory.
            s.AttachGroupHead(child, kMasterGroupIndex);
        }
        while (a.group->firstChannel >= 0)
        {
            int slot = a.group->firstChannel;
            s.UnlinkChannelFromGroup(slot);
            s.LinkChannelToGroup(slot, kMasterGroupIndex);
        }
        s.UnlinkGroupFromParent(a.index);
        mix = a.group->mixUnit;
        head = a.group->headUnit;
        // The unit indices and generations are copied while the lock is held, because the record
        // may be reused as soon as it is on the free list.
        mixGeneration = s.dsps[mix].generation;
        headGeneration = s.dsps[head].generation;
        s.DisconnectUnit(mix, true, true);
        s.DisconnectUnit(head, true, true);
        s.dsps[mix].releasing = s.dsps[head].releasing = true;
        KitFree(a.group->name, "ChannelGroup::release");
        a.group->name = nullptr;
        a.group->live = false;
        // A new generation turns the remaining handles to this group stale, even after the record
        // is live again. The index goes onto the free list plus 1, so that 0 can mean empty.
        a.group->generation = NewGeneration();
        a.group->nextFree = s.freeGroupHead;
        s.freeGroupHead = a.index + 1;
        system = &s;
    }
    system->FreeUnitAfterBlock(mix, mixGeneration);
    system->FreeUnitAfterBlock(head, headGeneration);
    return kOk;
}

// Moves a group, with all that hangs below it, under this one. If group 3 sits under group 2,
// adding 2 to 3 is refused, because the climb from 3 reaches 2. Adding a group to its present
// parent is allowed and makes it the last child.
Result ChannelGroup::addGroup(ChannelGroup* group)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::addGroup");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    SystemImpl& s = *a.lock.System();
    HandleBits childBits = DecodeHandle(group);
    // Both groups must belong to the same system. That also means the lock taken for this group
    // covers the child's record.
    if (childBits.kind != kHandleGroup || childBits.system != s.registrySlot)
        return kErrInvalidHandle;
    GroupRecord* child = s.GroupFor(childBits);
    if (child == nullptr)
        return kErrInvalidHandle;
    int childIndex = (int)childBits.index;
    if (childIndex == kMasterGroupIndex)
        return kErrInvalidParam;
    // A group under itself or under one of its own descendants would make a cycle.
    for (int g = a.index; g >= 0; g = s.groups[g].parent)
        if (g == childIndex)
            return kErrInvalidParam;
    // So would a head that units already carry from this group's mixing unit.
    if (s.FeedsInto(a.group->mixUnit, child->headUnit))
        return kErrDspConnection;
    // The sound path goes first because it is the step that can fail. The lists are still
    // untouched at that point, so an error leaves the group under its old parent.
    if (!s.AttachGroupHead(childIndex, a.index))
        return kErrMemory;
    s.UnlinkGroupFromParent(childIndex);
    s.LinkGroupToParent(childIndex, a.index);
    return kOk;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getParentGroup");
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    // The master has no parent: the caller gets a null group together with kOk.
    if (a.group->parent >= 0)
        *group = a.lock.System()->GroupHandle(a.group->parent);
    return kOk;
}

Result ChannelGroup::setVolume(float volume)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::setVolume");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    // As for channels, this test must precede the clamp, which would let NaN through.
    if (!IsFinite(volume))
        return kErrInvalidFloat;
    a.group->volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return kOk;
}

Result ChannelGroup::getVolume(float* volume)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getVolume");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = a.group->volume;
    return kOk;
}

Result ChannelGroup::setMute(bool mute)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::setMute");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    a.group->mute = mute;
    return kOk;
}

Result ChannelGroup::getMute(bool* mute)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getMute");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = a.group->mute;
    return kOk;
}

Result ChannelGroup::setPitch(float pitch)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::setPitch");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (!IsFinite(pitch))
        return kErrInvalidFloat;
    // Only the lower bound is enforced, so factors above 1 are kept and multiply down the tree.
    a.group->pitch = pitch < 0.0f ? 0.0f : pitch;
    return kOk;
}

Result ChannelGroup::getPitch(float* pitch)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getPitch");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (pitch == nullptr)
        return kErrInvalidParam;
    *pitch = a.group->pitch;
    return kOk;
}

Result ChannelGroup::setAudibilityFactor(float factor)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::setAudibilityFactor");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (!IsFinite(factor))
        return kErrInvalidFloat;
    // Negative factors become 0, and there is no upper limit, unlike volume.
    a.group->audibility = factor < 0.0f ? 0.0f : factor;
    return kOk;
}

// Counts the channels directly in this group, not those in groups below it.
Result ChannelGroup::getNumChannels(int* numChannels)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getNumChannels");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (numChannels == nullptr)
        return kErrInvalidParam;
    *numChannels = a.group->numChannels;
    return kOk;
}

Result ChannelGroup::getChannel(int index, Channel** channel)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getChannel");
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (index < 0 || index >= a.group->numChannels)
        return kErrInvalidParam;
    SystemImpl& s = *a.lock.System();
    int slot = a.group->firstChannel;
    // Walks the list from its head, so the cost grows with the index. The range check above
    // guarantees that each link followed is a real slot. Indices shift when a channel ends or
    // changes group.
    for (int i = 0; i < index; ++i)
        slot = s.channels[slot].nextInGroup;
    *channel = s.ChannelHandle(slot);
    return kOk;
}

Result ChannelGroup::getNumGroups(int* numGroups)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getNumGroups");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (numGroups == nullptr)
        return kErrInvalidParam;
    *numGroups = a.group->numGroups;
    return kOk;
}

Result ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getGroup");
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (index < 0 || index >= a.group->numGroups)
        return kErrInvalidParam;
    SystemImpl& s = *a.lock.System();
    int child = a.group->firstChild;
    // Follows sibling links in joining order, so the same index can name another group after a
    // release or a move.
    for (int i = 0; i < index; ++i)
        child = s.groups[child].nextSibling;
    *group = s.GroupHandle(child);
    return kOk;
}

Result ChannelGroup::getName(char* name, int nameLength)
{
    SOUNDKIT_FAULT_POINT("ChannelGroup::getName");
    GroupAccess a(this);
    if (a.group == nullptr)
        return kErrInvalidHandle;
    if (name == nullptr || nameLength <= 0)
        return kErrInvalidParam;
    size_t length = strlen(a.group->name);
    // A long name is cut to leave room for the terminator: "Ambience" with a length of 4 gives
    // "Amb". Since nameLength is at least 1 here, the subtraction can't wrap around, and a length
    // of 1 yields an empty string.
    if (length > (size_t)nameLength - 1)
        length = (size_t)nameLength - 1;
    memcpy(name, a.group->name, length);
    name[length] = '\0';
    return kOk;
}
}  // namespace soundkit
