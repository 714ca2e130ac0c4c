/*
 * Drives the legacy Animation components from two player-loop slots that share one callback. The
 * callback forwards to the single manager, which picks its fixed or frame list by the time
 * manager's current step and updates the components with the current time. It does nothing when
 * there is no manager, so the slots may be filled before the manager exists.
 */
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace
{
    LegacyAnimationManager* s_LegacyAnimationManager = nullptr;

    void LegacyAnimationUpdate()
    {
        if (s_LegacyAnimationManager != nullptr)
            s_LegacyAnimationManager->Update();
    }
}

void LegacyAnimationManager::Update()
{
    if (!IsWorldPlayingThisFrame())
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the frame list is updated at time 0.
    const double now = time != nullptr ? time->GetTime() : 0.0;
    const bool fixedStep = time != nullptr && time->IsInFixedStep();
    SafeListIterator<ListNode<Animation>> components(fixedStep ? m_FixedList : m_FrameList);
    while (ListNode<Animation>* node = components.Next())
        node->GetData()->UpdateAnimation(now);
}

LegacyAnimationManager* GetLegacyAnimationManager() { return s_LegacyAnimationManager; }

void CreateLegacyAnimationManager()
{
    if (s_LegacyAnimationManager == nullptr)
        s_LegacyAnimationManager = MORVA_NEW(LegacyAnimationManager, kMemAnimation)();
}

void DestroyLegacyAnimationManager()
{
    if (s_LegacyAnimationManager == nullptr)
        return;
    // Both lists are emptied while the manager that holds them still exists; the components
    // themselves are not deleted here.
    s_LegacyAnimationManager->GetFrameList().clear();
    s_LegacyAnimationManager->GetFixedList().clear();
    MORVA_DELETE(s_LegacyAnimationManager, kMemAnimation);
    s_LegacyAnimationManager = nullptr;
}

void RegisterLegacyAnimationPlayerLoopSlots()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    slots[kLegacyAnimationFixedStepSlot] = &LegacyAnimationUpdate;
    slots[kLegacyAnimationSlot] = &LegacyAnimationUpdate;
}

void UnregisterLegacyAnimationPlayerLoopSlots()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    slots[kLegacyAnimationFixedStepSlot] = nullptr;
    slots[kLegacyAnimationSlot] = nullptr;
}
