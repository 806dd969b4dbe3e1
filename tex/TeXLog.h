#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reading TeX's log: the errors, warnings and bad boxes of a run, each with the file
// and line it belongs to. Plain rules, no window.
//
// The file of an entry comes from TeX's file stack: "(" followed by a file name opens
// a file, the matching ")" closes it. TeX wraps its log lines at 79 characters
// (max_print_line); such lines are joined before anything is read. XeTeX writes the
// log in UTF-8.
namespace TeXLog {

enum class Kind { Error, Warning, BadBox };

struct Entry {
    Kind kind = Kind::Error;
    QString file; // full path (relative names are taken against the run's folder)
    int line = 0; // 1-based; 0 when TeX names none
    QString message;
    bool operator==(const Entry& o) const {
        return kind == o.kind && file == o.file && line == o.line && message == o.message;
    }
};

struct Result {
    QList<Entry> entries; // errors first, then warnings, then bad boxes; each in log order
    // The log asks for another run: undefined references or citations, or labels
    // that may have changed.
    bool rerunNeeded = false;
    int count(Kind kind) const;
};

// The log's lines with TeX's wrapping undone.
QStringList UnwrappedLines(const QByteArray& log);

Result Parse(const QByteArray& log, const QString& workDir);

// A warning that asks for another run ("There were undefined references", "Rerun to
// get ...", "Label(s) may have changed").
bool AsksForAnotherRun(const QString& message);
// A warning a run gives when it started without the .aux files of a run before: an
// undefined citation or reference, or one that asks for another run.
bool FromMissingAux(const Entry& entry);

// An error line as TeX prints it with -file-line-error ("./chap/a.tex:12: message"),
// read as it appears on the console; nothing for any other line.
std::optional<Entry> FileLineError(const QString& line, const QString& workDir);

} // namespace TeXLog
