// The observer interface of finished literature look-ups.
#include "Code/CloudGate/Resources/ServerNotify.h"

IServerNotify::~IServerNotify() = default;
