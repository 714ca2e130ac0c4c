// The kit's height fields: a copied grid of 16-bit samples, seen by Bullet as its height-field
// terrain shape.
//
// Each cell (row r, column c) is split in two triangles as the tessellation flag of its
// sample (r, c) says: set, along (r, c)-(r+1, c+1); clear, along (r+1, c)-(r, c+1). Bullet's
// shape (rows along its x, columns along its z) knows one split for the whole grid, so a grid
// whose flags all agree is Bullet's own shape, and one of mixed flags is KitMixedHeightField,
// which hands out its triangles cell by cell.
#include <math.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    const uint32_t kMaxHeightFieldSamples = 1u << 30;
    const int kUpAxisY = 1;
    const uint8_t kTessellationFlag = 0x80;

    bool SplitsAlongRisingDiagonal(const HeightFieldSample& sample) { return (sample.materialIndex0 & kTessellationFlag) != 0; }

    // Bullet's height field with the split of each cell from the kit's samples. Its shape type
    // is a custom concave one: Bullet's ray walk over terrain shapes knows only one split, the
    // generic concave ray test asks for the triangles.
    ATTRIBUTE_ALIGNED16(class) KitMixedHeightField final : public btHeightfieldTerrainShape
    {
    public:
        BT_DECLARE_ALIGNED_ALLOCATOR();

        KitMixedHeightField(const HeightFieldImpl& field, float half)
            : btHeightfieldTerrainShape((int)field.m_Rows, (int)field.m_Columns, &field.m_Heights[0], 1.0f, -half, half,
                                        kUpAxisY, false),
              m_Field(field)
        {
            m_shapeType = CUSTOM_CONCAVE_SHAPE_TYPE;
        }

        void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
        {
            // The box in grid units (Bullet's frame is centred on the grid), one cell wider
            // on each side for what lies on a grid line.
            const btVector3 scale = getLocalScaling();
            const btVector3 low = aabbMin / scale + m_localOrigin, high = aabbMax / scale + m_localOrigin;
            const int lastRow = m_heightStickWidth - 1, lastColumn = m_heightStickLength - 1;
            const int r0 = ClampCell(floorf(low.x()) - 1.0f, lastRow), r1 = ClampCell(ceilf(high.x()) + 1.0f, lastRow);
            const int c0 = ClampCell(floorf(low.z()) - 1.0f, lastColumn), c1 = ClampCell(ceilf(high.z()) + 1.0f, lastColumn);
            btVector3 corner[4], triangle[3];
            for (int c = c0; c < c1; ++c)
                for (int r = r0; r < r1; ++r)
                {
                    getVertex(r, c, corner[0]);
                    getVertex(r + 1, c, corner[1]);
                    getVertex(r, c + 1, corner[2]);
                    getVertex(r + 1, c + 1, corner[3]);
                    // Both triangles face up (+y).
                    if (SplitsAlongRisingDiagonal(m_Field.m_Samples[r * (int)m_Field.m_Columns + c]))
                    {
                        triangle[0] = corner[0], triangle[1] = corner[2], triangle[2] = corner[3];
                        callback->processTriangle(triangle, 2 * r, c);
                        triangle[0] = corner[0], triangle[1] = corner[3], triangle[2] = corner[1];
                        callback->processTriangle(triangle, 2 * r + 1, c);
                    }
                    else
                    {
                        triangle[0] = corner[0], triangle[1] = corner[2], triangle[2] = corner[1];
                        callback->processTriangle(triangle, 2 * r, c);
                        triangle[0] = corner[1], triangle[1] = corner[2], triangle[2] = corner[3];
                        callback->processTriangle(triangle, 2 * r + 1, c);
                    }
                }
        }

    private:
        static int ClampCell(float cell, int last)
        {
            return cell < 0.0f ? 0 : (cell > (float)last ? last : (int)cell);
        }

        const HeightFieldImpl& m_Field;
    };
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
            // The last row and column start no cell: their flags split nothing.
            if (r + 1 < desc.nbRows && c + 1 < desc.nbColumns &&
                SplitsAlongRisingDiagonal(sample) != SplitsAlongRisingDiagonal(field->m_Samples[0]))
                field->m_MixedSplits = true;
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
    btHeightfieldTerrainShape* shape;
    if (field.m_MixedSplits)
    {
        void* memory = btAlignedAlloc(sizeof(KitMixedHeightField), 16);
        shape = new (memory) KitMixedHeightField(field, half);
    }
    else
    {
        // Bullet's flipped quad edges run from (x, z) to (x + 1, z + 1): the set flag.
        const bool rising = SplitsAlongRisingDiagonal(field.m_Samples[0]);
        void* memory = btAlignedAlloc(sizeof(btHeightfieldTerrainShape), 16);
        shape = new (memory) btHeightfieldTerrainShape((int)field.m_Rows, (int)field.m_Columns, &field.m_Heights[0], 1.0f, -half,
                                                       half, kUpAxisY, rising);
    }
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
