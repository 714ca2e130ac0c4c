#include "Runtime/Objects/BaseObjects/TagManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(TagManager, 78);

namespace
{
template<class Key, class Value>
using ManagerMap = std::map<Key, Value, std::less<Key>, LabelledAllocator<std::pair<const Key, Value>, kMemManager>>;

typedef LabelledVector<core::string, kMemManager> NameList;

struct BuiltinName
{
    int value;
    const char* name;
};

// In registration order.
const BuiltinName kBuiltinTags[] = {
    {0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"},
    {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};
const BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};

// Field names of the older layout, one string field per layer.
const char* const kVersion1LayerFields[TagManager::kLayerCount] = {
    "Builtin Layer 0", "Builtin Layer 1", "Builtin Layer 2", "Builtin Layer 3",
    "Builtin Layer 4", "Builtin Layer 5", "Builtin Layer 6", "Builtin Layer 7",
    "User Layer 8",    "User Layer 9",    "User Layer 10",   "User Layer 11",
    "User Layer 12",   "User Layer 13",   "User Layer 14",   "User Layer 15",
    "User Layer 16",   "User Layer 17",   "User Layer 18",   "User Layer 19",
    "User Layer 20",   "User Layer 21",   "User Layer 22",   "User Layer 23",
    "User Layer 24",   "User Layer 25",   "User Layer 26",   "User Layer 27",
    "User Layer 28",   "User Layer 29",   "User Layer 30",   "User Layer 31",
};

const char kDefaultSortingLayerName[] = "Default";
}  // namespace

struct TagManagerStore
{
    ManagerMap<core::string, int> tagNames;
    ManagerMap<int, core::string> tagValues;
    ManagerMap<core::string, int> layerNames;  // only to notice a name registered twice
    LabelledVector<SortingLayerEntry, kMemManager> sortingLayers;
};

TagManager::TagManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Store(MORVA_NEW(TagManagerStore, kMemManager)()), m_DefaultSortingLayerIndex(0)
{
    RegisterDefaults();
}

TagManager::~TagManager()
{
    MORVA_DELETE(m_Store, kMemManager);
}

void TagManager::Reset()
{
    Super::Reset();
    RegisterDefaults();
}

void TagManager::ClearAll()
{
    m_Store->tagNames.clear();
    m_Store->tagValues.clear();
    m_Store->layerNames.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_Store->sortingLayers.clear();
}

void TagManager::RegisterDefaults()
{
    ClearAll();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = kDefaultSortingLayerName;
    defaultLayer.uniqueID = 0;
    m_Store->sortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.value, core::string(tag.name));
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.value, core::string(layer.name));
}

void TagManager::RegisterTag(int value, const core::string& name)
{
    if (!m_Store->tagNames.emplace(name, value).second && !name.empty())
        LogString(("Default GameObject Tag: " + name + " already registered").c_str());
    if (!m_Store->tagValues.emplace(value, name).second)
        LogString(("Default GameObject Tag for name: " + name + " already registered").c_str());
}

void TagManager::RegisterLayer(int index, const core::string& name)
{
    if ((unsigned)index >= (unsigned)kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    if (!m_Store->layerNames.emplace(name, index).second && !name.empty())
        LogString(("Default GameObject BitMask: " + name + " already registered").c_str());
    core::string& slot = m_LayerNames[index];
    if (!slot.empty())
        LogString(("Default GameObject BitMask for name: " + name + " already registered").c_str());
    else
        slot = name;
}

int TagManager::StringToTag(const core::string& name) const
{
    const auto found = m_Store->tagNames.find(name);
    return found != m_Store->tagNames.end() ? found->second : -1;
}

core::string TagManager::TagToString(int value) const
{
    const auto found = m_Store->tagValues.find(value);
    return found != m_Store->tagValues.end() ? found->second : core::string();
}

core::string TagManager::LayerToString(int index) const
{
    if ((unsigned)index >= (unsigned)kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return core::string();
    }
    return m_LayerNames[index];
}

// [SECTION] Sorting layers
int TagManager::GetSortingLayerCount() const
{
    return (int)m_Store->sortingLayers.size();
}

const SortingLayerEntry& TagManager::GetSortingLayer(int index) const
{
    return m_Store->sortingLayers[(size_t)index];
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int value) const
{
    const int64_t position = (int64_t)value + m_DefaultSortingLayerIndex;
    if (position < 0 || position >= (int64_t)m_Store->sortingLayers.size())
        return 0;
    return m_Store->sortingLayers[(size_t)position].uniqueID;
}

int TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    const auto& layers = m_Store->sortingLayers;
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].uniqueID == uniqueID)
            return (int)i - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_Store->sortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

void TagManager::EnsureDefaultSortingLayer()
{
    auto& layers = m_Store->sortingLayers;
    for (const SortingLayerEntry& entry : layers)
    {
        if (entry.uniqueID == 0)
            return;
    }
    SortingLayerEntry defaultLayer;
    defaultLayer.name = kDefaultSortingLayerName;
    defaultLayer.uniqueID = 0;
    layers.insert(layers.begin(), defaultLayer);
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::FindDefaultSortingLayer()
{
    const auto& layers = m_Store->sortingLayers;
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = (int)i;
            return;
        }
    }
}

// [SECTION] Transfers
template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        return;  // names only, no references
    }
    else if constexpr (TransferFunction::IsReading())
    {
        RegisterDefaults();

        NameList tags;
        transfer.Transfer(tags, "tags");
        if (transfer.DidReadLastField())
        {
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterTag(kFirstUserTag + (int)i, tags[i]);
        }

        bool readOlderLayout = false;
        if constexpr (TransferFunction::IsConvertingRead())
            readOlderLayout = transfer.IsStoredVersionAtMost(1);
        if (readOlderLayout)
        {
            for (int index = 0; index < kLayerCount; ++index)
            {
                core::string name = m_LayerNames[index];
                transfer.Transfer(name, kVersion1LayerFields[index]);
                transfer.Align();
                if (index >= kFirstUserLayer && transfer.DidReadLastField())
                    RegisterLayer(index, name);
            }
        }
        else
        {
            NameList layers(m_LayerNames, m_LayerNames + kLayerCount);
            transfer.Transfer(layers, "layers");
            if (transfer.DidReadLastField())
            {
                const int stored = layers.size() < (size_t)kLayerCount ? (int)layers.size() : (int)kLayerCount;
                for (int index = kFirstUserLayer; index < stored; ++index)
                    RegisterLayer(index, layers[(size_t)index]);
            }
        }

        transfer.Transfer(m_Store->sortingLayers, "m_SortingLayers");
        EnsureDefaultSortingLayer();
        FindDefaultSortingLayer();
    }
    else
    {
        // Writing and tree generation.
        NameList tags;
        const bool forFile = (transfer.GetFlags() & kNeedsInstanceIDRemapping) != 0;
        for (const auto& [value, name] : m_Store->tagValues)
        {
            if (value < kFirstUserTag || value > kLastUserTag)
                continue;
            if (forFile && name.empty())
                continue;
            tags.push_back(name);
        }
        transfer.Transfer(tags, "tags");

        NameList layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers");

        transfer.Transfer(m_Store->sortingLayers, "m_SortingLayers");
    }
}

MORVA_IMPLEMENT_TRANSFERS(TagManager)

// [SECTION] Accessors
TagManager& GetTagManager()
{
    return static_cast<TagManager&>(*GetGameManager(kTagManagerSlot));
}

TagManager* GetTagManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kTagManagerSlot);
    return manager != nullptr && manager->Is<TagManager>() ? static_cast<TagManager*>(manager) : nullptr;
}
