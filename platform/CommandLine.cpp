/*
 * Sorts a start's parameters in one of two ways: HandOffMessages makes the messages for a window
 * already running, PlanFirstStart the plan for a first window. Both ask OptionCode before treating
 * a parameter as a name, and both expand names against the caller's folder. No state is kept
 * between calls. Only the hand-off checks names on disk; the first start takes its name as given.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace CommandLine {
namespace {

QString expand(const QString& name, const QString& folder) {
    // Joined to the folder, an empty name would come out as the folder itself.
    if (name.isEmpty())
        return {};
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

} // namespace

std::uint32_t OptionCode(const QString& parameter) {
    const QString head = parameter.left(2).toUpper();
    // The head is already upper-cased, so "-c12" gives CaretColumnCode here and "12" from
    // OptionText.
    if (head == u"-C")
        return CaretColumnCode;
    if (head == u"-L")
        return CaretLineCode;
    return 0;
}

QString OptionText(const QString& parameter) {
    return parameter.mid(2, 15);
}

int ReadInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

std::vector<Message> HandOffMessages(const QStringList& parameters, const QString& currentFolder) {
    std::vector<Message> files;
    std::vector<Message> options;
    bool inverseSearch = false;
    for (const QString& parameter : parameters) {
        if (parameter == InverseSearchOption) {
            // The mark holds for all later parameters; files before it keep OpenFileCode.
            inverseSearch = true;
            continue;
        }
        if (const std::uint32_t code = OptionCode(parameter)) {
            options.push_back({code, OptionText(parameter)});
            continue;
        }
        // A file to open may not exist yet (the window's tab takes its name); a viewer's
        // inverse search names one that does; a folder is never a file.
        const QString full = expand(parameter, currentFolder);
        const QFileInfo info(full);
        if (!full.isEmpty() && (info.isFile() || (!inverseSearch && !info.exists())))
            files.push_back({inverseSearch ? ShowFileCode : OpenFileCode, full});
    }
    // Options go last wherever they stood: "-L5 a.tex" sends the file, then line "5".
    files.insert(files.end(), options.begin(), options.end());
    return files;
}

FirstStart PlanFirstStart(const QStringList& parameters, const QString& currentFolder) {
    FirstStart plan;
    bool fileTaken = false;
    for (const QString& parameter : parameters) {
        if (parameter == InverseSearchOption)
            continue;
        if (const std::uint32_t code = OptionCode(parameter)) {
            plan.caret.push_back({code, OptionText(parameter)});
        } else if (!fileTaken) {
            plan.fileName = expand(parameter, currentFolder);
            fileTaken = true;
        }
    }
    return plan;
}

} // namespace CommandLine
