// The driver's running of outside programs.
#include "DesktopAssociation.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "Programs.h"
#include "TTeX_U.h"

#include <QDir>

QProcessEnvironment TTeX::ToolEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!DistFolder.isEmpty()) {
        const QString path = env.value(QStringLiteral("PATH"));
        env.insert(QStringLiteral("PATH"), DistFolder + (path.isEmpty() ? QString() : u':' + path));
        // The trailing ":" keeps TeX's own search path after ours.
        const QString texInputs = env.value(QStringLiteral("TEXINPUTS"));
        // The double slash tells TeX to search the folders below tex as well.
        env.insert(QStringLiteral("TEXINPUTS"), DistFolder + QStringLiteral("/tex//:") + texInputs);
    }
    // pdfopen gives a viewer it starts this program as the inverse-search editor.
    if (!ProgramFile.isEmpty())
        env.insert(QStringLiteral("PELRAVOLT_PROGRAM"), ProgramFile);
    return env;
}

void TTeX::bringToFront() {
    if (BringToFront)
        BringToFront();
}

void TTeX::RunTool(const QString& ext, const QString& program, const QString& args, bool wait,
                   bool show) {
    // The PDF is looked up under PdfFileName and not derived from FileName, because SetCurrentFile
    // can leave the PDF of an earlier document there.
    const QString needed =
        ext.toUpper() == u"PDF" ? PdfFileName : ChangeFileExt(FileName, u'.' + ext);
    if (!FileExists(needed))
        MessageBoxes::Warning(needed + QStringLiteral(" 파일이 없습니다."));
    else
        LaunchTool(program, args, wait, show);
    bringToFront();
}

void TTeX::RunToolShown(const QString& ext, const QString& program, const QString& args,
                        bool wait) {
    RunTool(ext, program, args, wait, true);
}

// The argument list stays unset here; a caller that has the arguments as a list, such as
// CompileRun, puts it into the result.
ProgramStart TTeX::toolStart(const QString& program, const QString& args, bool show) const {
    ProgramStart start;
    // The command line is the program, one blank and the arguments.
    start.commandLine = program + u' ' + args;
    start.workDir = WorkDir;
    start.shown = show;
    start.environment = ToolEnvironment();
    start.console = Console;
    return start;
}

void TTeX::LaunchTool(const QString& program, const QString& args, bool wait, bool show) {
    // WaitForTools overrules a caller that asked not to wait, as it does during Quick view.
    if (wait || WaitForTools)
        RunAndWait(program, args, show);
    else
        StartProgram(toolStart(program, args, show));
}

void TTeX::RunAndWait(const QString& program, const QString& args, bool show) {
    RunProgramAndWait(toolStart(program, args, show));
}

// A failure shows its box and gives an empty string, so from the result alone a caller cannot tell
// it from a command that printed nothing.
QString TTeX::CaptureOutput(const QString& command) {
    const CapturedOutput captured = CaptureProgramOutput(command, ToolEnvironment());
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
    return QuotePath(DesktopAssociation::FindExecutable(file));
}
