#pragma once
// [SECTION] UIVertex: the UI vertex record that text generation, the canvas geometry and the
// managed UI exchange (76 bytes, the managed struct's layout). Header only: the text library
// fills it without linking the canvas library.

#include <stddef.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector2f uv2;
    Vector2f uv3;
    Vector4f tangent;

    // The vertex a generator adds before it writes position, colour and uv0.
    static UIVertex Default()
    {
        UIVertex v;
        v.position = Vector3f(0, 0, 0);
        v.normal = Vector3f(0, 0, -1);
        v.color = ColorRGBA32(255, 255, 255, 255);
        v.uv0 = v.uv1 = v.uv2 = v.uv3 = Vector2f(0, 0);
        v.tangent = Vector4f(1, 0, 0, -1);
        return v;
    }
};

static_assert(sizeof(UIVertex) == 76);
static_assert(offsetof(UIVertex, position) == 0);
static_assert(offsetof(UIVertex, normal) == 12);
static_assert(offsetof(UIVertex, color) == 24);
static_assert(offsetof(UIVertex, uv0) == 28);
static_assert(offsetof(UIVertex, uv1) == 36);
static_assert(offsetof(UIVertex, uv2) == 44);
static_assert(offsetof(UIVertex, uv3) == 52);
static_assert(offsetof(UIVertex, tangent) == 60);
