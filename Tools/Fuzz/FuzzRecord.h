/*
 * Holds plain structs whose Transfer templates hand their fields, each with a name, to whichever
 * transfer object visits them, so one function body serves reading and writing alike. Record is
 * the full shape and RecordV1 a smaller one; both give the same type string and reuse the same
 * field names, which ties data written from one to the fields of the other. Leaf is nested in both
 * through their leaves arrays, so a change to it changes both layouts at once. The order of the
 * calls inside Transfer is the order in which a transfer meets the fields.
 */
#pragma once
// The record the JSON and converting-read targets read into: every kind of field the
// transfers know (scalars with their coercions, strings, arrays, maps, nested records,
// math types, curves, gradients, bit fields). RecordV1 is an older layout of it (fields
// missing, renamed, of other types), whose data the seeds hand the converting read.

#include <stdint.h>

#include <map>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// Declarations are enough here: Record::Transfer only compares these types with its template
// argument, so neither has to be complete.
class JsonReadTransfer;
class JsonWriteTransfer;

namespace fuzz
{
    struct Leaf
    {
        int32_t id = 0;
        core::string name;
        std::vector<float> weights;
        static const char* GetTypeString() { return "FuzzLeaf"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is set before the first field. Both Record and RecordV1 nest this same
            // struct, so their leaves carry the same version.
            transfer.SetVersion(2);
            transfer.Transfer(id, "m_ID");
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(weights, "m_Weights");
        }
    };

    struct Record
    {
        bool flag = false;
        int8_t i8 = 0;
        uint8_t u8 = 0;
        // Same type as u8, but transferred with a flag that treats the integer as a boolean, so
        // one storage type goes through two paths.
        uint8_t asBool = 0;
        int16_t i16 = 0;
        uint16_t u16 = 0;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        // Same type as u64; only the hex flag in Transfer sets the two apart.
        uint64_t hex = 0;
        float f = 0;
        double d = 0;
        core::string text;
        dynamic_array<int32_t> numbers;
        std::vector<core::string> words;
        std::vector<Leaf> leaves;
        std::map<core::string, int32_t> table;
        Vector2f v2;
        Vector3f v3;
        Vector4f v4;
        Quaternionf q;
        Matrix4x4f m;
        ColorRGBAf color;
        ColorRGBA32 color32;
        Rectf rect;
        AABB box;
        BitField mask;
        AnimationCurve<float> curve;
        AnimationCurve<Vector3f> curve3;
        Gradient gradient;

        static const char* GetTypeString() { return "FuzzRecord"; }
        // The name strings, not the member names, are what RecordV1 shares with this struct.
        // Changing one here without changing it there parts the two fields.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(flag, "m_Flag");
            transfer.Transfer(i8, "m_I8");
            transfer.Transfer(u8, "m_U8");
            transfer.Transfer(asBool, "m_AsBool", kTreatIntegerValueAsBoolean);
            transfer.Transfer(i16, "m_I16");
            transfer.Transfer(u16, "m_U16");
            transfer.Transfer(i32, "m_I32");
            transfer.Transfer(u32, "m_U32");
            transfer.Transfer(i64, "m_I64");
            transfer.Transfer(u64, "m_U64");
            transfer.Transfer(hex, "m_Hex", kTransferAsHex64);
            transfer.Transfer(f, "m_F");
            transfer.Transfer(d, "m_D");
            transfer.Transfer(text, "m_Text");
            transfer.Transfer(numbers, "m_Numbers");
            transfer.Transfer(words, "m_Words");
            transfer.Transfer(leaves, "m_Leaves");
            transfer.Transfer(table, "m_Table");
            transfer.Transfer(v2, "m_V2");
            transfer.Transfer(v3, "m_V3");
            transfer.Transfer(v4, "m_V4");
            transfer.Transfer(q, "m_Q");
            transfer.Transfer(m, "m_M");
            transfer.Transfer(color, "m_Color");
            // 32-bit colours have a JSON form only.
            if constexpr (std::is_same_v<TransferFunction, JsonReadTransfer> || std::is_same_v<TransferFunction, JsonWriteTransfer>)
                transfer.Transfer(color32, "m_Color32");
            transfer.Transfer(rect, "m_Rect");
            transfer.Transfer(box, "m_Box");
            transfer.Transfer(mask, "m_Mask");
            transfer.Transfer(curve, "m_Curve");
            transfer.Transfer(curve3, "m_Curve3");
            transfer.Transfer(gradient, "m_Gradient");
        }
    };

    // The defaults are the payload: a default-constructed object already carries values that are
    // awkward for the types in Record. Only leaves and v2 are given none.
    struct RecordV1
    {
        int32_t flag = 1;         // now a bool
        // Outside the -128 to 127 an int8_t can hold, so it cannot arrive unchanged; its low byte
        // alone would be 0xD4, which is -44.
        int32_t i8 = -300;        // now 8 bits
        // Has a fraction, which an int32_t cannot keep.
        float i32 = 7.5f;         // now an integer
        // 2.25 is a sum of powers of two, so single precision holds it exactly.
        double f = 2.25;          // now single precision
        core::string text{"older text"};
        // The negative element shows whether widening keeps the sign: -2 is 0xFFFE in 16 bits and
        // would become 65534 if it were widened as unsigned.
        std::vector<int16_t> numbers{1, -2, 3};  // now 32-bit elements
        std::vector<Leaf> leaves;
        Vector3f v2;              // now two components

        // Must stay equal to the string of Record, since both stand for one type at two stages.
        static const char* GetTypeString() { return "FuzzRecord"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(flag, "m_Flag");
            transfer.Transfer(i8, "m_I8");
            transfer.Transfer(i32, "m_I32");
            transfer.Transfer(f, "m_F");
            transfer.Transfer(text, "m_Text");
            transfer.Transfer(numbers, "m_Numbers");
            transfer.Transfer(leaves, "m_Leaves");
            transfer.Transfer(v2, "m_V2");
        }
    };
}
