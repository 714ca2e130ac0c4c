#pragma once
// [SECTION] Morva::Component: the base of everything a game object holds.
// A component belongs to at most one game object (m_GameObject, null while detached). The
// game object owns the list and sets the pointer (GameObject::AttachComponent); the
// component only answers the hooks below.
//
// Sections: deactivate operations, the class, references.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/EditorExtension.h"

class GameObject;
struct EngineMessage;
struct MessageData;

// Why a component is deactivated.
enum DeactivateOperation : int
{
    kDeactivateNormal = 0,                // GameObject::SetActive(false)
    kDeactivateWillDestroyComponent = 1,  // the component alone will be destroyed
    kDeactivateWillDestroyGameObject = 2, // its game object will be destroyed
};

// Reports one instance ID to a collector (unreferenced-asset collection).
typedef void (*InstanceIDVisitor)(InstanceID instanceID, void* userData);

namespace Morva
{
class Component : public EditorExtension
{
    MORVA_OBJECT_CLASS(Component, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    Component(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Component hooks, in slot order
    // The OR of the supported-message bits (EngineMessage option 8) the component wants
    // its game object to carry.
    virtual uint32_t QuerySupportedMessages() { return 0; }
    virtual void SupportedMessagesChanged(uint32_t /*mask*/) {}
    virtual void GameObjectWillBeDestroyed() {}
    virtual void Deactivate(DeactivateOperation /*operation*/) {}
    virtual bool HasEnabledFlag() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // The base refuses with a warning naming the class.
    virtual void SetEnabled(bool enabled);

    // [SECTION] Object overrides
    // Does nothing; derived components call it first.
    void AwakeAfterLoad(int mode) override;
    // A game object that does not list the component gets it appended (and attached).
    void CheckConsistency() override;
    // The game object's name, or the class name while detached.
    const char* GetName() const override;
    // Renames the game object; nothing while detached.
    void SetName(const char* name) override;

    // [SECTION] The game object
    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Forwards to the game object's components; nothing while detached.
    void SendMessageToGameObject(const EngineMessage& message, MessageData& data);
    void VisitGameObjectReference(InstanceIDVisitor visitor, void* userData) const;

protected:
    ~Component() override;

private:
    friend class ::GameObject;  // sets m_GameObject when attaching, activating and removing

    GameObject* m_GameObject;
};
}  // namespace Morva
