/*
 * Delivers queued GUI events and repaints to the registered behaviours, one display at a time.
 * ProcessEvents and Repaint pass a copy of an event to DoGUIEvent, which loads the display's saved
 * keyboard focus into its GUI state and calls the behaviours without layout. The others first get
 * a layout event, which yields their depth, and are then called in depth order through a list of
 * pooled nodes. Focus and the mouse-used flag are saved for the next event, and the event's type
 * goes back to the caller, which is how ProcessEvents learns what to remove from the queue.
 */
#include "Runtime/Text/GUIManager.h"

#include <algorithm>

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/PoolRegistry.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/IMGUIModule.h"

// [SECTION] Behaviour calls
namespace
{
    // An unchecked cast: while the script table is in use, each registered behaviour has to be a
    // ManagedBehaviour.
    ManagedBehaviour& AsScript(Behaviour& behaviour) { return static_cast<ManagedBehaviour&>(behaviour); }

    int32_t ScriptDisplayMask(Behaviour& behaviour) { return AsScript(behaviour).GetGUITargetDisplays(); }
    bool ScriptUsesLayout(Behaviour& behaviour) { return AsScript(behaviour).GetUseGUILayout(); }
    bool ScriptDoGUI(Behaviour& behaviour, int displayIndex, int layoutType, int skinMode)
    {
        return AsScript(behaviour).DoGUI(displayIndex, layoutType, skinMode);
    }
    ObjectGUIState* ScriptGUIState(Behaviour& behaviour) { return &AsScript(behaviour).GetGUIState(); }

    constexpr GUIBehaviourCalls kScriptCalls = {&ScriptDisplayMask, &ScriptUsesLayout, &ScriptDoGUI, &ScriptGUIState};
}

const GUIBehaviourCalls& GetScriptGUIBehaviourCalls() { return kScriptCalls; }

// The GUI list: one queue index, walked by the manager per event.
class GUIBehaviourManager : public BaseBehaviourManager
{
public:
    // Nothing: the manager walks the list with VisitMembers.
    void Update() override {}
};

// [SECTION] Depth nodes
namespace
{
    enum
    {
        kDepthNodeBlockSize = 56,
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kKeyDown = 4,
        kTabCharacter = 9,
        kShiftTabCharacter = 25,
        kShiftModifier = 1,
    };
    // Nodes are constructed in place inside pool blocks. A node larger than a block would overrun
    // it, so growth beyond the block size stops the build here.
    static_assert(sizeof(GUIDepthNode) <= kDepthNodeBlockSize);

    FixedBlockPool* s_DepthNodePool = nullptr;
    GUIManager* s_GUIManager = nullptr;

    // OnGUI code can destroy objects during a pass. Looking up the ID tells whether a stored
    // behaviour pointer may still be used.
    bool IsLive(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
}

FixedBlockPool& GetGUIDepthNodePool()
{
    if (s_DepthNodePool == nullptr)
        s_DepthNodePool = CreateRegisteredPool(kDepthNodeBlockSize);
    return *s_DepthNodePool;
}

GUIManager* GetGUIManager() { return s_GUIManager; }
void SetGUIManager(GUIManager* manager) { s_GUIManager = manager; }

// [SECTION] The manager
GUIManager::GUIManager() : m_Behaviours(new GUIBehaviourManager), m_Calls(kScriptCalls), m_LastEvents(new GUIEvent[kDisplayCount])
{
    // Gives Repaint an initialised event for each display before any input has arrived.
    for (int display = 0; display < kDisplayCount; ++display)
        m_LastEvents[display].Init(display);
}

GUIManager::~GUIManager()
{
    // The node blocks belong to the shared pool, not to the manager, so they have to be given back
    // before it goes.
    ClearDepthList();
    delete m_Behaviours;
    delete[] m_LastEvents;
}

void GUIManager::RegisterGUIBehaviour(BehaviourListNode& node)
{
    m_Behaviours->AddBehaviour(node, 0);
}

int GUIManager::GetBehaviourCount() const { return m_Behaviours->GetMemberCount(); }

double GUIManager::GetLastInputTime(int displayIndex) const { return m_LastInputTime[ClampDisplay(displayIndex)]; }

int GUIManager::GetDepthNodeCount() const
{
    int count = 0;
    for (GUIDepthNode* node = m_DepthList.front(); node != nullptr; node = m_DepthList.next(*node))
        ++count;
    return count;
}

// Returns null when the pool has no block to give; the caller then goes on without a node.
GUIDepthNode* GUIManager::NewDepthNode()
{
    void* block = GetGUIDepthNodePool().Allocate();
    return block != nullptr ? new (block) GUIDepthNode() : nullptr;
}

void GUIManager::ClearDepthList()
{
    // Takes the front afresh on each turn: the destructor unlinks the node, and without that the
    // loop would not end.
    while (GUIDepthNode* node = m_DepthList.front())
    {
        node->~GUIDepthNode();  // unlinks it
        GetGUIDepthNodePool().Deallocate(node);
    }
}

void GUIManager::SortDepthList()
{
    // Pointers are collected first because relinking nodes during the walk would change the list
    // under it.
    dynamic_array<GUIDepthNode*> nodes(kMemTempAlloc);
    for (GUIDepthNode* node = m_DepthList.front(); node != nullptr; node = m_DepthList.next(*node))
        nodes.push_back(node);
    if (nodes.size() < 2)
        return;
    // Stable, so equal depths keep the order in which the behaviours were visited: A at 0, B at -5
    // and C at 0 become B, A, C.
    std::stable_sort(nodes.begin(), nodes.end(), [](const GUIDepthNode* a, const GUIDepthNode* b) { return a->depth < b->depth; });
    for (GUIDepthNode* node : nodes)
        m_DepthList.push_back(*node);  // relinks it at the end
}

void GUIManager::ProcessEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // Done before any event is dispatched or removed, so Repaint can still use an event that was
    // consumed. A display without a queued event keeps its earlier one.
    for (int display = 0; display < kDisplayCount; ++display)
        if (const GUIEvent* last = queue.FindLastEventOfDisplay(display))
            m_LastEvents[display] = *last;

    dynamic_array<int> used(kMemTempAlloc);
    // An OnGUI may pop events itself: the count is read again each time.
    for (int i = 0; i < queue.GetCount(); ++i)
    {
        // A copy, because the queue may change while the event is being handled.
        GUIEvent copy = *queue.GetEvent(i);
        // Mouse moves are not dispatched here, and this function leaves them in the queue.
        if (copy.type == kMouseMove)
            continue;
        if (copy.type == kMouseDown || copy.type == kMouseUp || copy.type == kKeyDown)
            if (TimeManager* time = GetTimeManagerIfExists())
                m_LastInputTime[ClampDisplay(copy.displayIndex)] = time->GetRealtime();
        DoGUIEvent(copy, true);
        if (copy.type == kGUIEventUsed)
            used.push_back(i);
    }
    // Goes from the highest index down. With 1 and 3 used, removing 1 first would shift the event
    // at 3 to 2.
    for (size_t i = used.size(); i > 0; --i)
        queue.RemoveEvent(used[i - 1]);
}

void GUIManager::Repaint(int displayIndex)
{
    // Cleared before the pass, so a value set by an OnGUI during this repaint stands afterwards.
    if (InputManager* input = GetInputManagerIfExists())
        input->SetTextFieldInput(false);
    const int display = ClampDisplay(displayIndex);
    // Built on the display's last event, so the repaint carries its mouse position and modifiers.
    GUIEvent copy = m_LastEvents[display];
    copy.type = kGUIEventRepaint;
    copy.displayIndex = display;
    DoGUIEvent(copy, false);
}

namespace
{
    struct ImmediatePass
    {
        GUIManager* manager;
        const GUIBehaviourCalls* calls;
        int display;
        bool used;
        dynamic_array<int32_t>* layoutBehaviours;  // instance IDs
    };

    void VisitImmediate(Behaviour& behaviour, void* context)
    {
        ImmediatePass& pass = *static_cast<ImmediatePass*>(context);
        // One bit per display: display 2 tests the bit with value 4.
        if ((pass.calls->getDisplayMask(behaviour) & (1 << pass.display)) == 0)
            return;
        if (pass.calls->usesLayout(behaviour))
        {
            // Collected even when the event is already used, since these behaviours still need
            // their layout call. IDs are kept because an OnGUI may destroy a behaviour before its
            // turn.
            pass.layoutBehaviours->push_back(behaviour.GetInstanceID());
            return;
        }
        // Once one behaviour has used the event the rest are not called, but the visit goes on to
        // collect those with layout.
        if (!pass.used && pass.calls->doGUI(behaviour, pass.display, kGUILayoutNone, 0))
            pass.used = true;
    }
}

// isMaster is true for queued input, which stops at the first behaviour that uses it, and false
// for a repaint, which reaches all live nodes.
void GUIManager::DoGUIEvent(GUIEvent& event, bool isMaster)
{
    const int display = ClampDisplay(event.displayIndex);
    GUIState& state = GetGUIState(display);
    // The managed master event becomes the current event of this display's state.
    IMGUI::MakeMasterEventCurrent(display);
    *state.event = event;
    // Both ways out pop the display, and only if this push took effect.
    const bool pushed = PushGUIDisplay(display);
    DisplayData& saved = m_Displays[display];
    state.keyboardControl = saved.keyboardControl;
    state.keyboardFocusAllowed = saved.keyboardFocusAllowed;
    state.pixelsPerPoint = 1.0f;

    if (GetBehaviourCount() == 0)
    {
        saved.keyboardControl = state.keyboardControl;
        saved.keyboardFocusAllowed = state.keyboardFocusAllowed;
        m_MouseUsedPrevious = false;
        event.type = state.event->type;
        if (pushed)
            PopGUIDisplay();
        return;
    }

    if (ScreenManager* screen = GetScreenManagerPtr())
        if (screen->GetCursorLockState() != 0)
            state.event->mousePosition = Vector2f(-10000.0f, -10000.0f);

    // Read before any OnGUI runs, since one may change the event. The Shift modifier sets the
    // direction, not which of the two characters arrived.
    int tabDirection = 0;
    if (state.event->type == kKeyDown && (state.event->character == kTabCharacter || state.event->character == kShiftTabCharacter))
        tabDirection = (state.event->modifiers & kShiftModifier) != 0 ? -1 : 1;

    // Immediate pass: behaviours without layout, until one uses the event.
    dynamic_array<int32_t> layoutBehaviours(kMemTempAlloc);
    ImmediatePass pass = {this, &m_Calls, display, false, &layoutBehaviours};
    m_Behaviours->VisitMembers(&VisitImmediate, &pass);

    ClearDepthList();
    if (!layoutBehaviours.empty())
    {
        // The layout calls below overwrite the type, so it is kept here and put back before the
        // real dispatch.
        const int32_t ownType = state.event->type;
        for (int32_t instanceID : layoutBehaviours)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object == nullptr)
                continue;
            Behaviour& behaviour = *static_cast<Behaviour*>(object);
            // Set again for each behaviour, because the previous call may have changed the type.
            state.event->type = kGUIEventLayout;
            m_Calls.doGUI(behaviour, display, kGUILayoutAutomatic, 0);
            GUIDepthNode* node = NewDepthNode();
            if (node == nullptr)
                continue;
            // The depth as the layout call left it, so the order is settled before the event
            // itself is delivered.
            node->depth = state.depth;
            node->instanceID = instanceID;
            node->behaviour = &behaviour;
            node->doGUI = m_Calls.doGUI;
            node->getGUIState = m_Calls.getGUIState;
            m_DepthList.push_back(*node);
        }
        SortDepthList();
        state.event->type = ownType;
    }

    if (!isMaster)
    {
        state.mouseUsed = false;
        m_MouseUsedPrevious = false;
        // The highest depth first, so that the lowest is drawn last, on top.
        for (GUIDepthNode* node = m_DepthList.back(); node != nullptr; node = m_DepthList.prev(*node))
            if (IsLive(node->instanceID))
                node->doGUI(*node->behaviour, display, kGUILayoutAutomatic, 0);
    }
    else
    {
        // Carries the flag over from the previous event; a repaint clears it.
        state.mouseUsed = m_MouseUsedPrevious;
        // Kept because a handler may turn the current type into used, and the checks below need to
        // know whether this was a press or release.
        const int32_t type = state.event->type;
        bool used = pass.used;
        if (!used)
            for (GUIDepthNode* node = m_DepthList.front(); node != nullptr; node = m_DepthList.next(*node))
                if (IsLive(node->instanceID) && node->doGUI(*node->behaviour, display, kGUILayoutAutomatic, 0))
                {
                    used = true;
                    break;
                }
        // Also covers an event that was marked used although no call returned true.
        used = used || state.event->type == kGUIEventUsed;
        // A press that nothing used takes the keyboard focus away from the current control.
        if (type == kMouseDown && !used)
            state.keyboardControl = 0;
        if ((type == kMouseDown || type == kMouseUp) && used)
            state.mouseUsed = true;
    }

    // Tab moves the focus only if no control consumed the key. The ID lists are gathered in depth
    // order, lowest first, and behaviours destroyed during dispatch are left out.
    if (tabDirection != 0 && state.event->type != kGUIEventUsed && !m_DepthList.empty())
    {
        dynamic_array<IDList*> lists(kMemTempAlloc);
        for (GUIDepthNode* node = m_DepthList.front(); node != nullptr; node = m_DepthList.next(*node))
            if (IsLive(node->instanceID))
                if (ObjectGUIState* objectState = node->GetObjectGUIState())
                    lists.push_back(&objectState->idList);
        state.keyboardControl = FocusNextControl(lists.data(), (int)lists.size(), tabDirection > 0);
    }

    saved.keyboardControl = state.keyboardControl;
    saved.keyboardFocusAllowed = state.keyboardFocusAllowed;
    m_MouseUsedPrevious = state.mouseUsed;
    if (m_MouseUsedPrevious)
        IMGUI::NotifyMouseMoved();

    // ProcessEvents compares this type with the used type to decide whether to remove the event.
    event.type = state.event->type;
    if (pushed)
        PopGUIDisplay();
}
