#pragma once
// [SECTION] The legacy animation manager: two intrusive lists of Animation components, the
// frame list (updated after Update, slot 61) and the fixed list (components with
// m_AnimatePhysics, updated inside each fixed step, slot 39, with the fixed time). One
// update function serves both slots: while the world plays it moves the list of the
// current step into a temporary list and hands each component back before updating it,
// so components leaving or joining lists during an update never break the walk.
// Created by the module's start-up with its player-loop entries, destroyed by its
// clean-up. Main thread.

#include "Runtime/Core/Utilities/LinkedList.h"

class Animation;

enum LegacyAnimationPlayerLoopSlot : int
{
    kLegacyAnimationFixedStepSlot = 39,
    kLegacyAnimationSlot = 61,
};

class LegacyAnimationManager
{
public:
    typedef List<ListNode<Animation>> ComponentList;

    ComponentList& GetFrameList() { return m_FrameList; }
    ComponentList& GetFixedList() { return m_FixedList; }
    // The fixed list inside a fixed step, the frame list otherwise; only while the world plays.
    void Update();

private:
    ComponentList m_FrameList;
    ComponentList m_FixedList;
};

// Null outside the module's start-up and clean-up.
LegacyAnimationManager* GetLegacyAnimationManager();
void CreateLegacyAnimationManager();
void DestroyLegacyAnimationManager();
void RegisterLegacyAnimationPlayerLoopSlots();
void UnregisterLegacyAnimationPlayerLoopSlots();
