// Class queries over the instance-ID table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace find_objects_tests
{

namespace
{
    // Checks Object::FindObjectsOfType and Object::FindObjectIDsOfType: the order of results, the
    // handling of entries already in the output list, and matching by base type. Make creates each
    // object and records it in m_Made, and TearDown destroys the recorded ones. The exact counts
    // in the base-type test depend on that cleanup, since objects left alive by another test would
    // be counted too.
    class FindObjectsTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (Object* object : m_Made)
                DeleteObjectInternal(object);
        }

        template<class T>
        T* Make(InstanceID id = kInstanceIDNone)
        {
            // The ID decides where a sorted query puts the object: tests pass a number for a
            // persistent one and leave kInstanceIDNone for a run-time one.
            Object* object = Object::CreateInstanceOfType(::TypeOf<T>(), id, kMemBaseObject, kCreateObjectDefault);
            EXPECT_NE(nullptr, object);
            m_Made.push_back(object);
            return static_cast<T*>(object);
        }

        template<class T>
        static std::vector<T> ToVector(const dynamic_array<T>& list)
        {
            return std::vector<T>(list.begin(), list.end());
        }

        std::vector<Object*> m_Made;
    };
}

TEST_F(FindObjectsTest, SortedRunTimeNewestFirstThenPersistentAscending)
{
    Object* persistentHigh = Make<ObjectsTestNamed>(6000);
    Object* older = Make<ObjectsTestNamed>();
    Object* persistentLow = Make<ObjectsTestDerived>(2000);
    Object* newer = Make<ObjectsTestDerived>();
    Object* newest = Make<ObjectsTestNamed>();
    Make<ObjectsTestOther>();  // not a ObjectsTestNamed
    Object* earlier = Make<ObjectsTestOther>(4000);

    dynamic_array<Object*> list(kMemTempAlloc);
    list.push_back(earlier);  // earlier content takes part in the sort
    Object::FindObjectsOfType(::TypeOf<ObjectsTestNamed>(), list, true);
    // The run-time objects come in reverse order of creation, then the explicit IDs as 2000, 4000,
    // 6000. The object with ID 4000 is not of the queried type and appears only because it was
    // already in the list.
    EXPECT_EQ((std::vector<Object*>{newest, newer, older, persistentLow, earlier, persistentHigh}), ToVector(list));

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.push_back(4000);
    Object::FindObjectIDsOfType(::TypeOf<ObjectsTestNamed>(), ids, true);
    EXPECT_EQ((std::vector<InstanceID>{newest->GetInstanceID(), newer->GetInstanceID(), older->GetInstanceID(), 2000,
                                       4000, 6000}),
              ToVector(ids));
}

TEST_F(FindObjectsTest, UnsortedFollowsTheTableAndKeepsEarlierContentInFront)
{
    std::vector<Object*> derived = {Make<ObjectsTestDerived>(), Make<ObjectsTestDerived>(), Make<ObjectsTestDerived>(100)};
    Make<ObjectsTestNamed>();
    Make<ObjectsTestOther>();

    dynamic_array<Object*> list(kMemTempAlloc);
    list.push_back(nullptr);
    Object::FindObjectsOfType(::TypeOf<ObjectsTestDerived>(), list, false);
    std::vector<Object*> found = ToVector(list);
    // One earlier entry plus three matches. The check is fatal because the lines below read and
    // erase the first element.
    ASSERT_EQ(4u, found.size());
    EXPECT_EQ(nullptr, found[0]);
    found.erase(found.begin());

    // In bucket order: the order of the IDs' buckets in the table.
    std::vector<Object*> byBucket = derived;
    const InstanceIDTable& table = *GetInstanceIDTable();
    // Nothing is created or destroyed between the query and this sort, so both see the same bucket
    // layout.
    std::sort(byBucket.begin(), byBucket.end(), [&table](Object* a, Object* b) {
        return table.Find(a->GetInstanceID()) < table.Find(b->GetInstanceID());
    });
    EXPECT_EQ(byBucket, found);
}

TEST_F(FindObjectsTest, BaseTypesFindEveryDescendant)
{
    Make<ObjectsTestNamed>();
    Make<ObjectsTestDerived>();
    Make<ObjectsTestOther>();
    struct Case { const char* what; const TypeRecord* type; size_t atLeast; size_t exactly; };
    const Case cases[] = {
        {"ObjectsTestDerived", ::TypeOf<ObjectsTestDerived>(), 1, 1},
        {"ObjectsTestNamed", ::TypeOf<ObjectsTestNamed>(), 2, 2},
        {"ObjectsTestOther", ::TypeOf<ObjectsTestOther>(), 1, 1},
        {"NamedObject", ::TypeOf<NamedObject>(), 2, 0},
        {"EditorExtension", ::TypeOf<EditorExtension>(), 3, 0},
        {"Object", ::TypeOf<Object>(), 3, 0},
        {"no type", nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        Object::FindObjectIDsOfType(c.type, ids, false);
        // With a type given, a zero in exactly means that only the lower bound counts, as objects
        // from outside this test may also descend from the wide bases. For the null type, zero is
        // the real expectation.
        if (c.exactly != 0 || c.type == nullptr)
            EXPECT_EQ(c.exactly, ids.size()) << c.what;
        else
            EXPECT_GE(ids.size(), c.atLeast) << c.what;
    }
}

}  // namespace find_objects_tests
