/*
 * Stores a group's alpha and flags and announces changes to the game object's hierarchy, so that
 * whatever depends on the group can update. Loading, adding, removing, transform changes and the
 * announcing setters all end in NotifyGroupChanged. Nothing is accumulated in the group itself:
 * GroupAlpha computes the combined alpha on demand by walking up the transforms.
 */
#include "Runtime/UI/Canvas/CanvasGroup.h"

#include <math.h>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(UI::CanvasGroup, 225, &UI::CanvasGroup::InitializeClass, nullptr, nullptr);

namespace UI
{
// [SECTION] Class hooks
void CanvasGroup::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*::TypeOf<CanvasGroup>(), EngineMessages::OnTransformParentChanged,
                                    &CanvasGroup::OnHierarchyChangedMessage, nullptr);
    handler.RegisterMessageCallback(*::TypeOf<CanvasGroup>(), EngineMessages::OnTransformChildrenChanged,
                                    &CanvasGroup::OnHierarchyChangedMessage, nullptr);
}

void CanvasGroup::OnHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    // The callback is registered for the CanvasGroup type, which makes the cast valid.
    CanvasGroup* group = static_cast<CanvasGroup*>(receiver);
    if (group->GetEnabled())
        group->NotifyGroupChanged();
}

// [SECTION] Construction
CanvasGroup::CanvasGroup(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

CanvasGroup::~CanvasGroup()
{
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    // Order and names define the stored layout, so a change here affects existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    // Pads the stream after the three bools, so what follows starts aligned.
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(CanvasGroup)

// [SECTION] Object overrides
void CanvasGroup::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Mode 5 stays silent; mode 1 or mode 4 alone still announces.
    if ((mode & (1 | 4)) != (1 | 4))
        NotifyGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded values bypass SetAlpha, so the range is enforced here as well. NaN becomes 0, since
    // fmaxf returns its other operand.
    m_Alpha = fminf(fmaxf(m_Alpha, 0.0f), 1.0f);
}

void CanvasGroup::AddToManager()
{
    NotifyGroupChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyGroupChanged();
}

// [SECTION] Properties
void CanvasGroup::SetAlpha(float alpha)
{
    // Compares the unclamped argument: passing 2 to a group already at 1 is not stopped here and
    // announces again.
    if (alpha == m_Alpha)
        return;
    m_Alpha = fminf(fmaxf(alpha, 0.0f), 1.0f);
    if (GetEnabled())
        NotifyGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool on)
{
    if (on == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = on;
    if (GetEnabled())
        NotifyGroupChanged();
}

// Checks that the object is active but not that the group is enabled; the setters do that
// themselves. RemoveFromManager relies on this to announce a group that is going away.
void CanvasGroup::NotifyGroupChanged()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    if (Transform* transform = go->QueryComponent<Transform>())
        transform->SendMessageToHierarchy(EngineMessages::OnCanvasGroupChanged);
}

// [SECTION] Group alpha
float GroupAlpha(const Transform* start, const Transform* stop, float baseAlpha)
{
    float result = 1.0f;
    // A group on start counts, one on stop does not.
    for (const Transform* t = start; t != nullptr && t != stop; t = t->GetParent())
    {
        CanvasGroup* group = t->GetGameObject().QueryComponent<CanvasGroup>();
        // A disabled group is skipped entirely, so its ignore flag does not end the walk either.
        if (group == nullptr || !group->GetEnabled())
            continue;
        result *= group->GetAlpha();
        // Returns without baseAlpha. With 0.5 on start, 0.8 on its parent and a base of 0.5, the
        // result is 0.4 if the parent's group ignores its parents, otherwise 0.2.
        if (group->GetIgnoreParentGroups())
            return result;
    }
    return result * baseAlpha;
}
}  // namespace UI
