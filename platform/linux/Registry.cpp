// Linux has no registry: every value is missing.
#include "Registry.h"

QString ReadMachineRegistryText(const QString&, const QString&) {
    return {};
}
