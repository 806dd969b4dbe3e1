/*
 * Assembles the command lines of the TeX tools and the messages sent to PDF viewers as strings;
 * nothing is run or sent here. The tool commands go through Pieces, where one call adds the same
 * option to the displayed text and to the argument list, which keeps the two in step.
 * XeLaTeXCommand and EngineOptions share addEngineOptions, and FinalBuildArguments cuts its answer
 * out of FinalBuildCommand's text. For a forward search, the result of ForwardSearchSourceName is
 * the sourceName that ForwardSearchCommand expects, already in quotes.
 */
#include "ToolCommands.h"

#include "PathText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Builds a command from pieces: each adds its text (blanks and all) and its arguments.
class Pieces {
public:
    // The program is kept apart from text_, so text() gives the options alone and done() puts the
    // name in front.
    explicit Pieces(QString program) { command_.program = std::move(program); }
    // Adds no separator, so each text must bring its own blanks. An option given in only one of
    // the two parameters would make the title differ from what is run.
    Pieces& add(const QString& text, const QStringList& arguments) {
        text_ += text;
        command_.arguments += arguments;
        return *this;
    }
    ToolCommand done() {
        command_.text = command_.program + u' ' + text_;
        return command_;
    }
    const QString& text() const { return text_; }

private:
    ToolCommand command_;
    QString text_;
};

// syncTeX has an effect only with isTeXLive. With all three flags set, the list gets four
// arguments: -shell, --shell-escape, -file-line-error and -synctex=-1.
void addEngineOptions(Pieces& pieces, bool isTeXLive, bool syncTeX, bool shellEscape) {
    if (!shellEscape)
        pieces.add(QStringLiteral(" -file-line-error "), {QStringLiteral("-file-line-error")});
    else if (isTeXLive)
        pieces.add(QStringLiteral(" -shell --shell-escape  -file-line-error "),
                   {QStringLiteral("-shell"), QStringLiteral("--shell-escape"),
                    QStringLiteral("-file-line-error")});
    else
        pieces.add(QStringLiteral(" --shell-escape  -file-line-error "),
                   {QStringLiteral("--shell-escape"), QStringLiteral("-file-line-error")});
    if (isTeXLive && syncTeX)
        pieces.add(QStringLiteral(" -synctex=-1 "), {QStringLiteral("-synctex=-1")});
}

} // namespace

ToolCommand XeLaTeXCommand(const EngineRun& run) {
    Pieces pieces(QStringLiteral("xelatex"));
    addEngineOptions(pieces, run.isTeXLive, run.syncTeX, run.shellEscape);
    if (run.nonstop)
        pieces.add(QStringLiteral(" -interaction=nonstopmode "),
                   {QStringLiteral("-interaction=nonstopmode")});
    // The text quotes option and name together, as one word; the list takes them unquoted, since
    // each element is already one argument.
    if (!run.jobName.isEmpty())
        pieces.add(QStringLiteral(" ") + QuotePath(QStringLiteral("-jobname=") + run.jobName) +
                       u' ',
                   {QStringLiteral("-jobname=") + run.jobName});
    pieces.add(QuotePath(run.input), {TrimBlanks(run.input)});
    return pieces.done();
}

// The empty program never shows, because text() is read instead of done().
QString EngineOptions(bool isTeXLive, bool syncTeX) {
    Pieces pieces(QString{});
    addEngineOptions(pieces, isTeXLive, syncTeX, true);
    return pieces.text();
}

// Unlike XeLaTeXCommand, this one passes the SyncTeX option without asking for TeX Live. The base
// name must stay the last piece.
ToolCommand FinalBuildCommand(const QString& baseName, bool syncTeX, bool preview) {
    Pieces pieces(QStringLiteral("veskltxmk"));
    pieces.add(QStringLiteral(" -pdfxe "), {QStringLiteral("-pdfxe")});
    if (syncTeX)
        pieces.add(QStringLiteral(" -synctex=-1 "), {QStringLiteral("-synctex=-1")});
    if (preview)
        pieces.add(QStringLiteral(" -silent -f -pv "),
                   {QStringLiteral("-silent"), QStringLiteral("-f"), QStringLiteral("-pv")});
    else
        pieces.add(QStringLiteral(" -silent -f "),
                   {QStringLiteral("-silent"), QStringLiteral("-f")});
    pieces.add(QuotePath(baseName), {TrimBlanks(baseName)});
    return pieces.done();
}

QString FinalBuildArguments(const QString& baseName, bool syncTeX, bool preview) {
    const ToolCommand command = FinalBuildCommand(baseName, syncTeX, preview);
    // Drops the program and the one blank that done() puts after it: "veskltxmk" has 9 characters,
    // so the text is kept from index 10, with the leading blank of its first piece.
    return command.text.mid(command.program.size() + 1);
}

QString ForwardSearchSourceName(const QString& editedFileName, const QString& pdfFileName) {
    const auto unquoted = [](QString text) { return text.remove(u'"'); };
    // The closing "/" makes the comparison one of whole folders: without it, "C:/doc" would also
    // match the start of "C:/docs".
    const QString source = unquoted(QFileInfo(unquoted(editedFileName)).path() + u'/');
    const QString pdf = unquoted(QFileInfo(unquoted(pdfFileName)).path() + u'/');
    const QString name = unquoted(QFileInfo(unquoted(editedFileName)).fileName());
    QString result;
    if (source == pdf) {
        result = name;
    } else {
        // With the source in "C:/doc/ch/" and the PDF in "C:/doc/", "ch/" is left and "ch/a.tex"
        // results. Folders that differ only in letter case leave nothing, hence the bare name; a
        // source elsewhere keeps its full path.
        QString rest = source;
        rest.remove(pdf, Qt::CaseInsensitive);
        result = rest.replace(u'\\', u'/') + name;
    }
    result = result.trimmed();
    // The parts lost their quotes above, so this pair is the only one.
    if (!result.contains(u'"'))
        result = u'"' + result + u'"';
    return result;
}

// sourceName is only trimmed, so the caller must supply its quotes; the PDF name gets its own
// here.
QString ForwardSearchCommand(const QString& pdfFileName, const QString& sourceName, int line,
                             int column) {
    // The viewer compares the name with the files it shows: in the system's own form.
    QString pdf = QDir::toNativeSeparators(pdfFileName);
    pdf = u'"' + pdf.remove(u'"').trimmed() + u'"';
    // Names are put in as they are: a name holding "%3" is no placeholder.
    return QStringLiteral("[ForwardSearch(") + pdf + u',' + sourceName.trimmed() + u',' +
           QString::number(line) + u',' + QString::number(column) + QStringLiteral(",0,1)]");
}

QString InverseSearchOptions(const QString& texEdit) {
    if (texEdit.isEmpty())
        return {};
    QString command = texEdit;
    command.replace(QStringLiteral("%d"), QStringLiteral("%l"), Qt::CaseInsensitive);
    command.replace(QStringLiteral("%s"), QStringLiteral("%f"), Qt::CaseInsensitive);
    // Must come before the outer quotes are added, or those would be escaped too. A TEXEDIT of ed
    // "%s" -l %d ends up as "ed \"%f\" -l %l" after -inverse-search.
    command.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return QStringLiteral(" -reuse-instance -inverse-search ") + u'"' + command + u'"';
}

// DocOpen goes first because it makes the document known to Acrobat's DDE commands, which DocClose
// then acts on.
QString AdobeCloseCommand(const QString& pdfFileName) {
    const QString pdf = QDir::toNativeSeparators(pdfFileName);
    return QStringLiteral("[DocOpen(") + pdf + QStringLiteral(")]") + QStringLiteral("[DocClose(") +
           pdf + QStringLiteral(")]");
}

bool IsFoxitLike(const QString& name) {
    // The name is raised to upper case, so the strings compared with it must be upper case as
    // well.
    const QString upper = name.toUpper();
    return upper.contains(u"FOXIT") || upper.contains(u"PDFPLUS");
}
