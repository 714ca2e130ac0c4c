#pragma once
// [SECTION] Queries over the object model shared by subsystems and the scripting bindings.
// Broadcasting to every active game object, tag searches and the main camera, tag names
// for scripts, component queries over a game object, its parents or its children, the
// transform of any object, hierarchy paths ("Root/Child/Leaf") and the description of an
// object used by scripts ("Sun (MorvaEngine.Light)").
//
// Absence is answered with null, 0 or empty text; only TagFromScriptName raises (through
// the scripting hooks). Main thread only.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Behaviour;
class GameObject;
class Object;
class Transform;
struct EngineMessage;
struct MessageData;
struct ScriptingString;
struct TypeRecord;
namespace Morva { class Component; }

// [SECTION] Broadcast
// To every game object that exists and is active in the hierarchy when its turn comes (a
// receiver may destroy or deactivate later ones), in the order of their instance IDs
// collected first. Each game object gets its own copy of argument.
void SendMessageToAllGameObjects(const EngineMessage& message, const MessageData& argument);

// [SECTION] Tags and the main camera (the object model's list of active tagged objects)
GameObject* FindGameObjectWithTag(uint16_t tag);
void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& list);
// The first game object tagged "MainCamera" whose camera exists and is enabled.
Behaviour* FindMainCamera();
// The tag value of a managed tag name. Raises a null-reference exception for null and an
// engine exception for an unknown name; answers -1 when such a raise returns (no scripts).
int TagFromScriptName(ScriptingString* name);

// [SECTION] Component queries
// The game object's, then each ancestor's, first component of the class or a subclass.
Morva::Component* GetComponentInParent(GameObject& gameObject, const TypeRecord* type);
// Depth first, parent before children: the components of the class of every game object
// active in the hierarchy (of every one with includeInactive).
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Morva::Component*>& list);
void GetComponentsInChildrenAll(GameObject& gameObject, const TypeRecord* type, dynamic_array<Morva::Component*>& list);
// For ManagedBehaviour: the first behaviour whose managed instance is of the script's class
// or a subclass; for any other class the first component of it or a subclass.
Morva::Component* GetComponentOfScript(GameObject& gameObject, const TypeRecord* type, Object* script);
int CountComponentsOfType(GameObject& gameObject, const TypeRecord* type);

// [SECTION] Transforms, paths and descriptions
// A game object's transform, or that of an attached component's game object; else null.
Transform* GetTransformOf(Object* object);
// The names from the root down to the object's own transform, "/" joined; empty for other
// objects. Label TempAlloc.
core::string GetHierarchyPath(Object* object);
// "Scene hierarchy path \"<path>\"", or empty without a path. Label TempAlloc.
core::string GetHierarchyPathText(Object* object);
// "null", or "<name> (<class>)" with the script's full class name for a ManagedBehaviour
// and "MorvaEngine.<class name>" for anything else.
core::string DescribeObject(Object* object);
