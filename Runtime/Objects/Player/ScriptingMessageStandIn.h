#pragma once
// The call of a script method by name on a game object, as the native message drain makes
// it. Until the scripting bridge sends messages to script components, this stand-in calls
// the receivers that tests register per game object and method. Main thread.

#include "Runtime/Core/Managers/ScriptingHooks.h"

class GameObject;

typedef void (*ScriptingMessageReceiver)(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                                         void* data);

// Calls every receiver registered for the object and method, in registration order; false
// when there is none.
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);

void RegisterScriptingMessageReceiver(GameObject* gameObject, const char* methodName, ScriptingMessageReceiver receiver,
                                      void* data);
void ClearScriptingMessageReceivers();
