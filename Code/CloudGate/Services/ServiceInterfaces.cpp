#include "Code/CloudGate/Services/ServiceInterfaces.h"

IServicePool::~IServicePool() = default;
ILoginService::~ILoginService() = default;
IJournalService::~IJournalService() = default;

