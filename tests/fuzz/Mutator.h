#pragma once
// Deterministic mutations of seed inputs for the fuzz driver: the same seeds, dictionary and
// case number always give the same bytes, so a failing case is found again by its number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vemo::fuzz {

// A splitmix64 generator: small, fast and the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    // A number in [0, n) (0 when n is 0).
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }

private:
    uint64_t m_state;
};

// Reads a dictionary in libFuzzer's format: one `"token"` or `name="token"` a line, with \\,
// \" and \xNN escapes; blank lines and lines starting with # are skipped. Returns false when
// the file cannot be read or a line is not of that form.
bool ReadDictionary(const std::string& path, std::vector<std::string>& tokens, std::string& error);

struct MutatorInput {
    const std::vector<std::string>* seeds = nullptr;   // at least one (may be empty strings)
    const std::vector<std::string>* tokens = nullptr;  // dictionary, may be empty
    size_t maxLength = 1 << 20;                        // no case grows past this
};

// The bytes of case `index`: the first cases are the seeds as they are, each later one a seed
// changed by a few mutations (bit flips, interesting numbers, cut, copied and repeated ranges,
// tokens, splices with another seed). `seedIndex` gets the seed it started from.
std::string MakeCase(const MutatorInput& in, uint64_t runSeed, uint64_t index, size_t* seedIndex);

}  // namespace vemo::fuzz
