#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

QByteArray trimmed(const QByteArray& text) {
    return text.trimmed();
}

// "[name]" lines: the name between the bracket and the closing bracket.
bool sectionName(const QByteArray& line, QByteArray& name) {
    const QByteArray t = trimmed(line);
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    name = trimmed(t.mid(1, close < 0 ? -1 : close - 1));
    return true;
}

bool sameName(const QByteArray& a, const QString& b) {
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

bool readNumber(const QString& text, int& value) {
    bool ok = false;
    const QString t = text.trimmed();
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X'))
        value = int(t.mid(2).toUInt(&ok, 16));
    else
        value = t.toInt(&ok, 10);
    return ok;
}

// A text that would end its line early, or start a line of its own.
bool breaksLines(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

} // namespace

bool IniFile::Writable(const QString& section, const QString& key, const QString& value) {
    return !breaksLines(section) && !breaksLines(key) && !breaksLines(value) &&
           !section.contains(u']') && !key.contains(u'=');
}

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        bytes_ = file.readAll();
}

QList<IniFile::Line> IniFile::lines() const {
    QList<Line> all;
    // A UTF-8 mark (as an editor's UTF-8 save writes it) is no part of the first line;
    // it stays in the bytes, so a rewrite keeps it.
    qsizetype start = bytes_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype n = bytes_.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes_[end] != '\n' && bytes_[end] != '\r')
            ++end;
        all.append({start, end});
        qsizetype next = end;
        if (next < n && bytes_[next] == '\r')
            ++next;
        if (next < n && bytes_[next] == '\n')
            ++next;
        start = next;
    }
    return all;
}

IniFile::Found IniFile::find(const QList<Line>& all, const QString& section,
                             const QString& key) const {
    Found found;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray line = bytes_.mid(all[i].start, all[i].end - all[i].start);
        QByteArray name;
        if (sectionName(line, name)) {
            if (found.sectionLine >= 0)
                break; // only the first section of that name counts
            if (sameName(name, section))
                found.sectionLine = found.lastLine = i;
            continue;
        }
        if (found.sectionLine < 0)
            continue;
        if (!trimmed(line).isEmpty())
            found.lastLine = i;
        const qsizetype equals = line.indexOf('=');
        if (found.keyLine < 0 && equals >= 0 && sameName(trimmed(line.left(equals)), key))
            found.keyLine = i;
    }
    return found;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return find(lines(), section, key).keyLine >= 0;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& fallback) const {
    const QList<Line> all = lines();
    const Found found = find(all, section, key);
    if (found.keyLine < 0)
        return fallback;
    const Line& l = all[found.keyLine];
    const QByteArray line = bytes_.mid(l.start, l.end - l.start);
    QByteArray value = trimmed(line.mid(line.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value).left(MaxValueLength);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
    int value = 0;
    return readNumber(ReadString(section, key, QString()), value) ? value : fallback;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

QByteArray IniFile::lineBreak() const {
    const qsizetype lf = bytes_.indexOf('\n');
    const qsizetype cr = bytes_.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        return cr + 1 < bytes_.size() && bytes_[cr + 1] == '\n' ? QByteArrayLiteral("\r\n")
                                                                : QByteArrayLiteral("\r");
    if (lf >= 0)
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    if (!Writable(section, key, value))
        return false;
    set(section, key, value);
    return save();
}

bool IniFile::WriteStrings(const QString& section,
                           const QList<std::pair<QString, QString>>& keysAndValues) {
    bool all = true;
    for (const auto& [key, value] : keysAndValues) {
        if (Writable(section, key, value))
            set(section, key, value);
        else
            all = false;
    }
    return save() && all;
}

void IniFile::set(const QString& section, const QString& key, const QString& value) {
    const QList<Line> all = lines();
    const Found found = find(all, section, key);
    const QByteArray eol = lineBreak();
    const QByteArray keyValue = key.toUtf8() + '=' + value.toUtf8();
    if (found.keyLine >= 0) {
        const Line& l = all[found.keyLine];
        const QByteArray line = bytes_.mid(l.start, l.end - l.start);
        const QByteArray replaced = line.left(line.indexOf('=') + 1) + value.toUtf8();
        bytes_.replace(l.start, l.end - l.start, replaced);
    } else if (found.sectionLine >= 0) {
        const Line& last = all[found.lastLine];
        qsizetype after = last.end;
        // After the last line's own break, or with a break of its own at the end.
        if (after < bytes_.size()) {
            after +=
                (bytes_[after] == '\r' && after + 1 < bytes_.size() && bytes_[after + 1] == '\n')
                    ? 2
                    : 1;
            bytes_.insert(after, keyValue + eol);
        } else {
            bytes_.append(eol + keyValue + eol);
        }
    } else {
        if (!bytes_.isEmpty() && !bytes_.endsWith('\n') && !bytes_.endsWith('\r'))
            bytes_.append(eol);
        bytes_.append('[' + section.toUtf8() + ']' + eol + keyValue + eol);
    }
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::MakeFolderFor(const QString& fileName) {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool IniFile::save() {
    // Settings name the programs the builds run: a file made here is the user's alone,
    // whatever the umask. An existing one keeps the mode it was given.
    constexpr QFile::Permissions Private = QFile::ReadOwner | QFile::WriteOwner;
    const bool isNew = !QFileInfo::exists(fileName_);
    // The whole file is written anew beside the old and put in its place only when every
    // byte was written: unbuffered, so that a full disk is seen at the write (a buffered
    // write's failure at the end was not, and an empty file took the old one's place).
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if ((isNew && !file.setPermissions(Private)) || file.write(bytes_) != bytes_.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
