#pragma once
// [SECTION] Managed objects of the engine: wrappers of engine objects and plain creation.
// An engine object has at most one managed wrapper for its whole life: the wrapper keeps
// the engine object's address in its first field, the engine object keeps the wrapper
// through a strong handle (Object::SetManagedWrapper). Destroying the engine object clears
// both, so the wrapper remains a reference to a destroyed object until it is collected.
// A script component's managed object is made by the component itself, never here.
//
// Binding a new wrapper takes the object-table lock: of two wrappers made at once for one
// object only one survives, and every caller gets that one. Other operations: main thread
// (or an attached thread).

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;

class Object;

// [SECTION] Wrappers of engine objects
// Null for null; the live wrapper when there is one; null for a script component
// (ManagedBehaviour); otherwise a new wrapper of the managed class of the object's type
// (or of its nearest base below Object), null when none has one.
ScriptingObjectPtr GetOrCreateManagedWrapper(Object* object);
// 0 gives null; otherwise the object of that ID (loaded when needed) through
// GetOrCreateManagedWrapper.
ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID);
// A new object of the class (no constructor run) bound to the engine object; answers the
// wrapper in use (an earlier live one wins).
ScriptingObjectPtr CreateManagedWrapper(ScriptingClassPtr klass, Object* object);
// As CreateManagedWrapper, then the wrapper's parameterless constructor runs; its managed
// exception lands in exception.
ScriptingObjectPtr InstantiateManagedWrapper(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr& exception);
// Under the object-table lock: the object's live wrapper when it has one (the new one is
// dropped), else binds the new one. Null when the binding could not be held.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// For managed records that refer to a native record that is no engine object: the holder's
// target when alive (a dead handle is released), else a new object of the class (no
// constructor) held strongly by the holder, with the holder's address as its native pointer.
ScriptingObjectPtr GetOrCreateTrackedReferenceWrapper(ScriptingGCHandle& holder, ScriptingClassPtr klass);

// [SECTION] Plain managed objects
// A new MorvaEngine.AsyncOperation (no constructor) holding the operation in its first
// field; it takes over the caller's reference, which its InternalDestroy gives back. Null
// for a null operation (and, with the reference released, when the class is missing).
ScriptingObjectPtr ScriptingAsyncOperationNew(AsyncOperation* operation);
// A new object of the class; no constructor runs.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingObjectNewOrNull(ScriptingClassPtr klass);  // null for a null class
// Runs the parameterless constructor; a managed exception (also: there is none) lands in
// exception. False when it threw.
bool ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr& exception);
// The same, logging a thrown exception (no instance ID); null does nothing.
void ScriptingObjectConstructLogged(ScriptingObjectPtr object);
