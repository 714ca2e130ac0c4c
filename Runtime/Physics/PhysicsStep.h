#pragma once
// [SECTION] The fixed step of the physics scene and its callbacks to scripts.
// Three player-loop phases: the pre-step (slot 32: bodies due for a step take their
// simulated pose back from the interpolated one), the step (slot 41, inside the fixed-step
// loop: pending collider warnings, the kit's simulate and fetchResults, the write-back by
// hierarchy depth, the trigger, collision and joint-break messages) and the post-step
// (slot 47: interpolation and extrapolation of bodies between steps). Each does nothing
// unless the world plays this pass. Main thread only.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

struct CollisionRecord;

void RegisterPhysicsPlayerLoopCallbacks();
void UnregisterPhysicsPlayerLoopCallbacks();

void PhysicsPreStep();
void PhysicsFixedStep();
void PhysicsPostStep();

// One step of dt, as the fixed-step phase runs it (tests drive it with their own dt).
void SimulatePhysicsStep(float dt);
// The interpolation pass for t seconds after the last fixed step of length dt.
void InterpolatePhysicsBodies(float t, float dt);

// The managed Collision of a record as its receiving side sees it (flipped: the second
// side); the scripting bridge's converter for collision messages.
ScriptingObjectPtr BuildCollision(const CollisionRecord& record);
ScriptingObjectPtr ConvertCollisionForScripts(intptr_t nativeCollision);
// Where the named field of a managed object of the class lies, or null without the field.
char* ManagedFieldAddress(ScriptingClassPtr klass, ScriptingObjectPtr object, const char* name);
