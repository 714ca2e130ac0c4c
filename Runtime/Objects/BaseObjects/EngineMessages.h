#pragma once
// [SECTION] The catalogue of engine messages: every message of the engine, declared once.
// Senders in any area use these descriptors; declaring a message twice would give it a
// second index (and a conflict report when the two differ), and numbering must not depend
// on which areas are linked, so no area declares its own. Indices are assigned at engine
// start (MessageHandler::Initialize); the option-8 messages come first, so their index is
// their bit in a game object's supported-message mask.

#include "Runtime/Objects/BaseObjects/EngineMessage.h"

namespace EngineMessages
{
    extern EngineMessage OnAnimatorIK;
    extern EngineMessage OnAnimatorMove;
    extern EngineMessage OnCollisionEnter;
    extern EngineMessage OnCollisionEnter2D;
    extern EngineMessage OnCollisionExit;
    extern EngineMessage OnCollisionExit2D;
    extern EngineMessage OnCollisionStay;
    extern EngineMessage OnCollisionStay2D;
    extern EngineMessage OnDidVelocityChange;
    extern EngineMessage OnTransformChanged;
    extern EngineMessage OnTriggerStay;
    extern EngineMessage OnWillRenderObject;
    extern EngineMessage ForceRecreateCollider;
    extern EngineMessage OnAnimatorMoveBuiltin;
    extern EngineMessage OnApplicationFocus;
    extern EngineMessage OnApplicationPause;
    extern EngineMessage OnApplicationQuit;
    extern EngineMessage OnBecameInvisible;
    extern EngineMessage OnBecameVisible;
    extern EngineMessage OnBeforeTransformParentChanged;
    extern EngineMessage OnCanvasGroupChanged;
    extern EngineMessage OnCanvasHierarchyChanged;
    extern EngineMessage OnCompositeColliderAdded;
    extern EngineMessage OnCompositeColliderRemoved;
    extern EngineMessage OnConnectedToServer;
    extern EngineMessage OnControllerColliderHit;
    extern EngineMessage OnDidAddComponent;
    extern EngineMessage OnDidDeleteMotion;
    extern EngineMessage OnDidModifyAnimatorController;
    extern EngineMessage OnDidModifyAvatar;
    extern EngineMessage OnDidModifyMesh;
    extern EngineMessage OnDidModifyMeshBounds;
    extern EngineMessage OnDidModifyMeshDelete;
    extern EngineMessage OnDidModifyMotion;
    extern EngineMessage OnDidModifyOverrideClip;
    extern EngineMessage OnDidRemoveComponent;
    extern EngineMessage OnDisconnectedFromMasterServer;
    extern EngineMessage OnDisconnectedFromServer;
    extern EngineMessage OnFailedToConnect;
    extern EngineMessage OnFailedToConnectToMasterServer;
    extern EngineMessage OnJointBreak;
    extern EngineMessage OnJointBreak2D;
    extern EngineMessage OnLayersChanged;
    extern EngineMessage OnLevelWasLoaded;
    extern EngineMessage OnMasterServerEvent;
    extern EngineMessage OnMeshFilterChanged;
    extern EngineMessage OnParticleCollision;
    extern EngineMessage OnParticleTrigger;
    extern EngineMessage OnPlayerConnected;
    extern EngineMessage OnPlayerDisconnected;
    extern EngineMessage OnPostRender;
    extern EngineMessage OnPreCull;
    extern EngineMessage OnPreRender;
    extern EngineMessage OnRectTransformDimensionsChange;
    extern EngineMessage OnRectTransformRemoved;
    extern EngineMessage OnServerInitialized;
    extern EngineMessage OnSetPolygon2D;
    extern EngineMessage OnSpriteTilingPropertyChange;
    extern EngineMessage OnTerrainChanged;
    extern EngineMessage OnTransformChildrenChanged;
    extern EngineMessage OnTransformParentChanged;
    extern EngineMessage OnTriggerEnter;
    extern EngineMessage OnTriggerEnter2D;
    extern EngineMessage OnTriggerExit;
    extern EngineMessage OnTriggerExit2D;
    extern EngineMessage OnTriggerStay2D;
}

enum { kEngineMessageCount = 66 };

// The parameter type of OnSpriteTilingPropertyChange: a record that is never registered,
// whose name stays "[UNREGISTERED]".
const TypeRecord* GetSpriteTilingPropertyType();
