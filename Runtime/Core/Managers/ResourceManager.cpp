/*
 * Finds resources by path and preloads the objects that a given object depends on. Transfer fills
 * both tables on reading and then sorts the dependency list by instance ID. FindDependentAsset
 * does a binary search on that order, and PreloadPass calls it for every dependency it meets, so
 * SortDependentAssets must run again after anything that changes the list or its IDs.
 */
#include "Runtime/Core/Managers/ResourceManager.h"

#include <algorithm>

#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

class ManagedScript;

MORVA_ATTACH_CLASS(ResourceManager, 147);

namespace
{
// One container entry as stored: the key string is aligned before the reference.
struct StoredContainerEntry
{
    core::string first{kMemResource};
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};
typedef LabelledVector<StoredContainerEntry, kMemResource> StoredContainer;

bool DependencyLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

// The class of an object without loading it: the live object's, else what its file says.
const TypeRecord* ClassOfWithoutLoading(InstanceID instanceID)
{
    // A live object answers first, which saves asking the persistent manager. IDs of zero or below
    // are never looked up on disk and give null, which PreloadPass treats as not being a script.
    if (const Object* object = Object::IDToPointer(instanceID))
        return object->GetTypeRecord();
    PersistentManager* persistentManager = GetPersistentManager();
    return persistentManager != nullptr && instanceID > 0 ? persistentManager->GetClassOfInstanceIDOnDisk(instanceID)
                                                          : nullptr;
}
}  // namespace

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    // The container goes through its stored form, whose keys are aligned.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Remapping changes references in place, so it has to visit the container's own entries;
        // changes made to a temporary stored copy would be lost. The keys hold no references and
        // are left out.
        for (auto& entry : m_Container)
            transfer.Transfer(entry.second, "second");
    }
    else
    {
        StoredContainer stored;
        if constexpr (TransferFunction::IsWriting())
        {
            stored.reserve(m_Container.size());
            for (const auto& entry : m_Container)
            {
                stored.emplace_back();
                stored.back().first.borrow(entry.first.c_str(), entry.first.size());
                stored.back().second = entry.second;
            }
        }
        transfer.TransferWithTypeString(stored, "m_Container", "map");
        if constexpr (TransferFunction::IsReading())
        {
            // When the data has no such field, the current container is kept instead of being
            // replaced by the empty stored list.
            if (transfer.DidReadLastField())
            {
                m_Container.clear();
                for (StoredContainerEntry& entry : stored)
                    m_Container.emplace(static_cast<core::string&&>(entry.first), entry.second);
            }
        }
    }

    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // The binary search in FindDependentAsset needs ascending instance IDs, and the order in the
    // data is not relied on for that.
    if constexpr (TransferFunction::IsReading())
        SortDependentAssets();
}

MORVA_IMPLEMENT_TRANSFERS(ResourceManager)

void ResourceManager::SortDependentAssets()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

ResourceManager::range ResourceManager::GetPathRange(const core::string& path) const
{
    // The lookup works on a temporary lower-case copy, since the caller's path is const. Only the
    // letters A to Z change: "UI/Icon2" is searched as "ui/icon2", and bytes outside that range
    // stay as they are.
    core::string key(path.c_str(), path.size(), kMemTempAlloc);
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    }
    return m_Container.equal_range(key);
}

void ResourceManager::AddResource(const core::string& path, PPtr<Object> object)
{
    // The key is stored exactly as given, while GetPathRange lowers its argument, so the path must
    // already be free of A to Z for a lookup to find it.
    m_Container.emplace(core::string(path.c_str(), path.size(), kMemResource), object);
}

int ResourceManager::FindDependentAsset(InstanceID instanceID) const
{
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, DependencyLess);
    // lower_bound gives the first entry that is not smaller, which need not be a match. With IDs
    // 10, 20, 30, a search for 20 answers index 1; 25 lands on 30 and answers -1; 40 reaches the
    // end, which must be ruled out before the entry is read.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return -1;
    return (int)(found - m_DependentAssets.begin());
}

void ResourceManager::PreloadDependencies(InstanceID instanceID) const
{
    // The first pass resolves only the dependencies whose class derives from ManagedScript, so
    // these are requested before the second pass resolves the whole graph. Neither pass resolves
    // the starting object, unless it appears in a dependency list itself.
    PreloadPass(instanceID, true);
    PreloadPass(instanceID, false);
}

// Depth first over the dependency lists, each dependency loaded before its own list is
// walked. The walk keeps its own stack: data decides how deep the graph goes.
void ResourceManager::PreloadPass(InstanceID instanceID, bool scriptsOnly) const
{
    const int first = FindDependentAsset(instanceID);
    if (first < 0)
        return;

    // Only objects with an entry are ever marked, so marks are kept per entry.
    dynamic_array<uint8_t> visited(kMemTempAlloc);
    visited.resize(m_DependentAssets.size(), 0, true);
    struct Frame
    {
        int entry;
        size_t next;  // the next dependency to visit
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    // The start is marked too, so cycles end. If A lists B and C, and B lists A, the walk resolves
    // B, enters B's list, resolves A but does not enter it again, then returns to A's list for C.
    visited[(size_t)first] = 1;
    stack.PushBack(Frame{first, 0});

    const TypeRecord* scriptType = ::TypeOf<ManagedScript>();
    while (!stack.empty())
    {
        Frame& top = stack.back();
        const dynamic_array<PPtr<Object>>& dependencies = m_DependentAssets[(size_t)top.entry].m_Dependencies;
        if (top.next >= dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position advances here, before the PushBack below, which may move the stack's
        // storage and leave top dangling; top must not be used after that push.
        const InstanceID dependency = dependencies[top.next++].GetInstanceID();

        if (!scriptsOnly)
            ResolveInstanceID(dependency);
        else
        {
            // The class is checked without loading, so this pass does not pull in other objects.
            // Dependencies that are not scripts still have their lists walked below, which is how
            // scripts deeper in the graph are found.
            const TypeRecord* type = ClassOfWithoutLoading(dependency);
            if (type != nullptr && type->IsDerivedFrom(scriptType))
                ResolveInstanceID(dependency);
        }

        const int entry = FindDependentAsset(dependency);
        // The mark stops a list from being walked twice, not a dependency from being resolved
        // twice: an object named in two lists is resolved at each mention.
        if (entry >= 0 && visited[(size_t)entry] == 0)
        {
            visited[(size_t)entry] = 1;
            stack.PushBack(Frame{entry, 0});
        }
    }
}

ResourceManager& GetResourceManager()
{
    // Dereferenced without a check, so callers that may run before the managers are loaded need
    // GetResourceManagerIfExists.
    return *GetResourceManagerIfExists();
}

ResourceManager* GetResourceManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kResourceManagerSlot);
    // The class is checked before the cast, so an empty slot or a manager of another class both
    // give null.
    return manager != nullptr && manager->Is<ResourceManager>() ? static_cast<ResourceManager*>(manager) : nullptr;
}
