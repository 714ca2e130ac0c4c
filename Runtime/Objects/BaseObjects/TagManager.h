#pragma once
// [SECTION] TagManager: the names of tags, layers and sorting layers.
// Global game manager, class ID 78, slot 2 of the game-manager table (GetTagManager).
//   tags            name <-> int value; a game object stores the value. Built-in values
//                   0..7 (4 unused), user tags 20000, 20001, ... in stored order.
//   layers          32 numbered slots, an empty name is an unused layer; 8..31 are the
//                   user's. Masks select layers by bit 1 << index.
//   sorting layers  an ordered list of (name, unique ID); a layer's order value is its
//                   position minus the position of "Default" (unique ID 0), so layers
//                   before "Default" sort first with negative values.
//
// Every read starts from the built-in names (RegisterDefaults), so stored data adds to
// them and cannot remove them. Afterwards the manager is read-only. Main thread, no lock.
//
// Serialized (version 2): "tags" (user tag names), "layers" (32 names), "m_SortingLayers".
// Version 1 data stored the layers as 32 fields "Builtin Layer %d" / "User Layer %d"; the
// converting read takes them.
//
// Sections: sorting-layer entries, the class, accessors.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

// [SECTION] Sorting-layer entries
struct SortingLayerEntry
{
    core::string name;
    // Entries a read appends start at 1, so that only a stored 0 can claim "Default".
    uint32_t uniqueID = 1;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(uniqueID, "uniqueID", 4);
    }
};

struct TagManagerStore;  // the three name maps and the sorting-layer list (TagManager.cpp)

// [SECTION] The class
class TagManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(TagManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 78 };
    enum { kLayerCount = 32, kFirstUserLayer = 8 };
    enum : int { kFirstUserTag = 20000, kLastUserTag = 30000 };

    // Knows the built-in names from the start (RegisterDefaults).
    TagManager(MemLabelIdentifier label, CreationMode mode);

    // RegisterDefaults.
    void Reset() override;
    // The manager holds no object references.
    bool SkipsReferenceCollection() const override { return true; }

    // Forgets every tag, layer and sorting layer, then registers the built-in tags
    // ("Untagged" 0, "Respawn" 1, "Finish" 2, "EditorOnly" 3, "MainCamera" 5,
    // "GameController" 7, "Player" 6), the built-in layers ("Default" 0, "TransparentFX" 1,
    // "Ignore Raycast" 2, "Water" 4, "UI" 5) and the sorting layer "Default" (ID 0).
    void RegisterDefaults();

    // A name registered already keeps its old value (logged unless empty); a value
    // registered already keeps its old name (logged). The logs are plain log entries.
    void RegisterTag(int value, const core::string& name);
    // A name used by another layer is logged and still stored; a slot holding a name
    // keeps it (logged). index 0..31.
    void RegisterLayer(int index, const core::string& name);

    // -1 for a name not registered.
    int StringToTag(const core::string& name) const;
    // "" for a value without a tag.
    core::string TagToString(int value) const;
    // The layer's name, possibly empty; an index of 32 or more (as unsigned) logs the error
    // "Layer index out of bounds" and gives "".
    core::string LayerToString(int index) const;

    // The entry at order value + default index; 0 outside the list.
    uint32_t GetSortingLayerUniqueIDFromValue(int value) const;
    // 0 for ID 0 and for an ID no entry has; else the first such entry's order value.
    int GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    // True for 0 and for any ID an entry has.
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    // Without an entry of ID 0, puts "Default" (ID 0) at the front and makes it the default.
    void EnsureDefaultSortingLayer();

    // The list in order; index 0 .. count - 1, not range-checked.
    int GetSortingLayerCount() const;
    const SortingLayerEntry& GetSortingLayer(int index) const;
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

protected:
    ~TagManager() override;

private:
    // Empties the maps, the layer names and the sorting-layer list.
    void ClearAll();
    // Default index = position of the first entry with ID 0 (0 when none).
    void FindDefaultSortingLayer();

    TagManagerStore* m_Store;
    core::string m_LayerNames[kLayerCount];
    int m_DefaultSortingLayerIndex;
};

// [SECTION] Accessors
// Slot 2; the caller relies on the global managers being loaded.
TagManager& GetTagManager();
// Null while slot 2 holds no TagManager.
TagManager* GetTagManagerIfExists();
