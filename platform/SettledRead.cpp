/*
 * Reads a whole file and checks, within a time bound, that it was not changing meanwhile. Each
 * pass opens the path anew, stamps the open file, reads it, then stamps both the file and the path
 * again; differing stamps or a very recent change lead to another pass. Failures and oversize
 * files return at once. Once the bound is reached, the latest pass is returned as ok even if the
 * file never settled.
 */
#include "SettledRead.h"

#include "FileAccess.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Checked only between passes, so a slow read is not cut short by it.
constexpr int BoundMs = 2000;

} // namespace

SettledRead ReadFileSettled(const QString& path, int settleMs, qint64 limit) {
    using namespace FileAccess;
    SettledRead result;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QString error;
        const Handle file = OpenForReading(path, error);
        if (!file.IsOpen()) {
            result.ok = false;
            result.error = error;
            return result;
        }
        bool regular = false;
        const FileStamp before = StampOf(file, regular);
        if (!before.exists || !regular) {
            Close(file);
            result.ok = false;
            result.error = QStringLiteral("It is not a regular file.");
            return result;
        }
        // A negative limit means none. The size is tested before any buffer is reserved for it.
        if (limit >= 0 && before.size > limit) {
            Close(file);
            result.ok = false;
            result.tooLarge = true;
            result.error = QStringLiteral("It is larger than %1 MB.").arg(limit / (1024 * 1024));
            return result;
        }
        QByteArray bytes;
        bytes.reserve(before.size > 0 ? qsizetype(before.size) : 0);
        char piece[65536];
        bool failed = false;
        for (;;) {
            const qint64 got = Read(file, piece, sizeof piece, error);
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            bytes.append(piece, qsizetype(got));
            if (limit >= 0 && bytes.size() > limit) {
                // Grew while it was read.
                Close(file);
                result.ok = false;
                result.tooLarge = true;
                result.error =
                    QStringLiteral("It is larger than %1 MB.").arg(limit / (1024 * 1024));
                return result;
            }
        }
        const FileStamp after = StampOf(file, regular);
        Close(file);
        if (failed) {
            result.ok = false;
            result.error = error;
            return result;
        }
        const FileStamp named = StampOfPath(path);
        // The first comparison catches a write during the read, the second another file renamed
        // over the path.
        const bool still = before == after && after == named;
        const qint64 sinceChangeMs = (NowNs() - after.changedNs) / 1000000;
        // With settleMs 300 and a change 120 ms ago, an otherwise steady file is fresh and the
        // pause below is 180 ms; a settleMs of 0 turns this wait off.
        const bool fresh = settleMs > 0 && sinceChangeMs < settleMs;
        result.ok = true;
        result.bytes = bytes;
        result.stamp = before;
        if (still && !fresh)
            return result;
        if (waited.elapsed() >= BoundMs) {
            // Never newer than what was read: a later look sees the file changed.
            if (!still)
                result.stamp.modifiedNs = -1;
            return result;
        }
        const qint64 pause = fresh && still ? qMax<qint64>(10, settleMs - sinceChangeMs) : 50;
        QThread::msleep(quint64(qMin<qint64>(pause, BoundMs - waited.elapsed() + 1)));
    }
}
