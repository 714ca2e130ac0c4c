#pragma once
// [SECTION] A script behaviour's immediate-mode GUI record: the control IDs of its OnGUI
// (ObjectGUIState with its IDList) and the keyboard state every display shares, from which
// new IDs are taken. The behaviour owns its record (made on its first GUI call), so these
// records are compiled into the object model's library, below the scripting bridge; the GUI
// core (GUIState.h) reads and fills them. Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct GUIKeyboardState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;     // the control that owns the mouse, 0 for none
    bool hoverAllowed = true;
    bool suspended = false;     // while set no OnGUI runs
};

struct IDListEntry
{
    int32_t hint;
    int32_t id;
    int32_t focusable;  // 0 or 1
    Rectf rect;         // -1 each until recorded
};

// A behaviour's control IDs and its keyboard-focus order of the current event.
class IDList
{
public:
    enum NavState
    {
        kNavCurrentNotMet = 1,
        kNavCurrentJustMet = 2,
        kNavNextRecorded = 3,
    };

    // Navigation and the match position reset; the entries stay.
    void BeginOnGUI();
    // The ID of the next entry with this hint from the match position on, or a new entry
    // with a fresh ID from the keyboard state.
    int32_t GetNext(GUIKeyboardState& keyboard, int32_t hint, bool focusable);
    // The entry last matched or added; null before the first.
    IDListEntry* GetLastMatched();
    int GetEntryCount() const { return (int)m_IDs.size(); }
    const IDListEntry& GetEntry(int index) const { return m_IDs[index]; }

    int32_t navState = kNavCurrentNotMet;
    int32_t firstID = -1;
    int32_t lastID = -1;
    int32_t previousID = -1;
    int32_t nextID = -1;
    bool foundCurrent = false;

private:
    dynamic_array<IDListEntry> m_IDs;
    int m_Position = 0;
};

struct ObjectGUIState
{
    IDList idList;
};
