/*
 * Finds a line's leading % and from that decides which way a block of lines toggles.
 */
#include "LineComments.h"

namespace LineComments {

qsizetype SignAt(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'%')
            return i;
        if (line[i] != u' ' && line[i] != u'\t')
            return -1;
    }
    return -1;
}

bool AllCommented(const QStringList& lines) {
    // Stays false for an empty or all-blank list, which therefore does not count as commented.
    bool any = false;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (SignAt(line) < 0)
            return false;
        any = true;
    }
    return any;
}

} // namespace LineComments
