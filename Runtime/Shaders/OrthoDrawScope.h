#pragma once
// [SECTION] OrthoDrawScope: the device's world, view and projection matrices saved, and an
// orthographic projection over 0..1 in x and y (near -1, far 100) with identity world and
// view set, until the scope ends. What the clear quad and variant warm-up draw under.
// Device thread.

#include "Runtime/Core/Math/Matrix4x4.h"

class GfxDevice;

class OrthoDrawScope
{
public:
    explicit OrthoDrawScope(GfxDevice& device);
    ~OrthoDrawScope();
    OrthoDrawScope(const OrthoDrawScope&) = delete;
    OrthoDrawScope& operator=(const OrthoDrawScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
