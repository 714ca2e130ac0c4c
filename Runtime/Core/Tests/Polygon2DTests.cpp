// Polygon2D: path editing, its shapes, sanitising, path storage and the m_Paths transfer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Tests/TransferRecorder.h"

namespace polygon2_d_tests
{

namespace
{
    using Points = std::vector<Vector2f>;
    // SetPath must log this text when it refuses an index. The test searches the log for it, so
    // both have to change together.
    const char* const kOutOfBounds = "Failed setting path. Index is out of bounds.";

    Polygon2D::Path MakePath(const Points& points)
    {
        Polygon2D::Path path;
        for (const Vector2f& p : points)
            path.push_back(p);
        return path;
    }

    // Returns a copy in a standard vector, so results compare with == and stay valid when the
    // polygon changes later.
    Points PathPoints(const Polygon2D& polygon, size_t i)
    {
        const Polygon2D::Path& path = polygon.GetPath(i);
        return Points(path.begin(), path.end());
    }

    // A minimal binary writer and reader over the transfer convention: arithmetic values as
    // their bytes, anything else through its own Transfer.
    class BinaryWriter
    {
    public:
        // The name and the extra int are accepted to fit the transfer calls but not stored. The
        // branch has to be if constexpr, because arithmetic types have no Transfer member and the
        // other branch would not compile for them.
        template<class T>
        void Transfer(T& value, const char*, int = 0)
        {
            if constexpr (std::is_arithmetic_v<T>)
            {
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
                m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
            }
            else
                value.Transfer(*this);
        }
        const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

    private:
        std::vector<unsigned char> m_Bytes;
    };

    class BinaryReader
    {
    public:
        explicit BinaryReader(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}

        template<class T>
        void Transfer(T& value, const char*, int = 0)
        {
            if constexpr (std::is_arithmetic_v<T>)
            {
                // On short input the assertion records a failure and leaves this call, with the
                // value and the read position unchanged. ASSERT macros need a function returning
                // void, which Transfer is.
                ASSERT_LE(m_At + sizeof(T), m_Bytes.size());
                memcpy(&value, m_Bytes.data() + m_At, sizeof(T));
                m_At += sizeof(T);
            }
            else
                value.Transfer(*this);
        }
        size_t Remaining() const { return m_Bytes.size() - m_At; }

    private:
        // Only a reference is kept, so the byte vector has to outlive the reader.
        const std::vector<unsigned char>& m_Bytes;
        size_t m_At = 0;
    };
}  // namespace

TEST(Polygon2D, SetPathIndexRules)
{
    struct Case
    {
        size_t pathsBefore;
        int index;
        bool logs;
        size_t pathsAfter;
    };
    // An index is accepted when it names an existing path, and index 0 also on an empty polygon.
    // Otherwise nothing is appended: with two paths, index 2 is logged and both paths stay empty.
    const Case cases[] = {
        {0, -1, true, 0},
        {0, 1, true, 0},   // only index 0 creates a path
        {0, 0, false, 1},
        {2, -1, true, 2},
        {2, 1, false, 2},
        {2, 2, true, 2},
    };
    const Points points = {{1, 2}, {3, 4}, {5, 6}};
    const Polygon2D::Path path = MakePath(points);
    for (const Case& c : cases)
    {
        Polygon2D polygon;
        polygon.SetPathCount(c.pathsBefore);
        // Capture starts after SetPathCount, so the message count below belongs to SetPath alone.
        threads_test::LogCapture log;
        polygon.SetPath(c.index, path);
        EXPECT_EQ(log.Contains(kOutOfBounds), c.logs) << c.pathsBefore << " paths, index " << c.index;
        EXPECT_EQ(log.Messages().size(), c.logs ? 1u : 0u);
        // This has to stop the test on a mismatch, since the loop below judges each path the
        // polygon reports.
        ASSERT_EQ(polygon.GetPathCount(), c.pathsAfter);
        for (size_t i = 0; i < polygon.GetPathCount(); ++i)
            EXPECT_EQ(PathPoints(polygon, i), int(i) == c.index && !c.logs ? points : Points()) << "path " << i;
    }
}

TEST(Polygon2D, SetPathCopiesInThePolygonsLabelAndToleratesItself)
{
    // The polygon and the source path use different labels, so it shows which one the stored copy
    // takes.
    Polygon2D polygon(kMemPhysics2D);
    Polygon2D::Path source(kMemGeometry);
    source.push_back(Vector2f(1, 1));
    source.push_back(Vector2f(2, 1));
    polygon.SetPath(0, source);
    EXPECT_EQ(polygon.GetPath(0).get_memory_label(), kMemPhysics2D);
    EXPECT_NE(polygon.GetPath(0).data(), source.data());
    // Changing the source after the call proves that the points were copied and are not shared.
    source[0] = Vector2f(9, 9);
    EXPECT_EQ(PathPoints(polygon, 0), (Points{{1, 1}, {2, 1}}));

    // Replacing a path by itself changes nothing.
    const Vector2f* before = polygon.GetPath(0).data();
    // Here the argument is the destination itself, so clearing the path before copying would lose
    // its points. The buffer address must stay the same too.
    polygon.SetPath(0, polygon.GetPath(0));
    EXPECT_EQ(polygon.GetPath(0).data(), before);
    EXPECT_EQ(PathPoints(polygon, 0), (Points{{1, 1}, {2, 1}}));

    // Shorter and longer replacements.
    polygon.SetPath(0, MakePath({{5, 5}}));
    EXPECT_EQ(PathPoints(polygon, 0), (Points{{5, 5}}));
}

TEST(Polygon2D, SetPathCountGrowsExactlyAndDropsPaths)
{
    Polygon2D polygon(kMemPhysics2D);
    polygon.SetPathCount(3);
    EXPECT_EQ(polygon.GetPathCount(), 3u);
    // Capacity grows to the requested count and is not rounded up. Going on to 5 therefore needs
    // new storage, and path 2 must keep its points across that move.
    EXPECT_EQ(polygon.GetPathCapacity(), 3u);
    polygon.SetPath(2, MakePath({{1, 1}, {2, 2}}));
    polygon.SetPathCount(5);
    EXPECT_EQ(polygon.GetPathCapacity(), 5u);
    EXPECT_EQ(PathPoints(polygon, 2), (Points{{1, 1}, {2, 2}}));
    for (size_t i : {0u, 1u, 3u, 4u})
    {
        EXPECT_TRUE(polygon.GetPath(i).empty());
        EXPECT_EQ(polygon.GetPath(i).get_memory_label(), kMemPhysics2D);
    }
    polygon.SetPathCount(2);  // shrinking keeps the capacity
    EXPECT_EQ(polygon.GetPathCount(), 2u);
    EXPECT_EQ(polygon.GetPathCapacity(), 5u);
    polygon.SetPathCount(3);  // and the path that comes back is a new, empty one
    EXPECT_TRUE(polygon.GetPath(2).empty());
    // Clear gives up the storage as well, unlike a shrinking SetPathCount.
    polygon.Clear();
    EXPECT_EQ(polygon.GetPathCount(), 0u);
    EXPECT_EQ(polygon.GetPathCapacity(), 0u);
}

TEST(Polygon2D, ExternalPathStorageIsMovedOutNeverReallocated)
{
    // Two paths placed in a caller's block that the polygon must not free or reallocate.
    alignas(8) unsigned char block[2 * sizeof(Polygon2D::Path)];
    // The paths are built with placement new in raw bytes, so no destructor runs for them at the
    // end of the scope. An ordinary Path array would destroy paths whose contents the polygon has
    // taken over.
    Polygon2D::Path* paths = reinterpret_cast<Polygon2D::Path*>(block);
    new (&paths[0]) Polygon2D::Path(kMemDefault);
    new (&paths[1]) Polygon2D::Path(kMemDefault);
    paths[0].push_back(Vector2f(1, 2));
    paths[1].push_back(Vector2f(3, 4));
    paths[1].push_back(Vector2f(5, 6));

    Polygon2D polygon;
    // The range excludes its end. The polygon adopts the block without copying, so GetPath(0) is
    // the very object in the block.
    polygon.AssignExternalPaths(paths, paths + 2);
    EXPECT_FALSE(polygon.OwnsPathStorage());
    EXPECT_EQ(polygon.GetPathCount(), 2u);
    EXPECT_EQ(&polygon.GetPath(0), &paths[0]);

    unsigned char before[sizeof(block)];
    memcpy(before, block, sizeof(block));
    // Three paths exceed the block's capacity of two, which forces the move into storage the
    // polygon owns.
    polygon.SetPathCount(3);
    EXPECT_TRUE(polygon.OwnsPathStorage());
    EXPECT_EQ(polygon.GetPathCapacity(), 3u);
    EXPECT_NE(&polygon.GetPath(0), &paths[0]);
    EXPECT_EQ(memcmp(before, block, sizeof(block)), 0);  // the caller's block is untouched
    EXPECT_EQ(PathPoints(polygon, 0), (Points{{1, 2}}));
    EXPECT_EQ(PathPoints(polygon, 1), (Points{{3, 4}, {5, 6}}));
    EXPECT_TRUE(polygon.GetPath(2).empty());
    // The paths now belong to the polygon; the block's copies are not destroyed here.
}

TEST(Polygon2D, ShrinkingExternalStorageKeepsTheBlock)
{
    alignas(8) unsigned char block[2 * sizeof(Polygon2D::Path)];
    Polygon2D::Path* paths = reinterpret_cast<Polygon2D::Path*>(block);
    new (&paths[0]) Polygon2D::Path(kMemDefault);
    new (&paths[1]) Polygon2D::Path(kMemDefault);
    paths[1].push_back(Vector2f(3, 4));
    Polygon2D polygon;
    polygon.AssignExternalPaths(paths, paths + 2);
    // Shrinking drops path 1 with its point but stays in the block, whose capacity is still the
    // two paths handed over.
    polygon.SetPathCount(1);
    EXPECT_FALSE(polygon.OwnsPathStorage());
    EXPECT_EQ(polygon.GetPathCapacity(), 2u);
    polygon.SetPathCount(2);  // within the capacity: stays in the block
    EXPECT_EQ(&polygon.GetPath(1), &paths[1]);
    EXPECT_TRUE(polygon.GetPath(1).empty());
    // Clearing lets go of the caller's block: the polygon reports owned storage again, with
    // capacity 0.
    polygon.Clear();
    EXPECT_TRUE(polygon.OwnsPathStorage());
    EXPECT_EQ(polygon.GetPathCapacity(), 0u);
}

TEST(Polygon2D, RegularPolygonAndDefaultSquare)
{
    Polygon2D polygon;
    // Starting with three paths shows that the shape replaces all of them with a single one.
    polygon.SetPathCount(3);
    polygon.MakeRegularPolygon(5, Vector2f(2, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const Points pentagon = PathPoints(polygon, 0);
    ASSERT_EQ(pentagon.size(), 5u);
    // The first point lies straight up from the centre: x = 0 - 2 * sin(0) = 0 and y = 0 + 1 *
    // cos(0) = 1. The next one has a negative x, so the order runs counter-clockwise.
    EXPECT_EQ(pentagon[0], Vector2f(0, 1));
    EXPECT_LT(pentagon[1].x, 0.0f);
    // Counter-clockwise on the ellipse (x/2)^2 + y^2 = 1, angles accumulated in floats.
    float angle = 0.0f;
    double twiceArea = 0.0;
    for (size_t i = 0; i < 5; ++i)
    {
        // The comparison is exact, so the angle must be summed step by step in float as here; i *
        // step could round differently and fail.
        EXPECT_EQ(pentagon[i].x, 0.0f - 2.0f * std::sin(angle));
        EXPECT_EQ(pentagon[i].y, 0.0f + 1.0f * std::cos(angle));
        angle += 6.2831855f / 5.0f;
        const Vector2f& a = pentagon[i];
        const Vector2f& b = pentagon[(i + 1) % 5];
        // This is the shoelace sum, twice the signed area, positive for counter-clockwise order.
        // The % 5 closes the outline from the last point back to the first.
        twiceArea += double(a.x) * b.y - double(a.y) * b.x;
    }
    EXPECT_GT(twiceArea, 0.0);

    polygon.MakeRegularPolygon(0, Vector2f(1, 1), Vector2f(3, 3));
    // Zero sides still leave one path, an empty one.
    EXPECT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_TRUE(polygon.GetPath(0).empty());

    polygon.SetPathCount(2);
    polygon.SetPath(0, MakePath({{7, 7}}));
    polygon.MakeDefaultSquare();
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(PathPoints(polygon, 0), (Points{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
}

TEST(Polygon2D, RemoveNonFinitePoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Polygon2D polygon;
    polygon.SetPathCount(2);
    // One bad coordinate turns the whole point into (0, 0), so {nan, 3} also loses its 3. The
    // point is replaced and not taken out, so the path keeps its length and the other points their
    // indices.
    polygon.SetPath(0, MakePath({{nan, 3}, {1e30f, 3}, {1, -inf}}));
    // Very large and denormal values are finite and must come through unchanged.
    polygon.SetPath(1, MakePath({{2, 2}, {inf, nan}, {-1e38f, 1e-45f}}));
    polygon.RemoveNonFinitePoints();
    EXPECT_EQ(PathPoints(polygon, 0), (Points{{0, 0}, {1e30f, 3}, {0, 0}}));
    EXPECT_EQ(PathPoints(polygon, 1), (Points{{2, 2}, {0, 0}, {-1e38f, 1e-45f}}));
}

TEST(Polygon2D, TransferVisitsPathsAsNestedVectors)
{
    Polygon2D polygon;
    polygon.SetPathCount(2);
    polygon.SetPath(0, MakePath({{1, 2}, {3, 4}}));
    TransferRecorder recorder;
    recorder.TransferRoot(polygon);
    EXPECT_STREQ(Polygon2D::GetTypeString(), "Polygon2D");
    EXPECT_EQ(recorder.Names(0), (std::vector<std::string>{"m_Paths"}));
    ASSERT_FALSE(recorder.Records().empty());
    EXPECT_EQ(recorder.Records()[0].typeName, "vector");
    // Names(n) lists the records at nesting depth n. Depth 1 holds the path count and one data
    // entry per path; depth 2 holds the first path's size and two points, then only a size for the
    // empty second path.
    EXPECT_EQ(recorder.Names(1), (std::vector<std::string>{"size", "data", "data"}));
    EXPECT_EQ(recorder.Names(2), (std::vector<std::string>{"size", "data", "data", "size"}));
    const std::vector<TransferRecord>& r = recorder.Records();
    // m_Paths, size 2, data (vector), size 2, data (Vector2f), x 1, y 2, ...
    EXPECT_EQ(r[1].typeName, "int");
    EXPECT_EQ(r[1].value, 2.0);
    EXPECT_EQ(r[2].typeName, "vector");
    EXPECT_EQ(r[4].typeName, "Vector2f");
    // The recorded address is that of the stored point, so the transfer visits the elements in
    // place and not through copies.
    EXPECT_EQ(r[4].address, &polygon.GetPath(0)[0]);
    EXPECT_EQ(r[5].name, "x");
    EXPECT_EQ(r[5].value, 1.0);
}

TEST(Polygon2D, PathsRoundTripThroughABinaryTransfer)
{
    Polygon2D source;
    source.SetPathCount(3);
    source.SetPath(0, MakePath({{1, 2}, {3, 4}, {5, 6}}));
    // Path 1 is left empty on purpose, so a zero count in the middle of the data is covered too.
    source.SetPath(2, MakePath({{-1.5f, 1e-30f}}));
    BinaryWriter writer;
    writer.Transfer(source, "Base");
    // Counts are int32 ahead of their elements: 4 + (4 + 24) + 4 + (4 + 8).
    const std::vector<unsigned char>& bytes = writer.Bytes();
    ASSERT_EQ(bytes.size(), 48u);
    int32_t count;
    // The first count is the number of paths and the one at offset 4 is the number of points in
    // path 0; both happen to be 3.
    memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3);
    memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 3);

    // Into a polygon that already has other paths: they are replaced.
    Polygon2D target(kMemPhysics2D);
    // The target starts with more paths than the source, and with points in path 1, which is empty
    // in the source. Anything left over from before would show up in the comparison.
    target.SetPathCount(5);
    target.SetPath(1, MakePath({{9, 9}, {8, 8}}));
    BinaryReader reader(bytes);
    reader.Transfer(target, "Base");
    // All 48 bytes must be used up, which shows that the reader walks the same layout as the
    // writer.
    EXPECT_EQ(reader.Remaining(), 0u);
    ASSERT_EQ(target.GetPathCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(PathPoints(target, i), PathPoints(source, i)) << "path " << i;
    // Reading replaces the contents but not the label: the paths still use the target's own.
    EXPECT_EQ(target.GetPath(1).get_memory_label(), kMemPhysics2D);
}

}  // namespace polygon2_d_tests
