#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// An INI file read and written as the Windows profile functions do, and shared with
// the sibling front end, so every byte this program does not change stays as it was:
// its other lines, its line breaks and its encoding.
//
//  - "[name]" opens a section; "key=value" gives a value. Section and key names are
//    matched without regard to case; only the first section of a name is used, and
//    in it the first line of a key wins.
//  - A value is the text after the first "=", with surrounding blanks removed and one
//    pair of enclosing quotes (single or double) removed, at most 2,047 characters.
//  - A write replaces the value of the key's line in place, or adds "key=value" after
//    the section's last line, adding the section at the end of the file when it is
//    missing; the file is created when missing, never its folder. New lines take the
//    file's own line break (CR LF for a new file).
//  - Integers are decimal, or hexadecimal after "0x"; anything else reads as the
//    default. A Boolean is an integer: 0 is false, any other number true; it is
//    written as "1" or "0".
//
// Texts are bytes in the locale's encoding (UTF-8).
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& FileName() const { return fileName_; }

    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;

    // Whether a write of value can keep the file's lines: a section, key or value with a
    // line break (or a zero) would end its line and start another, which the next read
    // would take for a key or a section of its own. Such writes are refused.
    static bool Writable(const QString& section, const QString& key, const QString& value);

    // Writes the file at once. False when it cannot be written, or is refused.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    // Several keys of one section, the file written once; a refused key is left out
    // (and the result is false).
    bool WriteStrings(const QString& section,
                      const QList<std::pair<QString, QString>>& keysAndValues);

    // Makes the folder of a settings file that is written on its first use, the
    // user's alone (0700) whatever the umask; one that exists is left as it is.
    static void MakeFolderFor(const QString& fileName);

    static constexpr int MaxValueLength = 2047;

private:
    // Changes the bytes only.
    void set(const QString& section, const QString& key, const QString& value);
    struct Line {
        qsizetype start;
        qsizetype end; // before the line break
    };
    struct Found {
        qsizetype sectionLine = -1; // index of the "[section]" line
        qsizetype lastLine = -1;    // last non-blank line of the section
        qsizetype keyLine = -1;     // the key's line
    };
    QList<Line> lines() const;
    Found find(const QList<Line>& all, const QString& section, const QString& key) const;
    QByteArray lineBreak() const;
    bool save();

    QString fileName_;
    QByteArray bytes_;
};
