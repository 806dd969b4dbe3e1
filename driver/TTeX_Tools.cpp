// The driver's running of outside programs.
#include "MessageBoxes.h"
#include "PathText.h"
#include "Programs.h"
#include "TTeX_U.h"

#include <QDir>

QProcessEnvironment TTeX::ToolEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!DistFolder.isEmpty()) {
        const QString path = env.value(QStringLiteral("PATH"));
        // The system's separator of paths in a list (":" on Linux, ";" on Windows), which
        // TeX's search paths use too.
        const QChar separator = QDir::listSeparator();
        env.insert(QStringLiteral("PATH"),
                   DistFolder + (path.isEmpty() ? QString() : separator + path));
        // The trailing separator keeps TeX's own search path after ours.
        const QString texInputs = env.value(QStringLiteral("TEXINPUTS"));
        env.insert(QStringLiteral("TEXINPUTS"),
                   DistFolder + QStringLiteral("/tex//") + separator + texInputs);
    }
    // pdfopen gives a viewer it starts this program as the inverse-search editor.
    if (!ProgramFile.isEmpty())
        env.insert(QStringLiteral("PELRAVOLT_PROGRAM"), ProgramFile);
    return env;
}

void TTeX::bringToFront() {
    // A program asked that had to be ended is said with the command that went on
    // without its answer.
    if (!answers_->Overdue().isEmpty())
        emit Note(QStringLiteral("%1 did not answer within %2 s and was ended; the build went "
                                 "on without its answer.")
                      .arg(answers_->Overdue().join(QStringLiteral(", ")))
                      .arg(answers_->BoundMs / 1000.0));
    emit BringToFront();
}

bool TTeX::hasInput(const BuildTarget& target, const QString& ext) {
    const QString needed =
        ext.toUpper() == u"PDF" ? target.PdfFileName : ChangeFileExt(target.FileName, u'.' + ext);
    if (FileExists(needed))
        return true;
    if (needed.isEmpty())
        // No document was built or shown in this window yet.
        MessageBoxes::Warning(QStringLiteral("There is no PDF to show yet: open a TeX document "
                                             "and build it first."));
    else
        MessageBoxes::Warning(needed + QStringLiteral(" 파일이 없습니다."));
    return false;
}

void TTeX::RunTool(const BuildTarget& target, const QString& ext, const QString& program,
                   const QString& args, bool wait, bool show, std::function<void()> then) {
    if (hasInput(target, ext)) {
        const ProgramStart start = toolStart(program, args, show, target.WorkDir);
        if (wait && Runs) {
            Runs->Run(target, start, std::move(then));
            bringToFront();
            return;
        }
        if (!StartProgram(start))
            // The shell says so where it starts a program; this start says it itself.
            MessageBoxes::Warning(
                QStringLiteral("%1 could not be started: it is not on the search path, or "
                               "cannot be run.")
                    .arg(program));
    }
    bringToFront();
    if (then)
        then();
}

void TTeX::RunToolShown(const BuildTarget& target, const QString& ext, const QString& program,
                        const QString& args, bool wait, std::function<void()> then) {
    RunTool(target, ext, program, args, wait, true, std::move(then));
}

ProgramStart TTeX::toolStart(const QString& program, const QString& args, bool show,
                             const QString& workDir) const {
    ProgramStart start;
    // The command line is the program, one blank and the arguments.
    start.commandLine = program + u' ' + args;
    start.workDir = workDir;
    start.shown = show;
    start.environment = ToolEnvironment();
    start.console = Console;
    return start;
}

QString TTeX::OutputOf(const CapturedOutput& captured) {
    if (captured.pipeFailed) {
        MessageBoxes::Show(MessageBoxes::Kind::Plain, QStringLiteral("Fail to open pipe."));
        return {};
    }
    if (captured.startError != 0) {
        MessageBoxes::Show(MessageBoxes::Kind::Plain,
                           QStringLiteral("CreateProcess() failed: %1").arg(captured.startError));
        return {};
    }
    return QString::fromLocal8Bit(captured.output);
}

QString TTeX::FindAssociatedProgram(const QString& file) const {
    return QuotePath(answers_->ProgramFor(file));
}
