/*
 * Clears the variable store and enforces its limits. SetLimits keeps `limited` sorted and in step
 * with the upper limits, so that ApplyIntLimits visits just those variables.
 */
#include "script/Variables.h"

#include <algorithm>

namespace tolv {

void VariableStore::ApplyIntLimits() {
    for (int n : limited) {
        if (num[n] > highLimit[n]) num[n] = highLimit[n];
        // The lower limit is applied last and wins if the two cross: with low 10 and high 5, a 7
        // becomes 5, then 10.
        if (num[n] < lowLimit[n]) num[n] = lowLimit[n];
    }
}

void VariableStore::SetLimits(int n, int32_t low, int32_t high) {
    lowLimit[n] = low;
    highLimit[n] = high;
    auto it = std::lower_bound(limited.begin(), limited.end(), n);
    const bool listed = it != limited.end() && *it == n;
    // An upper limit of -1 unlists the variable, so its lower limit is not applied either.
    if (high != -1 && !listed) limited.insert(it, n);
    if (high == -1 && listed) limited.erase(it);
}

void VariableStore::ClearLocals() {
    const int border = std::clamp(globalBorder, 0, kCount);
    for (int i = 0; i < border; ++i) {
        num[i] = 0;
        str[i].clear();
    }
}

void VariableStore::ClearGlobals() {
    const int border = std::clamp(globalBorder, 0, kCount);
    for (int i = border; i < kCount; ++i) {
        num[i] = 0;
        str[i].clear();
    }
}

void VariableStore::ResetDefinitions() {
    arrays.clear();
    // The count moves on here too, so a copy made before the clearing is seen to be old.
    ArraysChanged();
    arrayIndex.clear();
    numAliases.clear();
    numAliasIndex.clear();
    strAliases.clear();
    strAliasIndex.clear();
    lowLimit.fill(-1);
    highLimit.fill(-1);
    limited.clear();
}

}  // namespace tolv
