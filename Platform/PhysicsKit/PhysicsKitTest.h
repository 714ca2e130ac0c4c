#pragma once
// Controls of the physics kit for tests: creations that fail on demand. Main thread.

#include <stdint.h>

namespace physicskit
{
enum KitFailPoint : int
{
    kFailFoundation = 0,
    kFailPhysics = 1,
    kFailMaterial = 2,
    kFailActor = 3,  // rigid static and rigid dynamic creation
    kFailShape = 4,  // a shape made on an actor
    kFailPointCount = 5,
};

// The next count creations at point fail (return null); 0 stops failing.
void KitFailNext(KitFailPoint point, int32_t count);
void KitResetFailures();
}  // namespace physicskit
