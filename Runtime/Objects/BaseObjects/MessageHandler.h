#pragma once
// [SECTION] MessageHandler: which class handles which engine message, and how.
// Per class (by runtime type index) a table of handlers indexed by message index, the
// parameter type each handler expects, and an optional default handler with its check
// callback (script components). BuildHandlerBits folds the tables into one bit per
// (class, message), bit (class index + class count * message index); senders test that bit
// before dispatching, so a send costs one bit test per component.
//
// Start-up, all on the main thread:
//   Initialize              after runtime type indices exist; numbers the messages
//   RegisterMessageCallback from the classes' initialise hooks (and SetDefaultHandler)
//   BuildHandlerBits        during graphics initialisation; afterwards read-only
//   Cleanup                 at engine shut-down
// Before BuildHandlerBits no bit is set and a send reaches nothing.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicBitset.h"

class Object;
class TypeRegistry;
struct EngineMessage;
struct TypeRecord;

// What a send carries: the value's type, the value in one machine word (an object pointer,
// an int, a float or a bool) and, for the "ManagedObject" type, the managed object.
struct MessageData
{
    const TypeRecord* type = nullptr;
    intptr_t data = 0;
    void* managedObject = nullptr;

    template<class T>
    void SetData(T value, const TypeRecord* valueType)
    {
        static_assert(sizeof(T) <= sizeof(intptr_t), "a message value fits one machine word");
        data = 0;
        __builtin_memcpy(&data, &value, sizeof(T));
        type = valueType;
    }
    template<class T>
    T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(intptr_t), "a message value fits one machine word");
        T value;
        __builtin_memcpy(&value, &data, sizeof(T));
        return value;
    }
};

// (receiving object, message index, data).
typedef void (*MessageCallback)(Object* receiver, int messageIndex, MessageData& data);
// Whether a default handler would act on the message for this object:
// (object, message index, empty data, message).
typedef bool (*CanHandleMessageCallback)(Object* receiver, int messageIndex, MessageData& data,
                                         const EngineMessage& message);

class MessageHandler
{
public:
    constexpr MessageHandler() = default;
    ~MessageHandler() { Cleanup(); }
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Stores both, then SortAndCheckMessages.
    void Initialize(TypeRegistry& registry, const TypeRecord& rootType);
    // Logs conflicting duplicate declarations, sorts the global message list and numbers it.
    void SortAndCheckMessages();

    // [SECTION] Registration (classes' initialise hooks)
    // The handler and the parameter type it expects (null: none) for the class.
    void RegisterMessageCallback(const TypeRecord& classType, const EngineMessage& message, MessageCallback handler,
                                 const TypeRecord* parameterType);
    // Receives every script message (option kMessageSendToScripts) the class has no handler
    // for; check tells WillHandle whether it acts on one.
    void SetDefaultHandler(const TypeRecord& classType, MessageCallback defaultHandler, CanHandleMessageCallback check);

    // Fills inherited entries from the nearest base and sets the (class, message) bits.
    void BuildHandlerBits();
    // Switches one class's bit for a message after BuildHandlerBits (senders then skip the
    // class, or reach it again); on sets it only where the class has a handler for the
    // message. Nothing for an index outside the table.
    void SetMessageEnabled(int classIndex, const EngineMessage& message, bool on);
    // Frees the bits and the class records.
    void Cleanup();

    // [SECTION] Queries and dispatch (by runtime type index)
    bool HasMessageBit(int classIndex, int messageIndex) const
    {
        return (uint32_t)classIndex < (uint32_t)m_ClassCount && (uint32_t)messageIndex < (uint32_t)m_MessageCount &&
               m_HandlerBits.Test((size_t)classIndex + (size_t)m_ClassCount * (size_t)messageIndex);
    }
    // A handler for the message, or a default handler and a script message.
    bool HasHandler(int classIndex, const EngineMessage& message) const;
    // A handler gives true; a default handler asks the check callback; otherwise false.
    bool WillHandle(int classIndex, Object* object, const EngineMessage& message) const;
    // Calls the class's handler for the index, else its default handler.
    void DispatchToClass(int classIndex, Object* object, int messageIndex, MessageData& data) const;
    // DispatchToClass when the class has the message's bit; otherwise nothing.
    void SendToClass(int classIndex, Object* object, const EngineMessage& message, MessageData& data) const;

    int GetClassCount() const { return m_ClassCount; }
    int GetMessageCount() const { return m_MessageCount; }

private:
    struct ClassRecord
    {
        MessageCallback* handlers;          // by message index; null: none
        const TypeRecord** parameterTypes;  // by message index
        int32_t entryCount;                 // length of both arrays
        MessageCallback defaultHandler;
        CanHandleMessageCallback check;
    };

    ClassRecord* GetClassRecord(int classIndex) const
    {
        return (uint32_t)classIndex < (uint32_t)m_ClassRecordCount ? &m_ClassRecords[classIndex] : nullptr;
    }
    ClassRecord* EnsureClassRecord(const TypeRecord& classType);
    void SetCallback(ClassRecord& record, int messageIndex, MessageCallback handler, const TypeRecord* parameterType);
    static MessageCallback GetHandler(const ClassRecord& record, int messageIndex);

    TypeRegistry* m_Registry = nullptr;
    const TypeRecord* m_RootType = nullptr;
    DynamicBitset m_HandlerBits{kMemBaseObject};
    ClassRecord* m_ClassRecords = nullptr;  // one per runtime type index under the root
    int32_t m_ClassRecordCount = 0;
    int32_t m_ClassCount = 0;    // set by BuildHandlerBits
    int32_t m_MessageCount = 0;  // set by BuildHandlerBits
};

// The process instance.
MessageHandler& GetMessageHandler();

// Delivers the message to the object when its class has the message's bit in the process
// handler; otherwise (also before the bits are built) nothing.
void SendMessageToObject(Object& object, const EngineMessage& message, MessageData& data);
