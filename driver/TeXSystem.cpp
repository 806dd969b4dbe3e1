// The driver's settings: the INI file, the dictionary folder and the TeX system.
#include "IniFile.h"
#include "PathText.h"
#include "ProgramIdentity.h"
#include "Settings.h"
#include "TTeX_U.h"
#include "ToolCommands.h"
#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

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
    const QString configured = settings_.Text(SettingKeys::DictionaryPath);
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
    const QString fileName = settings_.File();
    IniFile ini(fileName);
    using namespace SettingKeys;
    // The two keys the tool chain's programs expect are written when missing.
    const auto ensure = [&](const SettingKey& key) {
        if (ini.ValueExists(key.Section(), key.Name()))
            return;
        if (!settings_.ForWriting().WriteString(key.Section(), key.Name(), key.Fallback()))
            throw std::runtime_error(
                QStringLiteral("Unable to write to %1").arg(fileName).toStdString());
        ini = IniFile(fileName);
    };

    if (ProgramIdentity::PathContains(ProgramFile, QStringLiteral("TEXLIVE")))
        system.IsTeXLive = true;
    else
        system.IsTeXLive = ProgramIdentity::AsciiUpper(
                               ini.ReadString(InstalledSystem.Section(), InstalledSystem.Name(),
                                              InstalledSystem.Fallback())) == u"TEXLIVE";

    ensure(UserPdfViewer);
    system.userDefinedPDFViewer =
        ini.ReadString(UserPdfViewer.Section(), UserPdfViewer.Name(), UserPdfViewer.Fallback());
    ensure(ClosePdf);
    system.PDFCloseWhenMakePDF = ini.ReadBool(ClosePdf.Section(), ClosePdf.Name(), true);
    system.PaneSwitchedOff = !ini.ReadBool(PdfPane.Section(), PdfPane.Name(), true);

    if (!asked_)
        AskAgain();
    if (actionDepth_ > 0)
        actionSystem_ = system;
}
