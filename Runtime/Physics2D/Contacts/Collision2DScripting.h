#pragma once
// [SECTION] The script objects of a collision message: a Collision2D with its array of
// ContactPoint2D, seen from the record's receiver (collider B when it receives, else
// collider A): normals point from the other collider towards the receiver, relative
// velocities are the other body's less the receiver's. The classes come from the 2D
// physics module's managed class lookup; without ContactPoint2D the array is null.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

struct Collision2DRecord;

ScriptingObjectPtr CreateCollision2DObject(const Collision2DRecord& record);
// The script bridge's converter (SetCollision2DConverter): the message data is the record.
ScriptingObjectPtr ConvertCollision2DForScripts(intptr_t nativeRecord);
