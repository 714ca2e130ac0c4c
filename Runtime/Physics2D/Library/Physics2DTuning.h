#pragma once
// [SECTION] Physics2DTuning: the tuning values of the 2D physics library, as run-time values.
// The library used here keeps most of them as compile-time constants; the settings object
// writes every value into this one process record when it loads or resets, and the code of
// this area reads it instead of those constants where it can act on a value itself:
//   contactOffset            the skin radius the shape layer gives polygons and chains, and
//                            the limit above which their radius counts as rounded
//   velocityThreshold        each new fixture's restitution threshold
//   maxLinearCorrection,     the particle push-out (queries)
//   baumgarte
// The others are stored here for readers; the library keeps its own constants for them.
// Main thread only.

struct Physics2DTuning
{
    float contactOffset = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;  // radians
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 100.0f * 100.0f;
    float maxRotation = 360.0f * 0.017453292f;  // radians
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;  // radians
};

// The process record; the defaults above until the settings write it.
Physics2DTuning& GetPhysics2DTuning();
