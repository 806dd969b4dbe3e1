#pragma once

#include <QString>

// The system's registry: on Windows, a text value of a key under HKEY_LOCAL_MACHINE,
// read with read access only; Linux has no registry, so every value is missing there.
// A missing key or value gives empty text.
QString ReadMachineRegistryText(const QString& key, const QString& valueName);
