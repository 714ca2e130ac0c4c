// The mesh trees' cross-fade, the imposter view factors and the per-instance properties of
// the tree renderer's mesh pass.
#include <math.h>

#include <algorithm>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/PerlinNoise.h"

namespace tree_mesh_pass
{
    const float kFadeEpsilon = 0.000001f;
    const float kWindEpsilon = 0.00001f;
    const float kDegrees = 3.14159265f / 180.0f;
    const float kBendDegreesPerWind = 7.0f;
    const float kSquashFloor = 0.04f;
    const float kUpBlendStart = 40.0f, kUpBlendRange = 50.0f, kUpBlendFloor = 0.1f;
    // The noise's spread into [0, 1] and the wobble's share per axis.
    const float kNoiseOffset = 0.69f, kNoiseRange = 1.483f, kWobbleX = 0.7f, kWobbleZ = 0.5f;

    float SmoothStep(float x) { return x * x * (3.0f - 2.0f * x); }
}

TreeFadeDistances ComputeTreeFadeDistances(float treeDistance, float billboardDistance, float crossFadeLength)
{
    // The fade starts at the nearer distance and may not reach past treeDistance. Distances 100
    // and 50 with a length of 20 fade from 50 to 70; a length of 80 is cut to 50. A negative
    // length, or a billboard distance beyond treeDistance, gives no fade.
    TreeFadeDistances d;
    d.start = std::min(treeDistance, billboardDistance);
    d.fade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - d.start);
    d.fadeEnd = d.start + d.fade;
    return d;
}

float ComputeTreeCrossFade(const TreeFadeDistances& distances, float sqrDistance)
{
    using namespace tree_mesh_pass;
    // Without a fade range the mesh counts as full, and the division below is avoided.
    if (fabsf(distances.fade) <= kFadeEpsilon)
        return 1.0f;
    // Runs from 1 at the start to 0 at fadeEnd. With a fade from 50 to 70, distance 60 gives 0.5.
    const float x = std::clamp((distances.fadeEnd - sqrtf(sqrDistance)) / distances.fade, 0.0f, 1.0f);
    return SmoothStep(x);
}

void GetImposterViewAngleFactors(float pitch, float& first, float& upBlend)
{
    using namespace tree_mesh_pass;
    float degrees = pitch / kDegrees;
    // Turns angles just below a full circle into small negative ones: 350 becomes -10.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    first = 1.0f - cosf(degrees * kDegrees);
    float blend = 0.0f;
    // The blend rises from 40 to 90 degrees either way: 65 gives 0.5. Below that it is zero, which
    // the last line lifts to the floor.
    if (fabsf(degrees) >= kUpBlendStart)
        blend = SmoothStep(std::clamp((fabsf(degrees) - kUpBlendStart) / kUpBlendRange, 0.0f, 1.0f));
    upBlend = blend > kUpBlendFloor ? blend : kUpBlendFloor;
}

MeshTreeProperties ComputeMeshTreeProperties(const TreeDatabase::PreparedPrototype& prototype, const TreeInstance& instance,
                                             const Vector3f& worldPosition, float fade, const Vector4f& wind, float time,
                                             float squash, const Vector3f& cameraForward)
{
    using namespace tree_mesh_pass;
    MeshTreeProperties out;
    const float bend = fade * prototype.bendFactor;
    const float k = sqrtf(wind.x * wind.x + wind.z * wind.z);
    Quaternionf bendRotation(0, 0, 0, 1);
    if (k > kWindEpsilon)
    {
        // A quaternion takes half the angle. The axis is horizontal and at right angles to the
        // wind, so the tree leans along it.
        const float half = bend * kBendDegreesPerWind * kDegrees * k * 0.5f;
        const float s = sinf(half);
        bendRotation = Quaternionf(wind.z / k * s, 0.0f, -wind.x / k * s, cosf(half));
    }
    // Without wind (or bend) there is neither bend nor wobble, whatever the noise: the
    // matrix is the identity.
    const float strength = bend * kDegrees * wind.w;
    // Needs both to be absent; a still horizontal wind with some wind.w left wobbles without
    // bending.
    if (k <= kWindEpsilon && strength == 0.0f)
        out.bendTree = Matrix4x4f::identity;
    else
    {
        const float x = worldPosition.x, z = worldPosition.z;
        // The position enters the noise so that trees at different places don't sway in step,
        // while time scrolls it.
        const float n1 = PerlinNoise2D(x * 0.22f - 4.7f * time, x * 9.005f);
        const float n2 = PerlinNoise2D(z * 0.22f - 4.3f * time, z * 9.005f);
        // Noise of -0.69 maps to 0 and 0.793 to 1.
        const Vector3f wobble((n1 + kNoiseOffset) / kNoiseRange * kWobbleX * strength, 0.0f,
                              (n2 + kNoiseOffset) / kNoiseRange * kWobbleZ * strength);
        const Quaternionf rotation = bendRotation * EulerToQuaternion(wobble, kRotationOrderZXY);
        out.bendTree.SetTRS(Vector3f(0, 0, 0), rotation, Vector3f(1, 1, 1));
    }

    const uint8_t* tint = &instance.color.r;
    const uint8_t* light = &instance.lightmapColor.r;
    float channels[4];
    // Adding 1 to the light makes 255 neutral: 128 * 256 >> 8 stays 128. Light 0 gives 0, as 255 *
    // 1 >> 8 is 0. The loop relies on the four channels lying one after another.
    for (int c = 0; c < 4; ++c)
        channels[c] = (float)(((uint32_t)tint[c] * ((uint32_t)light[c] + 1u)) >> 8) / 255.0f;
    out.color = ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
    out.scale = Vector4f(instance.widthScale * prototype.scale.x, instance.heightScale * prototype.scale.y,
                         instance.widthScale * prototype.scale.z, 1.0f);
    out.squashPlaneNormal = Vector4f(cameraForward.x, cameraForward.y, cameraForward.z,
                                     prototype.billboardWidth * instance.widthScale * 0.5f * squash);
    // Goes from 1 for the full mesh down to 0.04 when faded out, so it doesn't reach zero.
    out.squashAmount = fade + (1.0f - fade) * kSquashFloor;
    out.wind = wind;
    return out;
}
