/*
 * Collects built-in shader vectors in the device's block and in an owned property sheet, then
 * passes the sheet to the device and empties it, so one setter can serve draw after draw.
 */
#include "Runtime/Camera/BuiltinValuesSetter.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

BuiltinValuesSetter::BuiltinValuesSetter(GfxDevice& gfxDevice)
    : builtins(&gfxDevice.GetBuiltinParamValues()), device(&gfxDevice),
      sheet(MORVA_NEW(DynamicPropertySheet, kMemShader)(kMemShader))
{
}

BuiltinValuesSetter::~BuiltinValuesSetter()
{
    // Gives up the reference taken in the constructor, under the same memory label.
    sheet->Release(kMemShader);
}

void BuiltinValuesSetter::SetVector(BuiltinVectorParam param, const Vector4f& value)
{
    BuiltinVector& slot = builtins->GetVector(param);
    slot.x = value.x;
    slot.y = value.y;
    slot.z = value.z;
    slot.w = value.w;
    sheet->SetVector(PropertyNameToIndex(GetBuiltinVectorName(param)), value, 0);
}

bool BuiltinValuesSetter::HasValues() const
{
    return !sheet->IsEmpty() || sheet->HasDynamicEntries();
}

void BuiltinValuesSetter::Apply()
{
    // Pending entries must be merged before the hand-over, and clearing must come after it.
    sheet->FlushPending();
    device->SetShaderPropertiesCopied(*sheet);
    sheet->Clear(true);
}
