#pragma once
// [SECTION] Device matrices: a scope that puts the device's world, view and projection
// matrices back as they were (then the camera clip planes from them), and the orthographic
// set-up of full-target drawing.
//
//   {
//       DeviceMatricesScope saved(device);
//       SetupOrthoMatrices(device, -1.0f, 100.0f);
//       ... draw over 0..1 ...
//   }   // the camera's matrices again

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class GfxDevice;

class DeviceMatricesScope
{
public:
    // Without withWorld the second form: only view and projection come back (the world
    // matrix the view resets stays identity).
    explicit DeviceMatricesScope(GfxDevice& device, bool withWorld = true);
    ~DeviceMatricesScope();
    DeviceMatricesScope(const DeviceMatricesScope&) = delete;
    DeviceMatricesScope& operator=(const DeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    bool m_WithWorld;
};

// An orthographic projection over 0..1 in x and y between near and far, with identity view
// and world matrices.
void SetupOrthoMatrices(GfxDevice& device, float nearPlane, float farPlane);

// Six normalised planes of a projection-times-view matrix: left, right, bottom, top, near, far.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Vector4f planes[6]);
// The planes of the device's projection times world-view into its built-in camera clip
// planes.
void SetDeviceClipPlanes(GfxDevice& device);
