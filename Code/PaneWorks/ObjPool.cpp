#include "Code/PaneWorks/ObjPool.h"

#include <map>
#include <string>

namespace Oru {

void* PoolHolderSlot(const char* typeName, void* (*make)()) {
    static std::mutex* lock = new std::mutex;
    static auto* slots = new std::map<std::string, void*>;
    std::lock_guard<std::mutex> g(*lock);
    void*& slot = (*slots)[typeName];
    if (!slot) slot = make();
    return slot;
}

}  // namespace Oru
