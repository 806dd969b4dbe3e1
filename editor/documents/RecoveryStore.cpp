/*
 * Turns a tab's unsaved text into bytes and back, and sends the writes through one background
 * thread. Write and Remove only queue a job on the path that PathFor gives, while ClaimOrphans,
 * RemoveFile and Flush work on the calling thread. The lock taken in the constructor is the gate:
 * without it Write, Remove and ClaimOrphans do nothing. ClaimOrphans renames a gone process's
 * files under this store's id before it decodes them, so from then on they count as this process's
 * files.
 */
#include "RecoveryStore.h"

#include "FileLock.h"

#include "SafeWrite.h"
#include "StateFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>

namespace {

// Encode puts this first and Decode asks for it byte for byte. A changed literal makes the files
// already on disk unreadable, and ClaimOrphans deletes what Decode refuses.
const QByteArray Magic = "PelRavolt recovery 1\n";

QString lineBreakName(TextCodec::LineBreak kind) {
    switch (kind) {
    case TextCodec::LineBreak::CrLf:
        return QStringLiteral("CRLF");
    case TextCodec::LineBreak::Lf:
        return QStringLiteral("LF");
    case TextCodec::LineBreak::Cr:
        return QStringLiteral("CR");
    case TextCodec::LineBreak::LineSeparator:
        return QStringLiteral("LS");
    }
    // Reached only by a value outside the cases above; lineBreakOf reads the empty name back as
    // CRLF.
    return {};
}

TextCodec::LineBreak lineBreakOf(const QString& name) {
    if (name == u"LF")
        return TextCodec::LineBreak::Lf;
    if (name == u"CR")
        return TextCodec::LineBreak::Cr;
    if (name == u"LS")
        return TextCodec::LineBreak::LineSeparator;
    // "CRLF" itself ends here too, along with empty and unknown names; it is the same default as
    // in RecoveryRecord.
    return TextCodec::LineBreak::CrLf;
}

// Locks "<pid>.lock" in folder; null when it is held.
std::unique_ptr<FileLock> lockOf(const QString& folder, const QString& pid) {
    return FileLock::Take(folder + u'/' + pid + QStringLiteral(".lock"));
}

} // namespace

QString RecoveryStore::DefaultFolder(QString* error) {
    return StateFolder(QStringLiteral("recovery"), error);
}

RecoveryStore::RecoveryStore(const QString& folder)
    : folder_(folder), writer_(std::make_unique<QThreadPool>()) {
    writer_->setMaxThreadCount(1); // one at a time, in the order asked
    if (folder_.isEmpty())
        return; // no private folder: nothing is kept
    QDir().mkpath(folder_);
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // 64 random bits: no later process names its files alike, whatever its pid (a pid
    // namespace, a sandbox, a reboot).
    id_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    lock_ = lockOf(folder_, id_);
}

RecoveryStore::~RecoveryStore() {
    // The queue is emptied while the lock is still held; otherwise another start could claim files
    // that are still being written.
    Flush();
    if (lock_) {
        // Removed before the release: the other way round, another start could take the lock of
        // this name and then have its file deleted.
        QFile::remove(folder_ + u'/' + id_ + QStringLiteral(".lock"));
        lock_.reset();
    }
}

QString RecoveryStore::PathFor(quint64 tab) const {
    return folder_ + u'/' + id_ + u'-' + QString::number(tab) + QStringLiteral(".recovery");
}

void RecoveryStore::Write(quint64 tab, const RecoveryRecord& record) {
    if (!lock_)
        return;
    const QString path = PathFor(tab);
    // The job holds its own copies of path and record, so the caller may change its record or
    // close the tab at once.
    writer_->start([path, record] { SafeWrite(path, Encode(record)); });
}

void RecoveryStore::Remove(quint64 tab) {
    if (!lock_)
        return;
    const QString path = PathFor(tab);
    // Queued behind the tab's earlier writes. Run directly, it could come before a waiting write,
    // which would then put the file back.
    writer_->start([path] { QFile::remove(path); });
}

void RecoveryStore::RemoveFile(const QString& path) {
    // Does not pass through the queue. A claimed file needs no queue, as its name has "claimed"
    // where PathFor puts a tab number, so no waiting write can bring it back.
    QFile::remove(path);
}

void RecoveryStore::Flush() {
    writer_->waitForDone();
}

QList<RecoveryRecord> RecoveryStore::ClaimOrphans() {
    QList<RecoveryRecord> records;
    if (!lock_)
        return records;
    const QDir dir(folder_);
    const QString& own = id_;
    QStringList pids;
    for (const QString& name : dir.entryList({QStringLiteral("*.recovery")}, QDir::Files)) {
        // An id is written in base 36 and holds no dash, so the part before the first dash is the
        // whole id: "k3x-7.recovery" gives "k3x".
        const QString pid = name.section(u'-', 0, 0);
        if (pid != own && !pids.contains(pid))
            pids << pid;
    }
    for (const QString& pid : pids) {
        // Held to the end of this pass of the loop, so two starts cannot go through the same
        // process's files at once.
        const std::unique_ptr<FileLock> theirs = lockOf(folder_, pid);
        if (!theirs)
            continue; // that process lives
        // Listed anew under the lock, since the owner may have written or removed files after the
        // first listing.
        for (const QString& name :
             dir.entryList({pid + QStringLiteral("-*.recovery")}, QDir::Files)) {
            // Renamed to this process: another start cannot take it too, and a crash
            // before the user answered leaves it to be offered again.
            const QString claimed = dir.filePath(own + QStringLiteral("-claimed-") + name);
            // If a1 left "a1-3.recovery", b2 makes it "b2-claimed-a1-3.recovery". Its first part
            // is now b2, so a later start finds it among b2's files should b2 crash as well.
            if (!QFile::rename(dir.filePath(name), claimed))
                continue;
            QFile file(claimed);
            std::optional<RecoveryRecord> record;
            if (file.open(QIODevice::ReadOnly))
                record = Decode(file.readAll());
            if (!record) {
                QFile::remove(claimed);
                continue;
            }
            record->path = claimed;
            records.append(*record);
        }
        QFile::remove(dir.filePath(pid + QStringLiteral(".lock")));
    }
    std::sort(records.begin(), records.end(),
              [](const RecoveryRecord& a, const RecoveryRecord& b) { return a.time < b.time; });
    return records;
}

// The record's path is not written; ClaimOrphans fills it in from where the file lies.
QByteArray RecoveryStore::Encode(const RecoveryRecord& record) {
    QByteArray out = Magic;
    out += "file=" + record.fileName.toUtf8() + '\n';
    out += "encoding=" + record.encoding.toUtf8() + '\n';
    out += QByteArray("mark=") + (record.mark ? "1" : "0") + '\n';
    out += "linebreak=" + lineBreakName(record.lineBreak).toUtf8() + '\n';
    out += "caret=" + QByteArray::number(record.caretLine) + ',' +
           QByteArray::number(record.caretColumn) + '\n';
    out += "time=" + record.time.toString(Qt::ISODateWithMs).toUtf8() + '\n';
    // Counts bytes, not characters: a text of one "é" gives length=2. Decode compares it with the
    // bytes after the blank line.
    out += "length=" + QByteArray::number(record.text.size()) + "\n\n";
    out += record.text;
    return out;
}

std::optional<RecoveryRecord> RecoveryStore::Decode(const QByteArray& bytes) {
    if (!bytes.startsWith(Magic))
        return std::nullopt;
    // The first blank line ends the header, so blank lines within the text stay part of the text.
    const qsizetype bodyAt = bytes.indexOf("\n\n", Magic.size() - 1);
    if (bodyAt < 0)
        return std::nullopt;
    RecoveryRecord record;
    // No text has this size, so a header without a length line is refused at the end.
    qsizetype length = -1;
    for (const QByteArray& line : bytes.mid(Magic.size(), bodyAt - Magic.size()).split('\n')) {
        // Only the first equals sign divides: "file=a=b.tex" gives the name "a=b.tex". Unknown
        // keys are passed over and missing ones leave the record's defaults.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "file")
            record.fileName = value;
        else if (key == "encoding")
            record.encoding = value;
        else if (key == "mark")
            record.mark = value == u"1";
        else if (key == "linebreak")
            record.lineBreak = lineBreakOf(value);
        else if (key == "caret") {
            record.caretLine = value.section(u',', 0, 0).toInt();
            record.caretColumn = value.section(u',', 1, 1).toInt();
        } else if (key == "time")
            record.time = QDateTime::fromString(value, Qt::ISODateWithMs);
        else if (key == "length")
            length = value.toLongLong();
    }
    record.text = bytes.mid(bodyAt + 2);
    // A file cut short is no record (the writer renames only whole files, but a disk
    // may still lie).
    if (length != record.text.size())
        return std::nullopt;
    return record;
}
