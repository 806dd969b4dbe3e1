#pragma once

#include <QByteArray>

// A TeX text of Korean and ASCII lines, about `bytes` long, with `lines` lines.
QByteArray KoreanTeX(qsizetype bytes, int lines);
