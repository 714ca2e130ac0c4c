// The kit's height fields: a copied grid of 16-bit samples, seen by Bullet as its height-field
// terrain shape.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    const uint32_t kMaxHeightFieldSamples = 1u << 30;
    const int kUpAxisY = 1;
}

bool HeightFieldDesc::isValid() const
{
    if (nbRows < 2 || nbColumns < 2 || (uint64_t)nbRows * nbColumns > kMaxHeightFieldSamples)
        return false;
    if (format != kHeightFieldS16TM || samples.data == nullptr || samples.stride < sizeof(HeightFieldSample))
        return false;
    return __builtin_isfinite(thickness) && __builtin_isfinite(convexEdgeThreshold);
}

HeightFieldSample HeightFieldImpl::getSample(uint32_t row, uint32_t column) const
{
    if (row >= m_Rows || column >= m_Columns)
        return HeightFieldSample{0, 0, 0};
    return m_Samples[(int)(row * m_Columns + column)];
}

void HeightFieldImpl::Drop()
{
    if (--m_References == 0)
        KitDelete(this);
}

HeightField* PhysicsImpl::createHeightField(const HeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "createHeightField: invalid height-field description");
        return nullptr;
    }
    HeightFieldImpl* field = KitNew<HeightFieldImpl>();
    if (field == nullptr)
        return nullptr;
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    field->m_Thickness = desc.thickness;
    const int count = (int)(desc.nbRows * desc.nbColumns);
    field->m_Samples.resize(count);
    field->m_Heights.resize(count);
    const uint8_t* source = static_cast<const uint8_t*>(desc.samples.data);
    int16_t lowest = 32767, highest = -32768;
    for (uint32_t r = 0; r < desc.nbRows; ++r)
        for (uint32_t c = 0; c < desc.nbColumns; ++c)
        {
            const uint32_t index = r * desc.nbColumns + c;
            HeightFieldSample sample;
            memcpy(&sample, source + (size_t)index * desc.samples.stride, sizeof(sample));
            field->m_Samples[(int)index] = sample;
            // Bullet walks x (rows) fastest.
            field->m_Heights[(int)(c * desc.nbRows + r)] = sample.height;
            lowest = sample.height < lowest ? sample.height : lowest;
            highest = sample.height > highest ? sample.height : highest;
        }
    field->m_Lowest = lowest;
    field->m_Highest = highest;
    return field;
}

namespace
{
    // Bullet centres its grid on the middle of the rows and columns and on the middle of the
    // height range it is given: a range symmetric about 0 keeps heights where they are.
    float HalfRange(const HeightFieldImpl& field)
    {
        const int lowest = field.m_Lowest < 0 ? -field.m_Lowest : field.m_Lowest;
        const int highest = field.m_Highest < 0 ? -field.m_Highest : field.m_Highest;
        return (float)(lowest > highest ? lowest : highest);
    }
}

btCollisionShape* KitMakeBtHeightField(const HeightFieldGeometry& geometry)
{
    const HeightFieldImpl& field = *static_cast<const HeightFieldImpl*>(geometry.heightField);
    const float half = HalfRange(field);
    void* memory = btAlignedAlloc(sizeof(btHeightfieldTerrainShape), 16);
    btHeightfieldTerrainShape* shape =
        new (memory) btHeightfieldTerrainShape((int)field.m_Rows, (int)field.m_Columns, &field.m_Heights[0], 1.0f, -half, half,
                                               kUpAxisY, false);
    shape->setLocalScaling(btVector3(geometry.rowScale, geometry.heightScale, geometry.columnScale));
    return shape;
}

Pose KitBulletOffset(const Geometry& geometry)
{
    if (geometry.type != kGeometryHeightField)
        return Pose::Identity();
    const HeightFieldGeometry& h = static_cast<const HeightFieldGeometry&>(geometry);
    const HeightFieldImpl& field = *static_cast<const HeightFieldImpl*>(h.heightField);
    const Vector3f middle(0.5f * (float)(field.m_Rows - 1) * h.rowScale, 0.0f, 0.5f * (float)(field.m_Columns - 1) * h.columnScale);
    return Pose(middle, Quaternionf(0, 0, 0, 1));
}
}  // namespace physicskit
