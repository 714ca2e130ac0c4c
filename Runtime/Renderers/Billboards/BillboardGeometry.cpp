/*
 * Turns billboard instances into vertices and indices, and the shared asset data into shader
 * properties. Each vertex repeats its instance's position and parameters beside a point of the
 * flat outline, so no placement is computed here. The filling touches only its arguments, which
 * lets several jobs write parts of one chunk.
 */
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"

#include <math.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    const float kTwoPi = 6.28318530717958647692f;

    struct BillboardPropertyNames
    {
        int32_t info = PropertyNameToIndex("morva_BillboardInfo");
        int32_t size = PropertyNameToIndex("morva_BillboardSize");
        int32_t imageTexCoords = PropertyNameToIndex("morva_BillboardImageTexCoords");
    };
    const BillboardPropertyNames& PropertyNames()
    {
        static const BillboardPropertyNames names;
        return names;
    }
}

float BillboardAngle(const Quaternionf& rotation)
{
    // The rotation around the vertical axis, wrapped into one turn: -pi/2 is -0.25 turns, floorf
    // gives -1, and the result is 3pi/2.
    const float angle = QuaternionToEuler(rotation, kRotationOrderZXY).y;
    return angle - floorf(angle / kTwoPi) * kTwoPi;
}

// [SECTION] Geometry and properties
void FillBillboardGeometry(BillboardVertex* vertices, uint16_t* indices, const SharedBillboardData& data,
                           const BillboardInstance* instances, int first, int end, uint32_t baseVertex)
{
    const uint32_t vertexCount = (uint32_t)data.vertices.size();
    const size_t indexCount = data.indices.size();
    for (int k = first; k < end; ++k)
    {
        // baseVertex shifts the index values, not the place written to. With 8 vertices and a base
        // of 4096, index 3 becomes 4099. The caller keeps a group's vertices within 65535, so the
        // cast loses nothing.
        for (size_t i = 0; i < indexCount; ++i)
            *indices++ = (uint16_t)(data.indices[i] + baseVertex);
        baseVertex += vertexCount;
    }
    for (int k = first; k < end; ++k)
        for (uint32_t v = 0; v < vertexCount; ++v)
            *vertices++ = BillboardVertex{instances[k].position, data.vertices[v], instances[k].parameters};
}

void SetBillboardProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data)
{
    const BillboardPropertyNames& names = PropertyNames();
    const float images = (float)data.imageTexCoords.size();
    // The second value converts an angle to an image position: 8 images give about 1.273 per
    // radian, so pi/2 lands on image 2.
    sheet.SetVector(names.info, Vector4f(images, images / kTwoPi, 0, 0), 0);
    sheet.SetVector(names.size, Vector4f(data.width, data.height, data.bottom, 0), 0);
    sheet.SetArray(names.imageTexCoords, kShaderPropVector, data.imageTexCoords.data(), (int)data.imageTexCoords.size());
}

