#pragma once
// [SECTION] What the awake queue asks of the scripting bridge.
// The scripting bridge keeps a per-class pair (awake queue, execution order) and each
// script's own execution order; these forward to the entries it fills in the scripting
// hooks. While they are unset every class answers the queue 16 ("no override") and every
// object the order 0.

#include <stdint.h>

struct TypeRecord;

// The class's awake queue; 16 leaves the choice to the engine-type rules.
int32_t GetTypeAwakeQueue(const TypeRecord* type);
// A script component's execution order, else its class's; 0 when the object is gone.
int32_t GetExecutionOrder(int32_t instanceID, const TypeRecord* type);
