#include "Code/VemoLumio/Workspace/ConverterHelper.h"

HRESULT CreateConverterHelper(IConverterHelper** helper) {
    if (!helper) return E_POINTER;
    *helper = nullptr;
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ConverterHelper, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return hr;
    hr = OleRun(object);
    if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IConverterHelper, reinterpret_cast<void**>(helper));
    object->Release();
    if (FAILED(hr)) *helper = nullptr;
    return hr;
}
