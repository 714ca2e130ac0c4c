#pragma once
// [SECTION] The immediate-mode GUI's event cycle.
// GUIManager keeps the behaviours with an OnGUI and runs them once for every queued input
// event (ProcessEvents, the player loop's GUI event slot) and once per display for the
// repaint (Repaint, the display's GUI render hook). Per event: the behaviours without
// automatic layout are called first, in registration order, until one uses the event; the
// others are called with a layout event, ordered by their GUI depth and then get the event
// front first (input) or back first (repaint, so the front is drawn last). The manager keeps
// each display's keyboard focus between events, moves it on Tab and Shift-Tab, drops the
// events the GUI used from the queue, and tells the legacy mouse events when the GUI took
// the mouse.
//
//   GUIManager& manager = *GetGUIManager();   // made by the IMGUI module (IMGUIModule.h)
//   manager.RegisterGUIBehaviour(node);        // a script component enabling with OnGUI
//   manager.ProcessEvents();                   // each frame, after the input update
//   manager.Repaint(display);                  // after the display's cameras and canvases
//
// The manager reaches a behaviour through GUIBehaviourCalls: a script component's own
// calls unless a test puts others. Main thread only.
//
// Index: [SECTION] Behaviour calls, Depth nodes, The manager.

#include <stdint.h>

#include "Runtime/Core/Utilities/LinkedList.h"

class Behaviour;
class FixedBlockPool;
class GUIBehaviourManager;
struct BehaviourListNode;
struct GUIEvent;
struct ObjectGUIState;

// [SECTION] Behaviour calls
// Layout types of a GUI call: 0 a behaviour without automatic layout, 1 with it.
enum GUILayoutType
{
    kGUILayoutNone = 0,
    kGUILayoutAutomatic = 1,
};

struct GUIBehaviourCalls
{
    // The bit mask of displays the behaviour's OnGUI runs on.
    int32_t (*getDisplayMask)(Behaviour& behaviour);
    // Whether its OnGUI takes the layout pass.
    bool (*usesLayout)(Behaviour& behaviour);
    // Runs its OnGUI for the display's current event; true when the event ended used.
    bool (*doGUI)(Behaviour& behaviour, int displayIndex, int layoutType, int skinMode);
    // Its control IDs (a script component makes them on first ask).
    ObjectGUIState* (*getGUIState)(Behaviour& behaviour);
};

// A script component's calls (ManagedBehaviour: its GUI target displays, use-GUI-layout,
// DoGUI and GUI state).
const GUIBehaviourCalls& GetScriptGUIBehaviourCalls();

// [SECTION] Depth nodes
// One behaviour of the layout pass, at the GUI depth its OnGUI left; from the manager's pool.
struct GUIDepthNode : public ListElement
{
    int32_t depth = 0;
    int32_t instanceID = 0;
    Behaviour* behaviour = nullptr;
    bool (*doGUI)(Behaviour& behaviour, int displayIndex, int layoutType, int skinMode) = nullptr;
    ObjectGUIState* (*getGUIState)(Behaviour& behaviour) = nullptr;

    ObjectGUIState* GetObjectGUIState() const { return getGUIState != nullptr ? getGUIState(*behaviour) : nullptr; }
};

// [SECTION] The manager
class GUIManager
{
public:
    enum { kDisplayCount = 8 };

    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // The node (its owner the behaviour) moves to the end of the list.
    void RegisterGUIBehaviour(BehaviourListNode& node);
    int GetBehaviourCount() const;

    // Every queued event through DoGUIEvent (mouse moves skipped), the last one of each
    // display kept as its repaint template; the events that ended used leave the queue.
    void ProcessEvents();
    // The display's repaint: its last event as type 7.
    void Repaint(int displayIndex);
    // One event for every behaviour whose display mask has the event's display; the
    // event's type afterwards says whether it was used (12).
    void DoGUIEvent(GUIEvent& event, bool isMaster);

    // Real time of the display's last mouse press, release or key press; 0 before any.
    double GetLastInputTime(int displayIndex) const;
    // Whether the last event's GUI used the mouse.
    bool GetMouseUsedPrevious() const { return m_MouseUsedPrevious; }
    int GetDepthNodeCount() const;

    // The manager's calls of its behaviours (tests put their own).
    void SetBehaviourCalls(const GUIBehaviourCalls& calls) { m_Calls = calls; }
    const GUIBehaviourCalls& GetBehaviourCalls() const { return m_Calls; }

    struct DisplayData
    {
        int32_t keyboardControl = 0;
        bool keyboardFocusAllowed = true;
    };
    const DisplayData& GetDisplayData(int displayIndex) const { return m_Displays[ClampDisplay(displayIndex)]; }

private:
    static int ClampDisplay(int displayIndex) { return displayIndex >= 0 && displayIndex < kDisplayCount ? displayIndex : 0; }
    GUIDepthNode* NewDepthNode();
    void ClearDepthList();
    void SortDepthList();

    GUIBehaviourManager* m_Behaviours;
    List<GUIDepthNode> m_DepthList;
    GUIBehaviourCalls m_Calls;
    bool m_MouseUsedPrevious = false;
    double m_LastInputTime[kDisplayCount] = {};
    GUIEvent* m_LastEvents;  // kDisplayCount records
    DisplayData m_Displays[kDisplayCount];
};

// The depth nodes' pool ("mempoolalloc": 56-byte blocks in 32768-byte chunks, alignment 16),
// made on first use and kept for the process.
FixedBlockPool& GetGUIDepthNodePool();

// The module's manager; null outside the module's life.
GUIManager* GetGUIManager();
void SetGUIManager(GUIManager* manager);
