#pragma once
// What differs between the worker built for a 32-bit word processor (ProposalSmith) and the one
// for a 64-bit word processor (ProposalSmithX64): the add-in such a word processor loads and
// the id of that add-in's automation interface.

#include "Platform/Com/Unknown.h"

namespace proposalsmith {

struct WorkerBuild {
    const wchar_t* addInProgId;
    IID callbackIid;
};

// {ABDC7385-B654-4916-BC79-7F2EE534DDCF}: ICallbackInterface of the 32-bit add-in.
inline constexpr IID kCallbackIid32 = {0xABDC7385, 0xB654, 0x4916, {0xBC, 0x79, 0x7F, 0x2E, 0xE5, 0x34, 0xDD, 0xCF}};
// {5977E388-042F-4CC1-A8CE-073CBF03AE45}: ICallbackInterface of the 64-bit add-in.
inline constexpr IID kCallbackIid64 = {0x5977E388, 0x042F, 0x4CC1, {0xA8, 0xCE, 0x07, 0x3C, 0xBF, 0x03, 0xAE, 0x45}};

inline constexpr WorkerBuild kBuild32 = {L"VemoReferenceAddin.Connect", kCallbackIid32};
inline constexpr WorkerBuild kBuild64 = {L"VemoReferenceAddinX64.Connect", kCallbackIid64};

}  // namespace proposalsmith
