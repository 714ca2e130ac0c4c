#pragma once
// [SECTION] The object model for test executables.
// Test executables of any area that need engine objects start the engine core, then add
// ObjectsTestEnvironment once: before the first test it registers the class list, the
// test rows that the executable's units link in (MORVA_ADD_CLASS_ROW, ClassList.h) and the
// message parameter types, numbers the types, registers the engine's renamed fields,
// starts the message handler and runs the classes' initialise and post-initialise hooks, as
// engine start-up does; before that it starts the file system, the read thread and the
// persistent manager. The object
// model's process set-up itself (type registry, instance-ID table, Object) ran with the
// registrar's initialisers.
//
//   int main(int argc, char** argv)
//   {
//       StartEngineCoreForTests(argc, argv);
//       ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
//       return RUN_ALL_TESTS();
//   }
//
// The test classes below are concrete rows of every such executable; tests destroy the
// objects they make (DeleteObjectInternal).

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseObjects/NamedObject.h"

// The test framework takes its flags out of argv, the engine stores the rest, attaches the
// main thread with its 1 MiB scratch stack and runs the registrar's initialisers.
void StartEngineCoreForTests(int& argc, char** argv);

class ObjectsTestEnvironment : public ::testing::Environment
{
public:
    // Runs once per process however often it is called.
    void SetUp() override;
    // After the last test: destroys the persistent manager and stops the read thread.
    void TearDown() override;
};

// [SECTION] Test classes (class IDs 900100 to 900102)
class ObjectsTestNamed : public NamedObject
{
    MORVA_OBJECT_CLASS(ObjectsTestNamed, NamedObject)
public:
    enum { kClassID = 900100 };
    ObjectsTestNamed(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};

class ObjectsTestDerived : public ObjectsTestNamed
{
    MORVA_OBJECT_CLASS(ObjectsTestDerived, ObjectsTestNamed)
public:
    enum { kClassID = 900101 };
    ObjectsTestDerived(MemLabelIdentifier label, CreationMode mode) : ObjectsTestNamed(label, mode) {}
};

class ObjectsTestOther : public EditorExtension
{
    MORVA_OBJECT_CLASS(ObjectsTestOther, EditorExtension)
public:
    enum { kClassID = 900102 };
    ObjectsTestOther(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
};

// A new object of T with a run-time ID (mode 0), in the BaseObject label.
template<class T>
T* CreateTestObject()
{
    return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}
