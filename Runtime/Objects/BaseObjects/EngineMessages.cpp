/*
 * Defines the engine's message catalogue as static objects whose constructors add them to the
 * global message list. Each entry fixes a message's name, its delivery options and the type of the
 * value it carries, with nullptr for no value. Nothing here assigns indices: that happens later,
 * when the list is sorted with supported messages first and then by name. Senders and receivers
 * refer to these objects, so a message's options and parameter type are decided here alone unless
 * another unit declares the same name.
 */
#include "Runtime/Objects/BaseObjects/EngineMessages.h"

#include "Runtime/Objects/BaseObjects/TypeRecord.h"

// The parameter types' C++ types, as the class list names them.
class Collider; class Collider2D; class CompositeCollider2D; class GameObject; class Joint2D; class Mesh;
namespace Morva { class Component; }
class ManagedObject; class Collision; class RootMotionData; class Collision2D; class Polygon2D; struct Vector3f;

namespace
{
    // Short forms that keep the table readable. They are combined as bits: kToScripts |
    // kNotToDisabled | kSupported is 1 + 4 + 8 = 13.
    constexpr int32_t kToScripts = kMessageSendToScripts;
    constexpr int32_t kNotToDisabled = kMessageDontSendToDisabled;
    constexpr int32_t kSupported = kMessageSupported;

    // Builds a record that carries just a class name, for a parameter type that is not looked up
    // through TypeOf. Being constexpr, it can fill the static below at compile time.
    constexpr TypeRecord MakeSpriteTilingPropertyType()
    {
        TypeRecord record;
        record.className = "[UNREGISTERED]";
        return record;
    }
    // constinit makes the compiler refuse a run-time initialiser, so the record is complete before
    // any message constructor runs, in this unit or another.
    constinit TypeRecord s_SpriteTilingPropertyType = MakeSpriteTilingPropertyType();
}

// Hands out the one record that stands for this type. Parameter types are compared by address, so
// a second definition of the message has to pass this same pointer; an equal copy would be logged
// as a conflict.
const TypeRecord* GetSpriteTilingPropertyType()
{
    return &s_SpriteTilingPropertyType;
}

// In index order; registration order matters only among duplicates.
namespace EngineMessages
{
    // The twelve supported messages come first. With this catalogue alone they take indices 0 to
    // 11; adding a supported message shifts the index of everything sorted after it, so an index
    // should not be stored as a lasting identifier.
    EngineMessage OnAnimatorIK("OnAnimatorIK", kToScripts | kNotToDisabled | kSupported, ::TypeOf<int>());
    EngineMessage OnAnimatorMove("OnAnimatorMove", kToScripts | kNotToDisabled | kSupported, nullptr);
    // Options 1 + 8 = 9: without kNotToDisabled, being disabled does not by itself keep a
    // behaviour from receiving the collision messages.
    EngineMessage OnCollisionEnter("OnCollisionEnter", kToScripts | kSupported, ::TypeOf<Collision>());
    EngineMessage OnCollisionEnter2D("OnCollisionEnter2D", kToScripts | kSupported, ::TypeOf<Collision2D>());
    EngineMessage OnCollisionExit("OnCollisionExit", kToScripts | kSupported, ::TypeOf<Collision>());
    EngineMessage OnCollisionExit2D("OnCollisionExit2D", kToScripts | kSupported, ::TypeOf<Collision2D>());
    EngineMessage OnCollisionStay("OnCollisionStay", kToScripts | kSupported, ::TypeOf<Collision>());
    EngineMessage OnCollisionStay2D("OnCollisionStay2D", kToScripts | kSupported, ::TypeOf<Collision2D>());
    // Options 4 + 8 = 12: supported and withheld from disabled behaviours, but not passed to
    // scripts.
    EngineMessage OnDidVelocityChange("OnDidVelocityChange", kNotToDisabled | kSupported, ::TypeOf<Vector3f>());
    EngineMessage OnTransformChanged("OnTransformChanged", kSupported, ::TypeOf<int>());
    // The only trigger message with kSupported. OnTriggerEnter, OnTriggerExit and the 2D ones lack
    // it and therefore sort into the second group.
    EngineMessage OnTriggerStay("OnTriggerStay", kToScripts | kSupported, ::TypeOf<Collider>());
    EngineMessage OnWillRenderObject("OnWillRenderObject", kToScripts | kNotToDisabled | kSupported, nullptr);
    // The group without kSupported starts here, at index 12 with this catalogue alone, and is
    // again ordered by name. These messages have no bit in a game object's supported-message mask.
    // kMessageNone also means that scripts do not receive them.
    EngineMessage ForceRecreateCollider("ForceRecreateCollider", kMessageNone, nullptr);
    // A message of its own beside OnAnimatorMove: it carries root motion data and stays away from
    // scripts, while OnAnimatorMove carries nothing and reaches them.
    EngineMessage OnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", kMessageNone, ::TypeOf<RootMotionData>());
    EngineMessage OnApplicationFocus("OnApplicationFocus", kToScripts, ::TypeOf<bool>());
    EngineMessage OnApplicationPause("OnApplicationPause", kToScripts, ::TypeOf<bool>());
    EngineMessage OnApplicationQuit("OnApplicationQuit", kToScripts, nullptr);
    EngineMessage OnBecameInvisible("OnBecameInvisible", kToScripts, nullptr);
    EngineMessage OnBecameVisible("OnBecameVisible", kToScripts, nullptr);
    EngineMessage OnBeforeTransformParentChanged("OnBeforeTransformParentChanged", kToScripts, nullptr);
    EngineMessage OnCanvasGroupChanged("OnCanvasGroupChanged", kToScripts, nullptr);
    EngineMessage OnCanvasHierarchyChanged("OnCanvasHierarchyChanged", kToScripts, nullptr);
    EngineMessage OnCompositeColliderAdded("OnCompositeColliderAdded", kMessageNone, ::TypeOf<CompositeCollider2D>());
    EngineMessage OnCompositeColliderRemoved("OnCompositeColliderRemoved", kMessageNone, ::TypeOf<CompositeCollider2D>());
    EngineMessage OnConnectedToServer("OnConnectedToServer", kToScripts, nullptr);
    EngineMessage OnControllerColliderHit("OnControllerColliderHit", kToScripts, ::TypeOf<ManagedObject>());
    EngineMessage OnDidAddComponent("OnDidAddComponent", kMessageNone, ::TypeOf<Morva::Component>());
    EngineMessage OnDidDeleteMotion("OnDidDeleteMotion", kMessageNone, nullptr);
    EngineMessage OnDidModifyAnimatorController("OnDidModifyAnimatorController", kMessageNone, nullptr);
    EngineMessage OnDidModifyAvatar("OnDidModifyAvatar", kMessageNone, nullptr);
    EngineMessage OnDidModifyMesh("OnDidModifyMesh", kMessageNone, nullptr);
    EngineMessage OnDidModifyMeshBounds("OnDidModifyMeshBounds", kMessageNone, nullptr);
    // Unlike OnDidModifyMesh and OnDidModifyMeshBounds, this one passes the mesh along.
    EngineMessage OnDidModifyMeshDelete("OnDidModifyMeshDelete", kMessageNone, ::TypeOf<Mesh>());
    EngineMessage OnDidModifyMotion("OnDidModifyMotion", kMessageNone, nullptr);
    EngineMessage OnDidModifyOverrideClip("OnDidModifyOverrideClip", kMessageNone, nullptr);
    EngineMessage OnDidRemoveComponent("OnDidRemoveComponent", kMessageNone, ::TypeOf<Morva::Component>());
    // The value travels as an int, and the last argument names the managed type it stands for.
    // Another definition that left the name out would be logged as conflicting even though both
    // pass an int.
    EngineMessage OnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kToScripts, ::TypeOf<int>(),
                                                 "NetworkDisconnection");
    EngineMessage OnDisconnectedFromServer("OnDisconnectedFromServer", kToScripts, ::TypeOf<int>(),
                                           "NetworkDisconnection");
    EngineMessage OnFailedToConnect("OnFailedToConnect", kToScripts, ::TypeOf<int>(), "NetworkConnectionError");
    EngineMessage OnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kToScripts, ::TypeOf<int>(),
                                                  "NetworkConnectionError");
    EngineMessage OnJointBreak("OnJointBreak", kToScripts, ::TypeOf<float>());
    EngineMessage OnJointBreak2D("OnJointBreak2D", kToScripts, ::TypeOf<Joint2D>());
    EngineMessage OnLayersChanged("OnLayersChanged", kMessageNone, nullptr);
    // A plain int with no managed type name, so the script type name stays null.
    EngineMessage OnLevelWasLoaded("OnLevelWasLoaded", kToScripts, ::TypeOf<int>());
    EngineMessage OnMasterServerEvent("OnMasterServerEvent", kToScripts, ::TypeOf<int>(), "MasterServerEvent");
    EngineMessage OnMeshFilterChanged("OnMeshFilterChanged", kMessageNone, nullptr);
    EngineMessage OnParticleCollision("OnParticleCollision", kToScripts, ::TypeOf<GameObject>());
    EngineMessage OnParticleTrigger("OnParticleTrigger", kToScripts, nullptr);
    EngineMessage OnPlayerConnected("OnPlayerConnected", kToScripts, ::TypeOf<int>(), "NetworkPlayer");
    EngineMessage OnPlayerDisconnected("OnPlayerDisconnected", kToScripts, ::TypeOf<int>(), "NetworkPlayer");
    // Options 1 + 4 = 5: sent to scripts but not to disabled behaviours, as for OnPreCull and
    // OnPreRender. OnWillRenderObject has the same two bits plus kSupported.
    EngineMessage OnPostRender("OnPostRender", kToScripts | kNotToDisabled, nullptr);
    EngineMessage OnPreCull("OnPreCull", kToScripts | kNotToDisabled, nullptr);
    EngineMessage OnPreRender("OnPreRender", kToScripts | kNotToDisabled, nullptr);
    EngineMessage OnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kToScripts, nullptr);
    EngineMessage OnRectTransformRemoved("OnRectTransformRemoved", kToScripts, nullptr);
    EngineMessage OnServerInitialized("OnServerInitialized", kToScripts, ::TypeOf<int>(), "NetworkPlayer");
    EngineMessage OnSetPolygon2D("OnSetPolygon2D", kMessageNone, ::TypeOf<Polygon2D>());
    // Uses the hand-made record above in place of a TypeOf lookup. The pointer is not null, so
    // HasParameter is true.
    EngineMessage OnSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", kMessageNone,
                                               &s_SpriteTilingPropertyType);
    EngineMessage OnTerrainChanged("OnTerrainChanged", kToScripts, ::TypeOf<int>(), "TerrainChangedFlags");
    EngineMessage OnTransformChildrenChanged("OnTransformChildrenChanged", kToScripts, nullptr);
    EngineMessage OnTransformParentChanged("OnTransformParentChanged", kToScripts, nullptr);
    EngineMessage OnTriggerEnter("OnTriggerEnter", kToScripts, ::TypeOf<Collider>());
    EngineMessage OnTriggerEnter2D("OnTriggerEnter2D", kToScripts, ::TypeOf<Collider2D>());
    EngineMessage OnTriggerExit("OnTriggerExit", kToScripts, ::TypeOf<Collider>());
    EngineMessage OnTriggerExit2D("OnTriggerExit2D", kToScripts, ::TypeOf<Collider2D>());
    // Last by name in the second group: 12 supported and 54 other messages give it index 65 when
    // no other unit adds any.
    EngineMessage OnTriggerStay2D("OnTriggerStay2D", kToScripts, ::TypeOf<Collider2D>());
}
