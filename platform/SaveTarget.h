#pragma once

#include <QString>

// The file a write to fileName really changes: symbolic links followed (at most 40),
// even when the last one dangles.
QString SaveTarget(const QString& fileName);
