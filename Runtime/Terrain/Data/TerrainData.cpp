/*
 * Ties the height grid, texture layers, details and trees of one terrain asset to the object life
 * cycle and to the game objects that use it. Loading runs in two stages: the threaded step
 * generates the base map and prepares the detail atlas, then the main awake step finishes the
 * databases and notifies the users. Changes reach the users through UpdateUsers, which walks a
 * list that AddUser and RemoveUser keep sorted by binary search. The class hooks add and remove
 * one shut-down callback that deletes the remaining assets.
 */
#include "Runtime/Terrain/Data/TerrainData.h"

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Textures/Texture2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(TerrainData, 156, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass);

TerrainData::TerrainData(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this), m_Users(kMemTerrain)
{
}

// Frees only the user list's storage; the generated textures and tree material copies go earlier,
// in CleanupBeforeDestroy.
TerrainData::~TerrainData()
{
    m_Users.free_memory();
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
}

MORVA_IMPLEMENT_TRANSFERS(TerrainData)

void TerrainData::CleanupBeforeDestroy()
{
    UpdateUsers(kTerrainChangedWillBeDestroyed);
    m_TreeDatabase.ReleasePrototypes();
    // BaseMap() returns a reference to the database's own pointer, so the null assignment clears
    // that field and leaves no dangling pointer behind. The companion and the atlas follow the
    // same pattern.
    DeleteObjectInternal(static_cast<Object*>(m_SplatDatabase.BaseMap()));
    m_SplatDatabase.BaseMap() = nullptr;
    DeleteObjectInternal(static_cast<Object*>(m_SplatDatabase.BaseMapCompanion()));
    m_SplatDatabase.BaseMapCompanion() = nullptr;
    m_SplatDatabase.DestroyMadeAlphamaps();
    DeleteObjectInternal(static_cast<Object*>(m_DetailDatabase.AtlasTexture()));
    m_DetailDatabase.AtlasTexture() = nullptr;
    Super::CleanupBeforeDestroy();
}

void TerrainData::AwakeAfterLoadThreaded()
{
    // The true argument selects threaded generation; the textures are registered later, by
    // AwakeStep in AwakeAfterLoad.
    m_SplatDatabase.GenerateBaseMap(true);
    m_DetailDatabase.SetDirty(true);
    m_DetailDatabase.SetupPreloadedAtlas();
}

void TerrainData::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_SplatDatabase.AwakeStep();
    m_DetailDatabase.RefreshPrototypes();
    m_TreeDatabase.RefreshPrototypes();
    UpdateUsers(kTerrainChangedFlushEverythingImmediately);
    m_Heightmap.AwakeAfterLoad();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_Heightmap.CheckConsistency();
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.ValidateDetails();
}

// [SECTION] Users
void TerrainData::UpdateUsers(int flags)
{
    // By index: a handler may add users, which reallocates the list.
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        // Resolved anew for each entry, so a user destroyed since it was added comes back null and
        // is passed over.
        GameObject* user = m_Users[i].Get();
        if (user == nullptr)
            continue;
        if (Terrain* terrain = user->QueryComponent<Terrain>())
            terrain->HandleTerrainChanged(flags);
        MessageData data;
        data.SetData<int>(flags, ::TypeOf<int>());
        user->SendMessageToComponents(EngineMessages::OnTerrainChanged, data);
    }
}

namespace terrain_data
{
    // The first entry whose instance ID is not less than id (the list is sorted by ID).
    size_t LowerBound(const TerrainData::UserList& users, InstanceID id)
    {
        // For IDs 10, 20, 30 and id 20, the range shrinks from [0, 3) to [0, 1) to the empty [1,
        // 1), giving 1. An id of 40 gives 3, the list's size, so callers must test the bound
        // before they index.
        size_t low = 0, high = users.size();
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (users[middle].GetInstanceID() < id)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
}

void TerrainData::AddUser(GameObject* user)
{
    const PPtr<GameObject> reference(user);
    const size_t at = terrain_data::LowerBound(m_Users, reference.GetInstanceID());
    if (at < m_Users.size() && m_Users[at] == reference)
        return;
    // Inserting at the lower bound keeps the order the search depends on: adding 20 to 10, 30
    // finds position 1 and yields 10, 20, 30.
    m_Users.insert(m_Users.begin() + at, reference);
}

void TerrainData::RemoveUser(GameObject* user)
{
    const PPtr<GameObject> reference(user);
    const size_t at = terrain_data::LowerBound(m_Users, reference.GetInstanceID());
    if (at < m_Users.size() && m_Users[at] == reference)
        m_Users.erase(m_Users.begin() + at);
}

// [SECTION] Class hooks
void TerrainData::InitializeClass()
{
    GetEngineCallbacks().cleanupAllObjectsMiddle.Register(&TerrainData::DestroyAllOnShutdown);
}

void TerrainData::CleanupClass()
{
    // Must name the same function that InitializeClass registered.
    GetEngineCallbacks().cleanupAllObjectsMiddle.Unregister(&TerrainData::DestroyAllOnShutdown);
}

void TerrainData::DestroyAllOnShutdown()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    // The matches are gathered into a separate list first, so the deletions don't disturb the
    // search.
    Object::FindObjectsOfType(::TypeOf<TerrainData>(), objects);
    for (Object* object : objects)
        DeleteObjectInternal(object);
}
