#pragma once
// [SECTION] The serialized curve records of an animation clip.
// Each record is a curve with the path text of the object it animates; float and
// object-reference curves also name the property, the animated class (a type record: -1 in
// the stream for none, an ID no class registers kept as the registry's placeholder) and the
// script whose field they drive. The clip keeps each kind in a RecordList.
//
//   record              fields in stored order
//   QuaternionCurve     "curve" (AnimationCurve of Quaternionf), "path"
//   Vector3Curve        "curve" (AnimationCurve of Vector3f), "path"
//   FloatCurve          "curve" (AnimationCurve of float), "attribute", "path", "classID", "script"
//   PPtrKeyframe        "time", "value" (16 bytes in the stream)
//   PPtrCurve           "curve" (vector of PPtrKeyframe), "attribute", "path", "classID", "script"
//
// Strings are followed by alignment to 4. Only the float and object-reference records hold
// references for the remap kind.

#include <stdint.h>

#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/ManagedScript.h"

// The persistent class ID of a stored "Type*" field resolved: -1 none, an unknown ID the
// registry's placeholder that carries it.
const TypeRecord* ResolveStoredClassID(int32_t classID);

// A "Type*" field: the type's class ID, -1 for none. A converting read whose stored data
// lacks the field leaves the type as it was.
template<class TransferFunction>
void TransferClassType(const TypeRecord*& type, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int found = transfer.BeginTransfer(name, "Type*", &converter);
        if (found == kStoredFieldMissing)
            return;
        if (found > 0)
        {
            int32_t classID = -1;
            transfer.TransferBasicData(classID);
            type = ResolveStoredClassID(classID);
        }
        else if (converter != nullptr)
            converter(&type, transfer);
        transfer.EndTransfer();
    }
    else
    {
        int32_t classID = type != nullptr ? type->classID : -1;
        transfer.TransferWithTypeString(classID, name, "Type*");
        if constexpr (TransferFunction::IsReading())
            type = ResolveStoredClassID(classID);
    }
}

template<class T>
struct TypedCurveRecord
{
    AnimationCurve<T> curve;
    core::string path;

    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
        transfer.Align();
    }
};

struct QuaternionCurve : TypedCurveRecord<Quaternionf>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

struct Vector3Curve : TypedCurveRecord<Vector3f>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

struct FloatCurve
{
    AnimationCurve<float> curve;
    core::string attribute;
    core::string path;
    const TypeRecord* classID = nullptr;
    PPtr<ManagedScript> script;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Align();
        transfer.Transfer(path, "path");
        transfer.Align();
        TransferClassType(classID, "classID", transfer);
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static constexpr size_t kMinimumByteSize = 16;
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve{kMemAnimation};
    core::string attribute;
    core::string path;
    const TypeRecord* classID = nullptr;
    PPtr<ManagedScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Align();
        transfer.Transfer(path, "path");
        transfer.Align();
        TransferClassType(classID, "classID", transfer);
        transfer.Transfer(script, "script");
    }
};
