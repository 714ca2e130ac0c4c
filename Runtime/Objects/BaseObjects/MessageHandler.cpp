/*
 * Keeps callbacks for engine messages per class under one root type and condenses them into a bit
 * table that a send tests before it looks up anything. Initialize numbers the messages,
 * registration fills per-class arrays indexed by those numbers, and BuildHandlerBits copies
 * inherited callbacks down and derives the bits. SendToClass then goes from the bit to
 * DispatchToClass to the callback. Records and bits are separate state: a callback registered
 * after the build, or switched off by SetMessageEnabled, may be in the records without having a
 * bit.
 */
#include "Runtime/Objects/BaseObjects/MessageHandler.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace
{
    constinit MessageHandler s_MessageHandler;

    const MemLabelIdentifier kHandlerLabel = kMemBaseObject;

    // Expects newCount to be at least oldCount, since the difference is the size of the zero fill.
    // The zeros matter: a null slot is how the tables say that nothing is registered.
    template<class T>
    T* GrowArray(T* array, int32_t oldCount, int32_t newCount)
    {
        T* grown = static_cast<T*>(
            ReallocateOrAbort(array, sizeof(T) * (size_t)newCount, alignof(T), kHandlerLabel, __FILE__, __LINE__));
        memset(static_cast<void*>(grown + oldCount), 0, sizeof(T) * (size_t)(newCount - oldCount));
        return grown;
    }
}

MessageHandler& GetMessageHandler()
{
    return s_MessageHandler;
}

// Has to run before any registration: without a root type EnsureClassRecord refuses every class.
// The registry and the root type are kept as plain pointers, so both must outlive their use here.
void MessageHandler::Initialize(TypeRegistry& registry, const TypeRecord& rootType)
{
    m_Registry = &registry;
    m_RootType = &rootType;
    SortAndCheckMessages();
}

void MessageHandler::SortAndCheckMessages()
{
    SortAndNumberEngineMessages();
}

// The table is sized for the root's whole range at once: with the root at index 0 and a
// descendantCount of 300 it gets 300 records, and a class with index 40 lands in slot 40. This
// relies on every class under the root having an index below that sum.
MessageHandler::ClassRecord* MessageHandler::EnsureClassRecord(const TypeRecord& classType)
{
    if (m_RootType == nullptr || !classType.IsDerivedFrom(m_RootType))
    {
        core::string text = Format("Message handlers can only be registered for classes derived from %s (not %s).",
                                   m_RootType != nullptr ? m_RootType->className : "the root class",
                                   classType.className);
        ErrorString(text.c_str());
        return nullptr;
    }
    const int32_t needed = m_RootType->runtimeTypeIndex + m_RootType->descendantCount;
    if (m_ClassRecordCount < needed)
    {
        m_ClassRecords = GrowArray(m_ClassRecords, m_ClassRecordCount, needed);
        m_ClassRecordCount = needed;
    }
    return &m_ClassRecords[classType.runtimeTypeIndex];
}

// messageIndex must not be negative. Both arrays grow together, so entryCount holds for each: with
// 3 entries, index 7 makes room for 8 and leaves slots 3 to 6 null. A second registration for the
// same message replaces the first.
void MessageHandler::SetCallback(ClassRecord& record, int messageIndex, MessageCallback handler,
                                 const TypeRecord* parameterType)
{
    if (messageIndex >= record.entryCount)
    {
        const int32_t count = messageIndex + 1;
        record.handlers = GrowArray(record.handlers, record.entryCount, count);
        record.parameterTypes = GrowArray(record.parameterTypes, record.entryCount, count);
        record.entryCount = count;
    }
    record.handlers[messageIndex] = handler;
    record.parameterTypes[messageIndex] = parameterType;
}

MessageCallback MessageHandler::GetHandler(const ClassRecord& record, int messageIndex)
{
    // The unsigned comparison also turns away negative indices, as -1 becomes 4294967295.
    return (uint32_t)messageIndex < (uint32_t)record.entryCount ? record.handlers[messageIndex] : nullptr;
}

void MessageHandler::RegisterMessageCallback(const TypeRecord& classType, const EngineMessage& message,
                                             MessageCallback handler, const TypeRecord* parameterType)
{
    if (message.index < 0)
    {
        core::string text = Format("The message %s is not numbered yet; its handler for %s is ignored.", message.name,
                                   classType.className);
        ErrorString(text.c_str());
        return;
    }
    if (ClassRecord* record = EnsureClassRecord(classType))
        SetCallback(*record, message.index, handler, parameterType);
}

void MessageHandler::SetDefaultHandler(const TypeRecord& classType, MessageCallback defaultHandler,
                                       CanHandleMessageCallback check)
{
    if (ClassRecord* record = EnsureClassRecord(classType))
    {
        record->defaultHandler = defaultHandler;
        record->check = check;
    }
}

void MessageHandler::BuildHandlerBits()
{
    // 1. Inheritance: entries a class leaves empty come from its nearest base that fills them.
    for (int32_t c = 0; c < m_ClassRecordCount; ++c)
    {
        const TypeRecord* type = m_Registry != nullptr ? m_Registry->GetTypeByRuntimeTypeIndex(c) : nullptr;
        if (type == nullptr)
            continue;
        // Walking from the nearest base upward and filling only empty slots lets the closest
        // override win. The order in which classes are visited does not matter: a base already
        // filled from its own bases passes on the same callbacks.
        for (const TypeRecord* base = type->base; base != nullptr; base = base->base)
        {
            const ClassRecord* baseRecord = GetClassRecord(base->runtimeTypeIndex);
            if (baseRecord == nullptr)
                continue;
            for (int32_t m = 0; m < baseRecord->entryCount; ++m)
            {
                if (baseRecord->handlers[m] == nullptr || GetHandler(m_ClassRecords[c], m) != nullptr)
                    continue;
                // This may move the arrays of class c but not m_ClassRecords, so baseRecord stays
                // valid. The parameter type travels with its callback for the check in step 3.
                SetCallback(m_ClassRecords[c], m, baseRecord->handlers[m], baseRecord->parameterTypes[m]);
            }
            if (m_ClassRecords[c].defaultHandler == nullptr)
                m_ClassRecords[c].defaultHandler = baseRecord->defaultHandler;
        }
    }

    // 2. One clear bit per (class, message).
    EngineMessageList& messages = GetEngineMessages();
    m_ClassCount = m_ClassRecordCount;
    m_MessageCount = (int32_t)messages.size();
    m_HandlerBits.Resize(0);
    m_HandlerBits.Resize((size_t)m_ClassCount * (size_t)m_MessageCount, false);

    // 3. A handler that expects another parameter type than the message's never receives it.
    for (int32_t m = 0; m < m_MessageCount; ++m)
    {
        const EngineMessage& message = *messages[m];
        for (int32_t c = 0; c < m_ClassCount; ++c)
        {
            if (!HasHandler(c, message))
                continue;
            const ClassRecord& record = m_ClassRecords[c];
            // Null means no type check: the class has no callback for m and is reached through its
            // default handler, or its callback was registered without a type. Otherwise the very
            // same type record is required; a related type does not pass.
            const TypeRecord* expected = m < record.entryCount ? record.parameterTypes[m] : nullptr;
            if (expected != nullptr && expected != message.parameterType)
            {
                core::string text = Format(
                    "The message: %s in the class with type index: %d uses a parameter type that is different from "
                    "the message's parameter type: %s != %s.",
                    message.name, c, expected->className,
                    message.parameterType != nullptr ? message.parameterType->className : "null");
                ErrorString(text.c_str());
                continue;
            }
            // With 300 classes, class 5 and message 2 use bit 5 + 300 * 2 = 605.
            m_HandlerBits.Set((size_t)c + (size_t)m_ClassCount * (size_t)m);
        }
    }
}

// Changes this one class only; derived classes keep their own bits. Before BuildHandlerBits both
// counts are 0, so the range test drops every call.
void MessageHandler::SetMessageEnabled(int classIndex, const EngineMessage& message, bool on)
{
    if ((uint32_t)classIndex >= (uint32_t)m_ClassCount || (uint32_t)message.index >= (uint32_t)m_MessageCount)
        return;
    // What BuildHandlerBits would set: a handler that takes the message's parameter type.
    const ClassRecord* record = GetClassRecord(classIndex);
    const TypeRecord* expected = record != nullptr && message.index < record->entryCount
                                     ? record->parameterTypes[message.index] : nullptr;
    const bool deliverable = HasHandler(classIndex, message) && (expected == nullptr || expected == message.parameterType);
    m_HandlerBits.Set((size_t)classIndex + (size_t)m_ClassCount * (size_t)message.index, on && deliverable);
}

// The arrays go before the records that point to them. Afterwards both counts are 0, so
// HasMessageBit is false for every index and the destructor's own call finds no records to walk.
void MessageHandler::Cleanup()
{
    m_HandlerBits.Resize(0);
    for (int32_t c = 0; c < m_ClassRecordCount; ++c)
    {
        FreeWithLabel(m_ClassRecords[c].handlers, kHandlerLabel);
        FreeWithLabel(m_ClassRecords[c].parameterTypes, kHandlerLabel);
    }
    FreeWithLabel(m_ClassRecords, kHandlerLabel);
    m_ClassRecords = nullptr;
    m_ClassRecordCount = 0;
    m_ClassCount = 0;
    m_MessageCount = 0;
}

bool MessageHandler::HasHandler(int classIndex, const EngineMessage& message) const
{
    const ClassRecord* record = GetClassRecord(classIndex);
    if (record == nullptr)
        return false;
    if (GetHandler(*record, message.index) != nullptr)
        return true;
    return record->defaultHandler != nullptr && message.HasOption(kMessageSendToScripts);
}

// Looks at the records, not the bits, so a message switched off by SetMessageEnabled can still
// give true here. A default handler without a check counts as willing.
bool MessageHandler::WillHandle(int classIndex, Object* object, const EngineMessage& message) const
{
    const ClassRecord* record = GetClassRecord(classIndex);
    if (record == nullptr)
        return false;
    if (GetHandler(*record, message.index) != nullptr)
        return true;
    if (record->defaultHandler == nullptr || !message.HasOption(kMessageSendToScripts))
        return false;
    if (record->check == nullptr)
        return true;
    MessageData empty;
    return record->check(object, message.index, empty, message);
}

// Tests neither the bit nor the script option: any index without a callback goes to the default
// handler, if there is one. SendToClass adds the bit test.
void MessageHandler::DispatchToClass(int classIndex, Object* object, int messageIndex, MessageData& data) const
{
    const ClassRecord* record = GetClassRecord(classIndex);
    if (record == nullptr)
        return;
    if (MessageCallback handler = GetHandler(*record, messageIndex))
        handler(object, messageIndex, data);
    else if (record->defaultHandler != nullptr)
        record->defaultHandler(object, messageIndex, data);
}

void MessageHandler::SendToClass(int classIndex, Object* object, const EngineMessage& message, MessageData& data) const
{
    if (HasMessageBit(classIndex, message.index))
        DispatchToClass(classIndex, object, message.index, data);
}

void SendMessageToObject(Object& object, const EngineMessage& message, MessageData& data)
{
    // An unregistered object's cached index lies outside every class range.
    s_MessageHandler.SendToClass((int)object.GetCachedTypeIndex(), &object, message, data);
}
