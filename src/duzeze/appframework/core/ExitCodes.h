// Exit codes the program ends with on purpose.
#pragma once

namespace Kit {

// Content the program needs could not be loaded (a resource, dialog, level or script): the
// error box names the file and the program ends with this code, as an abnormal end.
constexpr int kLoadErrorExitCode = 3;

} // namespace Kit
