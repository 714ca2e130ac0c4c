#pragma once
// [SECTION] Helpers the particle modules call while they simulate.
// Several modules give their vectors in local or world space whatever the system's simulation
// space: SelectModuleSpaceRotation(s) answer the rotation that carries module-space vectors
// into simulation space (the 3x3 parts of the state's local-to-world and world-to-local
// matrices). The by-speed modules map a speed range onto [0, 1] with RangeToScaleOffset
// (NormalizedSpeed), the speed of a buffer entry or of a record being that of velocity plus
// animated velocity.

#include <stddef.h>

struct Matrix3x3f;
struct Matrix4x4f;
struct Vector2f;
class ParticleSystemParticles;
struct ParticleSystemParticle;

// True with the rotation when exactly one of the two is in world space (the local-to-world
// part when the simulation is in world space); false with the identity otherwise.
bool SelectModuleSpaceRotation(Matrix3x3f& rotation, bool simulationInWorld, bool moduleInWorld,
                               const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);
// The same test; first and second are the two directions (local-to-world first when the
// simulation is in world space).
bool SelectModuleSpaceRotations(Matrix3x3f& first, Matrix3x3f& second, bool simulationInWorld, bool moduleInWorld,
                                const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);

// value * scale + offset maps range.x to 0 and range.y to 1. A range of one value gives an
// infinite scale: the by-speed modules guard it.
void RangeToScaleOffset(const Vector2f& range, float& scale, float& offset);

// clamp(offset + scale * speed, 0, 1); NaN (a range of one value at speed 0) gives 0.
float NormalizedSpeed(float speed, const Vector2f& range);
// |velocity + animatedVelocity|^2 of entry i, and the exact speed of a record.
float ParticleSquaredSpeed(const ParticleSystemParticles& particles, size_t i);
float ParticleRecordSpeed(const ParticleSystemParticle& particle);
