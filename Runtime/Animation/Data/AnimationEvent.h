#pragma once
// [SECTION] AnimationEvent: a function a clip calls at a time, with its parameters.
// Stored: "time", "functionName", "data" (strings, each aligned to 4), the object
// parameter (12 bytes), "floatParameter", "intParameter", "messageOptions". The clip keeps
// its events in a RecordList ("m_Events"); only the object parameter is a reference.

#include <stdint.h>

#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Object;

struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Align();
        transfer.Transfer(data, "data");
        transfer.Align();
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

typedef RecordList<AnimationEvent> AnimationEventList;
