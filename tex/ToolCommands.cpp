#include "ToolCommands.h"

#include "PathText.h"

#include <QFileInfo>

QString EngineOptions(bool isTeXLive, bool sumatraIsViewer) {
    if (!isTeXLive)
        return QStringLiteral(" --shell-escape  -file-line-error ");
    QString options = QStringLiteral(" -shell --shell-escape  -file-line-error ");
    if (sumatraIsViewer)
        options += QStringLiteral(" -synctex=-1 ");
    return options;
}

QString FinalBuildArguments(const QString& baseName, bool syncTeX, bool preview) {
    return QStringLiteral(" -pdfxe ") + (syncTeX ? QStringLiteral(" -synctex=-1 ") : QString()) +
           (preview ? QStringLiteral(" -silent -f -pv ") : QStringLiteral(" -silent -f ")) +
           QuotePath(baseName);
}

QString ForwardSearchSourceName(const QString& editedFileName, const QString& pdfFileName) {
    const auto unquoted = [](QString text) { return text.remove(u'"'); };
    const QString source = unquoted(QFileInfo(unquoted(editedFileName)).path() + u'/');
    const QString pdf = unquoted(QFileInfo(unquoted(pdfFileName)).path() + u'/');
    const QString name = unquoted(QFileInfo(unquoted(editedFileName)).fileName());
    QString result;
    if (source == pdf) {
        result = name;
    } else {
        QString rest = source;
        rest.remove(pdf, Qt::CaseInsensitive);
        result = rest.replace(u'\\', u'/') + name;
    }
    result = result.trimmed();
    if (!result.contains(u'"'))
        result = u'"' + result + u'"';
    return result;
}

QString ForwardSearchCommand(const QString& pdfFileName, const QString& sourceName, int line,
                             int column) {
    QString pdf = pdfFileName;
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
    command.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return QStringLiteral(" -reuse-instance -inverse-search ") + u'"' + command + u'"';
}

QString AdobeCloseCommand(const QString& pdfFileName) {
    return QStringLiteral("[DocOpen(") + pdfFileName + QStringLiteral(")]") +
           QStringLiteral("[DocClose(") + pdfFileName + QStringLiteral(")]");
}

bool IsFoxitLike(const QString& name) {
    const QString upper = name.toUpper();
    return upper.contains(u"FOXIT") || upper.contains(u"PDFPLUS");
}
