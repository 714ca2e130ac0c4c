#pragma once
// Test support: a component that records the 2D trigger and collision messages its game
// object receives (and "OnJointBreak2D", the joint's class in other), with what each carries, in one journal shared by every recorder.

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"

class Physics2DMessageRecorder : public Morva::Component
{
    MORVA_OBJECT_CLASS(Physics2DMessageRecorder, Morva::Component)
public:
    enum { kClassID = 902410 };
    Physics2DMessageRecorder(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();

protected:
    ~Physics2DMessageRecorder() override {}
};

namespace physics2dtest
{
    struct Received2D
    {
        std::string message;       // "OnCollisionEnter2D" ...
        std::string receiver;      // the receiving game object's name
        std::string other;         // trigger: the other collider's game object; collision: the other collider's
        std::string own;           // collision: the receiving collider's game object
        Collision2DRecord record;  // collision: a copy of the delivered record
        int restrictions = 0;      // the callback restriction flags during the send
    };

    std::vector<Received2D>& Journal2D();
    // "Message receiver other" lines of the journal.
    std::vector<std::string> JournalLines();
    // Runs inside every recorded send (null: nothing), e.g. to disable a collider.
    void SetRecorderAction(void (*action)(const Received2D&));
}
