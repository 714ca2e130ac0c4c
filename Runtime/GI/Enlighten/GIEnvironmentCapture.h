#pragma once
// [SECTION] The realtime GI's environment: the scene's sky as six cube faces of linear
// colours for the kit. A skybox material that resolves is rendered from the origin into a
// temporary render texture, one face at a time in the cube face table's order (+X, -X, +Y,
// -Y, +Z, -Z; a six-sided sky draws its passes 2, 3, 4, 5, 0, 1 for them), read back and
// scaled by the ambient intensity; the trilight mode gives constant faces (equator on the
// sides, sky up, ground down); a single colour fills every face. Each face is resolution x
// resolution texels of four floats (red, green, blue, 1), rows bottom-up; the sky's own
// face data as the device reads it back when it is rendered. Main thread.
//
//   std::vector<float> faces(8 * 8 * kGIEnvironmentFaceCount * 4);
//   if (!CaptureEnvironment(8, faces.data())) ...  // the kit's environment is cleared

#include <stdint.h>

enum : int
{
    kGIEnvironmentFaceCount = 6,
    kGIEnvironmentTexelFloats = 4,
};

// False without an output, a usable device or a temporary render texture (skybox only).
bool CaptureEnvironment(int resolution, float* out);
