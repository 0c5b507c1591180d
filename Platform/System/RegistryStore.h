#pragma once
// Inside the registry: the data of a hive (keys with their values, in memory) and the store
// that keeps each hive in its files under VEMO_ROOT/registry, shared by the processes of the
// root. Registry.cpp builds the functions of Registry.h on it. Not a public header.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/System/FileSupport.h"
#include "Platform/System/Registry.h"

namespace vemo::platform::registry {

// The hives (HKEY_CLASSES_ROOT has no data of its own: it is a view of the other two, Registry.cpp)
// and their keys with values, in memory.
enum HiveId { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kHiveCount };
inline constexpr uint64_t kRootId = 1;
inline constexpr uint64_t kSeededId = 2;

struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::wstring name;
    uint64_t id = 0;
    FILETIME written{};
    std::vector<Value> values;
    std::map<std::wstring, std::unique_ptr<Key>> subkeys;  // by folded name: case-insensitive order

    Value* FindValue(std::wstring_view n) {
        for (auto& v : values) {
            if (vemo::platform::filesupport::EqualNoCase(v.name, n)) return &v;
        }
        return nullptr;
    }
    Key* Sub(const std::wstring& folded) {
        auto it = subkeys.find(folded);
        return it == subkeys.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<Key> Clone() const {
        auto k = std::make_unique<Key>();
        k->name = name;
        k->id = id;
        k->written = written;
        k->values = values;
        for (const auto& [f, s] : subkeys) k->subkeys.emplace(f, s->Clone());
        return k;
    }
};

struct HiveData {
    std::unique_ptr<Key> root = std::make_unique<Key>();
    uint64_t nextId = kSeededId + 1;

    std::unique_ptr<HiveData> Clone() const {
        auto h = std::make_unique<HiveData>();
        h->root = root->Clone();
        h->nextId = nextId;
        return h;
    }
};

// Splits "a\b\c" into its non-empty components.
std::vector<std::wstring> SplitPath(std::wstring_view p);
// Gives a hive's data the keys every hive has from the start.
void Seed(HiveData& h, int hive);
// The hive as it is now (a parsed copy shared by the callers until the hive changes).
std::shared_ptr<const HiveData> Snapshot(int hive);
// Runs a change on a fresh copy of the hive under the hive's lock and writes it when `fn`
// says it changed something.
LSTATUS Mutate(int hive, const std::function<LSTATUS(HiveData&, bool&)>& fn);

}  // namespace vemo::platform::registry
