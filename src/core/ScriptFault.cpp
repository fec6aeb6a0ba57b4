/*
 * Copies both texts into the thrown fault, which owns them.
 */
#include "core/ScriptFault.h"

namespace tolv {

void ThrowScriptFault(std::string_view title, std::string_view message) {
    throw ScriptFault{std::string(title), std::string(message)};
}

}  // namespace tolv
