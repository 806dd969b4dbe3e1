// Windows: the fonts are the system's, loaded by the system before any program
// starts; there is no configuration to load ahead.
#include "FontWarmUp.h"

namespace FontWarmUp {

void Start() {}

} // namespace FontWarmUp
