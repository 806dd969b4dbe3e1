// The driver's settings: the INI file, the dictionary folder and the TeX system.
#include "IniFile.h"
#include "PathText.h"
#include "ProgramIdentity.h"
#include "TTeX_U.h"
#include "ToolCommands.h"
#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString Ravolt = QStringLiteral("Ravolt");
const QString TeXSystemSection = QStringLiteral("TeXSystem");

// OSTREL_BIN in any letter case, as Windows matches variable names.
QString distributionBin() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.compare(u"OSTREL_BIN", Qt::CaseInsensitive) == 0)
            return env.value(name);
    return {};
}

} // namespace

QString TTeX::IniFileName() const {
    const QString program = ExpandFileName(ProgramFile);
    const QString candidate =
        ProgramIdentity::PathContains(program, QStringLiteral("RAVOLT"))
            ? ChangeFileExt(program, QStringLiteral(".ini"))
            : QFileInfo(program).absolutePath() + QStringLiteral("/plugins/config/Ravolt.ini");
    if (FileExists(candidate))
        return candidate;
    const QString bin = distributionBin();
    if (bin.isEmpty())
        return UserSettings::IniFile();
    return ExpandFileName(bin + QStringLiteral("/Ravolt.ini"));
}

QString TTeX::DictionaryFolder() const {
    const QString configured =
        IniFile(IniFileName())
            .ReadString(Ravolt, QStringLiteral("EditorDictionaryPath"), QString());
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return configured;
    const QString programFolder = QFileInfo(ExpandFileName(ProgramFile)).absolutePath();
    if (QFileInfo(programFolder + QStringLiteral("/hunspell")).isDir())
        return programFolder + QStringLiteral("/hunspell/");
    const QString texworks = programFolder + QStringLiteral("/../../TeXWorks/lib/dictionaries/");
    // The ".." parts stay in the answer; as on Windows they are resolved by name.
    if (QFileInfo(QDir::cleanPath(texworks)).isDir())
        return texworks;
    return UserSettings::SystemDictionaryFolder();
}

TTeX::ActionScope::ActionScope(TTeX& driver) : driver_(driver) {
    ++driver_.actionDepth_;
}

TTeX::ActionScope::~ActionScope() {
    if (--driver_.actionDepth_ == 0)
        driver_.actionSystem_.reset();
}

void TTeX::ReadTeXSystem(TTeXSystem& system) {
    // Within one action (Quick view closes the PDF, compiles and shows it, each step
    // asking for the settings) the file is read once.
    if (actionSystem_) {
        system = *actionSystem_;
        return;
    }
    const QString fileName = IniFileName();
    IniFile ini(fileName);
    const auto writeFailed = [&] {
        return std::runtime_error(
            QStringLiteral("Unable to write to %1").arg(fileName).toStdString());
    };
    const auto writable = [&] {
        // The user's configuration folder is made on the first write; other places
        // are the installation's.
        if (fileName == UserSettings::IniFile())
            IniFile::MakeFolderFor(fileName);
    };

    if (ProgramIdentity::PathContains(ProgramFile, QStringLiteral("TEXLIVE")))
        system.IsTeXLive = true;
    else
        system.IsTeXLive =
            ProgramIdentity::AsciiUpper(ini.ReadString(
                TeXSystemSection, QStringLiteral("InstalledSystem"), QString())) == u"TEXLIVE";

    const QString viewer = QStringLiteral("userDefinedPDFViewer");
    if (!ini.ValueExists(TeXSystemSection, viewer)) {
        writable();
        if (!ini.WriteString(TeXSystemSection, viewer, QString()))
            throw writeFailed();
    }
    system.userDefinedPDFViewer = ini.ReadString(TeXSystemSection, viewer, QString());

    const QString close = QStringLiteral("PDFCloseWhenMakePDF");
    if (!ini.ValueExists(TeXSystemSection, close)) {
        writable();
        if (!ini.WriteBool(TeXSystemSection, close, true))
            throw writeFailed();
    }
    system.PDFCloseWhenMakePDF = ini.ReadBool(TeXSystemSection, close, true);
    system.PaneSwitchedOff = !ini.ReadBool(PaneSection, PaneKey, true);

    if (!asked_)
        AskAgain();
    if (actionDepth_ > 0)
        actionSystem_ = system;
}
