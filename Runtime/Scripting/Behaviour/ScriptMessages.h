#pragma once
// [SECTION] Script messages and calls of script methods with one optional argument.
// Engine messages reach a script component through one default handler: the script's
// method for message k sits in row 29 + k of its class's method table and is called with
// the message's argument (a plain value, a managed wrapper, a managed collision record made
// by the physics module that registered a converter, or a managed object as is). A message
// method that returns an enumerator starts a coroutine each time.
//
// CallMethodWithArgument is the general call by method with at most one argument: numbers
// convert between int, float and double; an argument the parameter cannot take goes to the
// managed helper SetupCoroutine.InvokeMember, which makes the call on the managed side.
//
// Main thread only.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedBehaviour;
class Object;
struct Coroutine;
struct EngineMessage;
struct MessageData;

// The one callback of every message for script components (MessageHandler default handler).
void HandleScriptMessage(Object* behaviour, int messageIndex, MessageData& data);
// Whether the behaviour's instance has a method for the message.
bool WillHandleScriptMessage(Object* behaviour, int messageIndex, MessageData& data, const EngineMessage& message);
// Bit k for each supported message k (option 8) sent to scripts that the script handles;
// 0 without instance.
uint32_t QueryScriptSupportedMessages(ManagedBehaviour& behaviour);

// The method called on the behaviour's instance with the argument (null: none); reports
// argument-count mismatches and answers null. exception receives a raised exception.
ScriptingObjectPtr CallMethodWithArgument(ManagedBehaviour& behaviour, ScriptingMethod method, ScriptingObjectPtr argument,
                                          ScriptingExceptionPtr& exception);
// Calls, logging a raised exception against the behaviour; a returned enumerator becomes a
// coroutine (answered when it waits).
Coroutine* CallMethodOrStartCoroutine(ManagedBehaviour& behaviour, ScriptingMethod method, ScriptingObjectPtr argument);

// The physics modules turn their native collision records into managed objects.
typedef ScriptingObjectPtr (*CollisionToManagedFunction)(intptr_t nativeCollision);
void SetCollisionConverter(CollisionToManagedFunction convert3D);
void SetCollision2DConverter(CollisionToManagedFunction convert2D);
