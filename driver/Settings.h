#pragma once

#include "IniFile.h"

#include <QList>
#include <QString>

#include <functional>

// One key of the settings file: its section, its name, what it is when unset, and
// whether it is one of the keys the tool chain's other programs share (sections Ravolt
// and TeXSystem) or one of this program's own (PelRavolt).
struct SettingKey {
    const char* section;
    const char* name;
    const char* fallback;
    bool ours;

    QString Section() const { return QString::fromLatin1(section); }
    QString Name() const { return QString::fromLatin1(name); }
    QString Fallback() const { return QString::fromUtf8(fallback); }
};

// Every key the program reads or writes, in one table.
namespace SettingKeys {

// Shared with the tool chain's other programs.
inline constexpr SettingKey InstalledSystem{"TeXSystem", "InstalledSystem", "", false};
inline constexpr SettingKey UserPdfViewer{"TeXSystem", "userDefinedPDFViewer", "", false};
inline constexpr SettingKey ClosePdf{"TeXSystem", "PDFCloseWhenMakePDF", "1", false};
inline constexpr SettingKey EditorFontName{"Ravolt", "EditorFontName", "", false};
inline constexpr SettingKey EditorFontSize{"Ravolt", "EditorFontSize", "0", false};
inline constexpr SettingKey DictionaryPath{"Ravolt", "EditorDictionaryPath", "", false};

// This program's own.
inline constexpr SettingKey SaveBeforeBuild{"PelRavolt", "SaveBeforeBuild", "0", true};
inline constexpr SettingKey SaveWithoutAsking{"PelRavolt", "SaveWithoutAsking", "0", true};
inline constexpr SettingKey OpenFilesInNewTabs{"PelRavolt", "OpenFilesInNewTabs", "0", true};
inline constexpr SettingKey LivePreview{"PelRavolt", "LivePreview", "0", true};
inline constexpr SettingKey SpellerKo{"PelRavolt", "SpellerkoKR", "0", true};
inline constexpr SettingKey SpellerEn{"PelRavolt", "SpellerenUS", "0", true};
// With no viewer named: the pane (1) or the desktop's viewer (0).
inline constexpr SettingKey PdfPane{"PelRavolt", "PdfPane", "1", true};
inline constexpr SettingKey PdfDark{"PelRavolt", "PdfDark", "0", true};
inline constexpr SettingKey PdfFit{"PelRavolt", "PdfFit", "", true};
inline constexpr SettingKey PdfZoom{"PelRavolt", "PdfZoom", "", true};
inline constexpr SettingKey PdfWidth{"PelRavolt", "PdfWidth", "0", true};
// The console's width as the user left it (0: wide enough for 80 columns).
inline constexpr SettingKey ConsoleWidth{"PelRavolt", "ConsoleWidth", "0", true};

// Sections that hold a list each, written whole: the tabs of the last session and the
// recent files.
inline constexpr const char* SessionSection = "PelRavoltSession";
inline constexpr const char* RecentFilesSection = "RecentFiles";

// Every key above, for a reader that lists them.
const QList<SettingKey>& All();

} // namespace SettingKeys

// The settings file, read afresh at each use (another program of the tool chain, or the
// user, may have written it meanwhile), through the keys of the table. The file is the
// one the driver names (IniFileName).
class Settings {
public:
    explicit Settings(std::function<QString()> file);

    QString File() const { return file_(); }
    // The file itself, to read a section whole.
    IniFile Ini() const { return IniFile(File()); }
    // The file to write (its folder made when it is the user's and not there yet).
    IniFile ForWriting() const;

    QString Text(const SettingKey& key) const;
    bool Switch(const SettingKey& key) const;
    int Number(const SettingKey& key) const;
    // False when the file could not be written.
    bool SetText(const SettingKey& key, const QString& value) const;
    bool SetSwitch(const SettingKey& key, bool on) const;

private:
    std::function<QString()> file_;
};
