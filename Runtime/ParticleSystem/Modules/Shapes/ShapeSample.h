#pragma once
// [SECTION] What a shape sampler hands to the step all samplers end with: per particle of a
// group of four, an offset and a direction in shape space.

#include <stddef.h>

class ParticleSystemParticles;
class ShapeModule;
struct Matrix4x4f;
struct Vector3f;

struct ShapeSample4
{
    float px[4], py[4], pz[4];
    float dx[4], dy[4], dz[4];
};

// Normalises and blends the directions, scales the offsets and moves the particles group ..
// group + 3 (those below the count) into simulation space, turning and aligning them as
// the module asks.
void ApplyShapeSample4(ShapeModule& module, const Vector3f& emitterScale, ParticleSystemParticles& particles,
                       const Matrix4x4f& shapeToSimulation, size_t group, bool setRotationAxis, ShapeSample4& sample,
                       float randomAmount);

// The corner weights of the mesh edge mode (x in [0, 3]) and triangle mode (two draws).
void ShapeEdgeWeights(float x, float w[3]);
void ShapeTriangleWeights(float a, float b, float w[3]);
