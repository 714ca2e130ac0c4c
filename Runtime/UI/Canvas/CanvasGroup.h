#pragma once
// [SECTION] UI::CanvasGroup: fades and gates a branch of UI. Its alpha multiplies the alpha
// of everything below it up to a group that ignores its parents; any change is announced
// with "OnCanvasGroupChanged" over its game object's hierarchy. The interactable and
// raycast flags are only stored here: the managed UI walks the groups itself. Main thread.
//
//   group->SetAlpha(0.5f);                              // clamped to [0, 1], announced
//   float a = GroupAlpha(&rendererTransform, &canvasTransform, 1.0f);

#include "Runtime/Objects/BaseObjects/Behaviour.h"

class Transform;
struct MessageData;

namespace UI
{
class CanvasGroup : public Behaviour
{
    MORVA_OBJECT_CLASS(CanvasGroup, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 225 };

    CanvasGroup(MemLabelIdentifier label, CreationMode mode);

    // The parent and children change handlers.
    static void InitializeClass();

    // [SECTION] Object overrides
    // Announces the group unless the mode has both bits 1 and 4.
    void AwakeAfterLoad(int mode) override;
    // The alpha into [0, 1].
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Properties
    float GetAlpha() const { return m_Alpha; }
    // Nothing for the stored value; else clamped to [0, 1] and announced when enabled.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    // Nothing when unchanged; else stored and announced when enabled.
    void SetBlocksRaycasts(bool on);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { m_IgnoreParentGroups = on; }

    // "OnCanvasGroupChanged" over the game object's hierarchy while it is active.
    void NotifyGroupChanged();

protected:
    ~CanvasGroup() override;

private:
    static void OnHierarchyChangedMessage(Object* receiver, int, MessageData& data);

    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled groups' alphas from start up to (not including) stop, or to
// the top when stop is null, times baseAlpha; a group that ignores its parents ends the
// walk with its product alone.
float GroupAlpha(const Transform* start, const Transform* stop, float baseAlpha);
}  // namespace UI
