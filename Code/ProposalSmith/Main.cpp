// The worker's application object: the 32-bit word processor's build (ProposalSmith) or, with
// VEMO_WORKER_X64, the 64-bit one's (ProposalSmithX64).
#include "Code/ProposalSmith/ProposalSmithApp.h"

#ifdef VEMO_WORKER_X64
CProposalSmithApp theApp(proposalsmith::kBuild64);
#else
CProposalSmithApp theApp(proposalsmith::kBuild32);
#endif
