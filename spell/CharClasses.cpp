/*
 * Classifies single UTF-16 units by fixed code ranges, whatever the locale; a surrogate half falls
 * in neither class.
 */
#include "CharClasses.h"

bool IsIdentChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 'a' && u <= 'z');
}

bool IsWordBreakChar(QChar c) {
    const char16_t u = c.unicode();
    return u <= 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96 ||
           (u >= 123 && u <= 126) || u == 167 || u == 176 || u == 180;
}
