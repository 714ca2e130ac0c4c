/*
 * Collects every message descriptor in one global list and later turns their names into indices.
 * Each constructor appends its own address during static initialisation, creating the list on
 * first use. SortAndNumberEngineMessages then compares duplicates, sorts and writes the indices;
 * until it has run, indices are -1 and the supported count is 0. The list holds pointers only, so
 * clean-up frees the list and leaves the descriptors alone.
 */
#include "Runtime/Objects/BaseObjects/EngineMessage.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    // Made by the first descriptor's registration, so it exists whatever order units
    // initialise in.
    constinit EngineMessageList* s_Messages = nullptr;
    constinit int s_SupportedMessageCount = 0;

    EngineMessageList& MessageList()
    {
        if (s_Messages == nullptr)
            s_Messages = MORVA_NEW(EngineMessageList, kMemPermanent)(kMemPermanent);
        return *s_Messages;
    }

    // The list goes with the object unit at shut-down; descriptors are static and stay.
    void FreeMessageList(void*)
    {
        MORVA_DELETE(s_Messages, kMemPermanent);
        s_Messages = nullptr;
        s_SupportedMessageCount = 0;
    }
    InitializeAndCleanupRegistrar s_MessageListCleanup(nullptr, FreeMessageList, 0);

    // Null equals only null, so a definition that names a script type conflicts with one that does
    // not.
    bool SameText(const char* a, const char* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return strcmp(a, b) == 0;
    }

    void ReportConflictingDefinition(const char* name)
    {
        core::string text("There are conflicting definitions of the message: ");
        text += name;
        text += ". The parameter of one message has to be the same across all definitions of that message.";
        ErrorString(text.c_str());
    }

    void ReportConflictingOptions(const char* name)
    {
        core::string text("There are conflicting options of the message: ");
        text += name;
        ErrorString(text.c_str());
    }

    // Each later definition of a name is compared with its first one.
    void CheckDuplicates(const EngineMessageList& messages)
    {
        // Holds one descriptor per distinct name. With definitions taking int, float and float,
        // the second and third are both reported against the first, though they agree with each
        // other.
        dynamic_array<const EngineMessage*> first(kMemTempAlloc);
        for (const EngineMessage* message : messages)
        {
            const EngineMessage* earlier = nullptr;
            for (const EngineMessage* candidate : first)
                if (strcmp(candidate->name, message->name) == 0)
                {
                    earlier = candidate;
                    break;
                }
            if (earlier == nullptr)
            {
                first.push_back(message);
                continue;
            }
            // Type records are compared by address. This test and the next log the same text, so a
            // definition that differs in both is reported twice.
            if (earlier->parameterType != message->parameterType)
                ReportConflictingDefinition(message->name);
            if (!SameText(earlier->scriptParameterTypeName, message->scriptParameterTypeName))
                ReportConflictingDefinition(message->name);
            if (earlier->options != message->options)
                ReportConflictingOptions(message->name);
        }
    }
}

EngineMessage::EngineMessage(const char* messageName, int32_t messageOptions, const TypeRecord* messageParameterType,
                             const char* messageScriptParameterTypeName)
    : name(messageName), scriptParameterTypeName(messageScriptParameterTypeName), index(-1),
      parameterType(messageParameterType), options(messageOptions)
{
    // Stores the address, so a descriptor has to stay in place for as long as the list is used.
    MessageList().push_back(this);
}

EngineMessageList& GetEngineMessages()
{
    return MessageList();
}

EngineMessage* GetEngineMessageByIndex(int index)
{
    EngineMessageList& messages = MessageList();
    // The cast makes -1 a huge value, so one comparison rejects both ends.
    return (size_t)index < messages.size() ? messages[index] : nullptr;
}

int GetSupportedMessageCount()
{
    return s_SupportedMessageCount;
}

void SortAndNumberEngineMessages()
{
    EngineMessageList& messages = MessageList();
    // Runs before the sort, while the list is still in registration order; that order decides
    // which definition counts as the first.
    CheckDuplicates(messages);

    // Stable: equal names keep their registration order.
    std::stable_sort(messages.begin(), messages.end(), [](const EngineMessage* a, const EngineMessage* b) {
        // Supported messages go in front whatever their name, which gives them indices 0 to count
        // - 1, small enough to serve as bit numbers in a mask.
        const bool aSupported = a->HasOption(kMessageSupported);
        const bool bSupported = b->HasOption(kMessageSupported);
        if (aSupported != bSupported)
            return aSupported;
        return strcmp(a->name, b->name) < 0;
    });

    int supported = 0;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        // Overwrites any earlier index. A descriptor registered after this keeps -1 until the next
        // numbering.
        messages[i]->index = (int32_t)i;
        if (messages[i]->HasOption(kMessageSupported))
            ++supported;
    }
    s_SupportedMessageCount = supported;
}
