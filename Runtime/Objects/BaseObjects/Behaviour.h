#pragma once
// [SECTION] Behaviour: a component that can be switched on and off.
// It carries the serialized flag m_Enabled; while it is enabled and its game object is
// active in the hierarchy it is a member of the update managers its class chooses
// (BehaviourManager.h). Membership follows (enabled and active) at every change, and each
// AddToManager is matched by one RemoveFromManager:
//
//   class Mover : public Behaviour
//   {
//       void Update() override { ... }
//       void AddToManager() override { GetBehaviourManager()->AddBehaviour(m_UpdateNode, 0); }
//       void RemoveFromManager() override { GetBehaviourManager()->RemoveBehaviour(m_UpdateNode); }
//       BehaviourListNode m_UpdateNode{this};
//   };
//
// Sections: the class (class hooks, hooks for the managers, object and component
// overrides, enabling).

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/Component.h"

class Behaviour : public Morva::Component
{
    MORVA_OBJECT_CLASS(Behaviour, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    Behaviour(MemLabelIdentifier label, CreationMode mode);

    // The class's initialiser and clean-up make and free the three update managers.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Object and component overrides
    // The component's awake, then the membership for the game object's activity.
    void AwakeAfterLoad(int mode) override;
    // Leaves the managers when it is still a member: a listed node must not outlive it.
    void CleanupBeforeDestroy() override;
    // Leaves the managers when a member.
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Nothing when the value is the current one; otherwise stores it and updates the
    // membership for the game object's activity.
    void SetEnabled(bool enabled) override;

    // [SECTION] Hooks for the managers (empty here)
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // What the render manager's OnRenderObject list calls.
    virtual void RenderObject() {}
    // Join and leave the managers the class chooses.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // [SECTION] Membership
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }
    // Joins when active and enabled, leaves otherwise; nothing when membership already
    // matches.
    void UpdateManagerState(bool active);

protected:
    ~Behaviour() override;

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_IsAddedToManager;
};
