/*
 * Finds a hint by trying the table's patterns in file order; the first that matches anywhere in
 * the message wins, so a specific row must stand before a general one.
 */
#include "ErrorHints.h"

#include <QFile>
#include <QList>
#include <QLocale>
#include <QRegularExpression>

namespace ErrorHints {
namespace {

struct Hint {
    QRegularExpression pattern;
    QString english;
    QString korean;
};

const QList<Hint>& table() {
    // Filled once, at the first use. If the resource cannot be opened, the table stays empty and
    // For returns empty strings.
    static const QList<Hint> hints = [] {
        QList<Hint> all;
        QFile file(QStringLiteral(":/hints/errorhints.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return all;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split('\t');
            // A tab inside a hint would make a fourth field and drop the row.
            if (fields.size() != 3)
                continue;
            all.append({QRegularExpression(QString::fromUtf8(fields[0])),
                        QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2])});
        }
        return all;
    }();
    return hints;
}

} // namespace

QString For(const QString& message, bool korean) {
    for (const Hint& hint : table())
        if (hint.pattern.match(message).hasMatch())
            return korean ? hint.korean : hint.english;
    return {};
}

bool UserReadsKorean() {
    return QLocale().language() == QLocale::Korean;
}

} // namespace ErrorHints
