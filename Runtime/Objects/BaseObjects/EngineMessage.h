#pragma once
// [SECTION] Engine messages: notifications sent to the components of a game object by name.
// Each message is one static EngineMessage, declared once in the catalogue
// (EngineMessages.h) and appended to the global message list by static initialisation
// with index -1. While the engine initialises, MessageHandler::Initialize checks the list
// for conflicting duplicates, sorts it (messages with kMessageSupported first, then by
// name) and gives every descriptor its position as index. A duplicate declaration stays
// in the list and gets an index of its own.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

struct TypeRecord;

enum MessageOptions : int32_t
{
    kMessageNone = 0,
    kMessageSendToScripts = 1,         // script components receive it too
    kMessageDontSendToDisabled = 4,    // not delivered to a disabled behaviour
    kMessageSupported = 8,             // has a bit in a game object's supported-message mask
};

struct EngineMessage
{
    // Appends the descriptor to the global message list. Run by static initialisation.
    EngineMessage(const char* messageName, int32_t messageOptions, const TypeRecord* messageParameterType,
                  const char* messageScriptParameterTypeName = nullptr);
    EngineMessage(const EngineMessage&) = delete;
    EngineMessage& operator=(const EngineMessage&) = delete;

    bool HasOption(int32_t option) const { return (options & option) != 0; }
    bool HasParameter() const { return parameterType != nullptr; }

    const char* name;                     // also the script method that receives it
    const char* scriptParameterTypeName;  // managed type an "int" stands for, or null
    int32_t index;                        // -1 until numbered
    const TypeRecord* parameterType;      // null: the message carries no value
    int32_t options;                      // MessageOptions
};

typedef dynamic_array<EngineMessage*> EngineMessageList;

// Every descriptor; after numbering, in index order.
EngineMessageList& GetEngineMessages();
// Null outside the list.
EngineMessage* GetEngineMessageByIndex(int index);
// Messages with kMessageSupported; they hold indices 0 to count - 1. Valid once numbered.
int GetSupportedMessageCount();

// Numbering (MessageHandler::SortAndCheckMessages): logs conflicting duplicates, sorts and
// assigns the indices.
void SortAndNumberEngineMessages();
