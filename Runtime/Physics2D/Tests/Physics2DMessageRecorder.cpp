// The message recorder's class row and handlers.

#include "Runtime/Physics2D/Tests/Physics2DMessageRecorder.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"

// A declaration is enough here, since the class is used just as the type argument of TypeOf when
// the collision callbacks are registered.
class Collision2D;

// The row carries InitializeClass as a hook; that function connects the three handlers below to
// their messages, and without it nothing reaches the journal.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(Physics2DMessageRecorder, "", 902410, 2, false, &Physics2DMessageRecorder::InitializeClass,
                               nullptr, nullptr);

namespace physics2dtest
{
    // The journal is built on the first call and handed out by mutable reference, so entries from
    // every recorder pile up in order of arrival until a caller clears them.
    std::vector<Received2D>& Journal2D()
    {
        static std::vector<Received2D> journal;
        return journal;
    }

    namespace
    {
        void (*s_Action)(const Received2D&) = nullptr;
    }

    void SetRecorderAction(void (*action)(const Received2D&)) { s_Action = action; }

    std::vector<std::string> JournalLines()
    {
        std::vector<std::string> lines;
        for (const Received2D& r : Journal2D())
            lines.push_back(r.message + " " + r.receiver + " " + r.other);
        return lines;
    }
}

namespace
{
    // An empty name stands for a null collider or one with no game object; the pointer is tested
    // first because GetGameObject yields a reference.
    std::string NameOf(const Collider2D* collider)
    {
        return collider != nullptr && collider->GetGameObjectPtr() != nullptr ? collider->GetGameObject().GetName() : "";
    }

    // The entry is stored before the action runs, so an action that reads the journal finds it
    // there. The action gets the caller's local rather than the stored element, which a nested
    // send could move by growing the vector.
    void Record(physics2dtest::Received2D& r)
    {
        physics2dtest::Journal2D().push_back(r);
        if (physics2dtest::s_Action != nullptr)
            physics2dtest::s_Action(r);
    }

    void RecordTrigger(Object* receiver, int messageIndex, MessageData& data)
    {
        physics2dtest::Received2D r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetName();
        r.other = NameOf(data.GetData<Collider2D*>());
        // Read inside the handler, because the flags describe the send that is still in progress.
        r.restrictions = GetCallbackRestrictionFlags();
        Record(r);
    }

    void RecordCollision(Object* receiver, int messageIndex, MessageData& data)
    {
        physics2dtest::Received2D r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetName();
        const Collision2DRecord& record = *reinterpret_cast<const Collision2DRecord*>(data.data);
        // The receiver is one side of the pair and the other name comes from the opposite side: if
        // the receiver is colliderB, other names colliderA's object.
        const bool ownIsB = record.receiver == record.colliderB;
        r.other = NameOf(ownIsB ? record.colliderA : record.colliderB);
        r.own = NameOf(record.receiver);
        // Copied by value, so the entry does not depend on the sender's record after the callback
        // returns.
        r.record = record;
        r.restrictions = GetCallbackRestrictionFlags();
        Record(r);
    }
}

namespace
{
    void RecordJointBreak(Object* receiver, int messageIndex, MessageData& data)
    {
        physics2dtest::Received2D r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetName();
        Joint2D* joint = data.GetData<Joint2D*>();
        // A joint has its class name recorded instead of an object name; a null joint gives an
        // empty string.
        r.other = joint != nullptr ? joint->GetTypeRecord()->className : "";
        r.restrictions = GetCallbackRestrictionFlags();
        Record(r);
    }
}

void Physics2DMessageRecorder::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *TypeOf<Physics2DMessageRecorder>();
    // The type registered with each callback is the one its handler unpacks, here Collider2D.
    for (EngineMessage* m : {&EngineMessages::OnTriggerEnter2D, &EngineMessages::OnTriggerExit2D, &EngineMessages::OnTriggerStay2D})
        handler.RegisterMessageCallback(type, *m, &RecordTrigger, TypeOf<Collider2D>());
    for (EngineMessage* m : {&EngineMessages::OnCollisionEnter2D, &EngineMessages::OnCollisionExit2D, &EngineMessages::OnCollisionStay2D})
        handler.RegisterMessageCallback(type, *m, &RecordCollision, TypeOf<Collision2D>());
    handler.RegisterMessageCallback(type, EngineMessages::OnJointBreak2D, &RecordJointBreak, TypeOf<Joint2D>());
}
