#pragma once
// [SECTION] Game objects and components made from managed code (new GameObject(name),
// gameObject.AddComponent(type)). Refusals are logged against the game object and answered
// with null; nothing raises. Main thread only.

#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;

// A new active game object with a Transform, named name or "New Game Object" for null.
GameObject* CreateGameObjectFromScript(const char* name);
// The component of the managed type: a script class through its script asset (made when
// missing), an engine class by its name; the new component's managed wrapper or null.
ScriptingObjectPtr AddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType);
