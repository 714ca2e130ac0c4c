#pragma once
// [SECTION] Destroying objects at once.
// DestroyObjectImmediate destroys a component, a whole game-object hierarchy or a plain
// object, and refuses (with an error naming the reason) what would break the engine's
// invariants: destroying twice, during physics or animation callbacks, during activation,
// a transform on its own, a component another one requires, an asset bundle directly, or a
// hierarchy that holds an object marked as not destroyable now (hide flag 64). A refusal
// leaves everything untouched.
//
// A hierarchy goes in two passes: every game object is marked as being destroyed and its
// components told (scripts run their disable and destroy methods), then all its objects,
// children before parents and components before their game object, are handed to the
// batch deleter in one batch (or several of 256). A component alone is destroyed on the
// calling thread. Objects are re-resolved by instance ID after each call that may run
// script code, so a script that destroys the object itself ends the operation quietly.
//
// Main thread only.

#include "Runtime/Core/Utilities/CoreStringFwd.h"

class GameObject;
class Object;
namespace Morva { class Component; }

// Hide flag 64: the object may not be destroyed at this time.
enum : int { kHideFlagDontAllowDestruction = 64 };

// Null does nothing. force skips the check that another component requires this one (the
// physics subsystems remove their own components with it).
void DestroyObjectImmediate(Object* object, bool force = false);

// False, with an error naming the object, when it carries hide flag 64; true otherwise and
// for null. The scripting front ends call it before destroying or scheduling a destruction.
bool CheckDestroyAllowed(Object* object);

// Whether no other component of its game object requires the component (or another of the
// same class still satisfies them). error (optional) receives the reason, or empty text.
bool CanRemoveComponent(Morva::Component& component, core::string* error = nullptr);

// Called with each game object of a hierarchy before it is marked as being destroyed; null
// (the default) calls nothing.
typedef void (*GameObjectWillDestroyHook)(GameObject& gameObject);
void SetGameObjectWillDestroyHook(GameObjectWillDestroyHook hook);
