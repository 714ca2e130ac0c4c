#pragma once
// [SECTION] JSON forms that differ from a type's own transfer routine.
// The JSON kinds run a type's routine like every other kind, except for the types that
// specialize JsonTransferForm: their JSON form is the specialization's Transfer, and
// GetTypeString is the type name a reader keys former field names with.
//   Rectf        version 2, then "x", "y", "width", "height"
//   ColorRGBA32  "r", "g", "b", "a" as unsigned 8-bit integers, read as "ColorRGBA"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"

template<class T>
struct JsonTransferForm
{
    static constexpr bool kDefined = false;
};

template<>
struct JsonTransferForm<Rectf>
{
    static constexpr bool kDefined = true;
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& rect, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        rect.Transfer(transfer);
    }
};

template<>
struct JsonTransferForm<ColorRGBA32>
{
    static constexpr bool kDefined = true;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& color, TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};

// The type name of T as the JSON reader sees it.
template<class T>
const char* JsonTypeNameOf()
{
    if constexpr (JsonTransferForm<T>::kDefined)
        return JsonTransferForm<T>::GetTypeString();
    else
        return SerializeTraits<T>::GetTypeString(nullptr);
}
