/*
 * Reads and writes single keys of the settings file, taking section, name and fallback from a
 * SettingKey. Every read or write calls file_ for the path and opens an IniFile of its own, so no
 * value is kept here between calls. Reads go through Ini(), writes through ForWriting().
 */
#include "Settings.h"

#include "UserSettings.h"

namespace SettingKeys {

const QList<SettingKey>& All() {
    static const QList<SettingKey> all{InstalledSystem, UserPdfViewer,     ClosePdf,
                                       EditorFontName,  EditorFontSize,    DictionaryPath,
                                       SaveBeforeBuild, SaveWithoutAsking, OpenFilesInNewTabs,
                                       LivePreview,     SpellerKo,         SpellerEn,
                                       PdfPane,         PdfDark,           PdfFit,
                                       PdfZoom,         PdfWidth};
    return all;
}

} // namespace SettingKeys

// The function is stored, not called, so an owner may pass a lambda over itself while it is still
// being constructed, as TTeX does.
Settings::Settings(std::function<QString()> file) : file_(std::move(file)) {}

QString Settings::Text(const SettingKey& key) const {
    return Ini().ReadString(key.Section(), key.Name(), key.Fallback());
}

bool Settings::Switch(const SettingKey& key) const {
    // Only the exact fallback "1" counts as on: PdfPane ("1") defaults to true, LivePreview ("0")
    // to false.
    return Ini().ReadBool(key.Section(), key.Name(), key.Fallback() == u"1");
}

int Settings::Number(const SettingKey& key) const {
    // An empty fallback, such as that of PdfZoom, becomes 0, which is what toInt gives for text
    // that is no number.
    return Ini().ReadInteger(key.Section(), key.Name(), key.Fallback().toInt());
}

IniFile Settings::ForWriting() const {
    // The user's configuration folder is made on the first write; other places are an
    // installation's, written where they are.
    const QString file = File();
    if (file == UserSettings::IniFile())
        IniFile::MakeFolderFor(file);
    return IniFile(file);
}

bool Settings::SetText(const SettingKey& key, const QString& value) const {
    return ForWriting().WriteString(key.Section(), key.Name(), value);
}

bool Settings::SetSwitch(const SettingKey& key, bool on) const {
    return ForWriting().WriteBool(key.Section(), key.Name(), on);
}
