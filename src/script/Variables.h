#pragma once
// VariableStore: 4096 numeric and 4096 string variables, arrays, aliases and
// per-variable limits. Variables from GlobalBorder up are global.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolv {

struct ArrayVariable {
    int32_t number = 0;
    std::vector<int32_t> maxIndex;  // largest index of each dimension
    std::vector<int32_t> elements;  // row-major
};

struct VariableStore {
    static constexpr int kCount = 4096;
    static constexpr size_t kMaxArrays = 4096;
    static constexpr size_t kMaxDimensions = 20;
    static constexpr size_t kMaxAliases = 10000;
    static constexpr size_t kMaxStringBytes = 2047;

    std::array<int32_t, kCount> num{};
    std::array<std::string, kCount> str;
    int globalBorder = 200;  // GlobalBorder

    std::vector<ArrayVariable> arrays;
    std::unordered_map<int32_t, size_t> arrayIndex;
    // Counts every change to the arrays (a write, a dim, a reset, a load),
    // never going back: the save point copies them only when it moved.
    uint64_t arrayChanges = 0;
    void ArraysChanged() { ++arrayChanges; }

    std::vector<std::pair<std::string, int32_t>> numAliases;
    std::unordered_map<std::string, size_t> numAliasIndex;
    std::vector<std::pair<std::string, std::string>> strAliases;
    std::unordered_map<std::string, size_t> strAliasIndex;

    std::array<int32_t, kCount> lowLimit{};
    std::array<int32_t, kCount> highLimit{};
    std::vector<int> limited;  // variables whose upper limit is not -1, in number order

    VariableStore() { ResetDefinitions(); }

    // Clamps every numeric variable that has limits.
    void ApplyIntLimits();
    void SetLimits(int n, int32_t low, int32_t high);
    // Numbers below GlobalBorder become 0 and "".
    void ClearLocals();
    // Numbers from GlobalBorder up become 0 and "".
    void ClearGlobals();
    // Arrays, aliases and limits are forgotten (every (re)start).
    void ResetDefinitions();

    ArrayVariable* FindArray(int32_t number) {
        auto it = arrayIndex.find(number);
        return it == arrayIndex.end() ? nullptr : &arrays[it->second];
    }
};

}  // namespace tolv
