// Windows: a process may open as many files as it needs, and a write past a size
// limit fails with its reason, so there is nothing to prepare.
#include "ProcessSetup.h"

namespace ProcessSetup {

void Prepare() {}

} // namespace ProcessSetup
