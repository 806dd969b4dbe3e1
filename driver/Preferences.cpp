/*
 * Describes the settings in one table and uses it to check, read and write their values in an ini
 * file. make fills the table once, and the other functions walk it, so a row added there is read,
 * written and grouped without further code. Values travel as strings under the Id of their row.
 * WriteChanged does not call Problem, so a caller that wants a value checked has to ask before
 * writing.
 */
#include "Preferences.h"

#include "IniFile.h"
#include "Programs.h"
#include "Settings.h"
#include "ToolCommands.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

using Kind = Preference::Kind;

QList<Preference> make() {
    using namespace SettingKeys;
    QList<Preference> all;
    // Appends a row and returns a pointer to it for the fields that only some rows set. The next
    // append may move the list's storage, so each pointer must be finished with before add is
    // called again.
    const auto add = [&](const char* group, const SettingKey& key, Kind kind, const char* label,
                         const char* help) {
        Preference p;
        p.group = QString::fromUtf8(group);
        p.section = key.Section();
        p.key = key.Name();
        p.kind = kind;
        p.label = QString::fromUtf8(label);
        p.help = QString::fromUtf8(help);
        p.fallback = key.Fallback();
        all.append(p);
        return &all.last();
    };
    add("Build", SaveBeforeBuild, Kind::Switch, "Save before building",
        "F5, F6, F7 and F8 first save every changed file of the project in its own encoding "
        "and line breaks. An untitled text still asks for a name.");
    add("Build", LivePreview, Kind::Switch, "Live preview",
        "The PDF beside the text follows the typing, built in a folder of its own without "
        "saving.")
        ->pane = Preference::Pane::With;
    add("Build", ClosePdf, Kind::Switch, "Close the PDF before a build",
        "A viewer that locks the PDF (Adobe Reader, Foxit) is asked to let it go before "
        "XeLaTeX writes it again.");
    Preference* system =
        add("Build", InstalledSystem, Kind::Choice, "TeX system",
            "TEXLIVE: builds ask XeLaTeX for SyncTeX data with TeX Live's options. The program "
            "always counts as TeX Live when it is installed in a TeX Live folder.");
    // A Choice accepts only what is listed here, so the empty entry is what lets the setting stay
    // unset.
    system->choices = {QString(), QStringLiteral("TEXLIVE")};
    Preference* viewer =
        add("Viewer", UserPdfViewer, Kind::Program, "PDF viewer",
            "Empty: the pane beside the text, or the desktop's viewer when it can jump to the "
            "caret's place. PelRavolt: always the pane. okular, zathura, evince or qpdfview: "
            "that viewer, following the caret. Any other program is started with the PDF.");
    viewer->choices = {PaneViewerName, QStringLiteral("Ravolt")};
    viewer->pane = Preference::Pane::With;
    // A second row for the same setting, with the help and choices for use without the pane. Both
    // rows have the same Id, so they share one entry in Values, and Find returns the first of
    // them.
    Preference* program =
        add("Viewer", UserPdfViewer, Kind::Program, "PDF viewer",
            "Empty: the program PDF files open with, through pdfopen. SumatraPDF (its "
            "path): it follows the caret and jumps back to the text. Any other program is "
            "started with the PDF.");
    program->choices = {QStringLiteral("Ravolt")};
    program->pane = Preference::Pane::Without;
    add("Viewer", PdfPane, Kind::Switch, "Use the PDF pane",
        "With no viewer named, the PDF is shown in the pane beside the text. Off: in the "
        "desktop's viewer.")
        ->pane = Preference::Pane::With;
    add("Editor", EditorFontName, Kind::Font, "Editor font",
        "The font of every tab. A font for Korean whose backslash is a backslash (not ₩) "
        "suits TeX best.");
    Preference* size =
        add("Editor", EditorFontSize, Kind::Number, "Font size", "In points; Default is 11.");
    // Problem lets 0 through as well, although it lies outside this range.
    size->minimum = 6;
    size->maximum = 72;
    add("Spelling", SpellerKo, Kind::Switch, "Check Korean spelling (ko_KR)",
        "Kept from one start to the next: switched in the Options menu, it is on or off "
        "the next time too.");
    add("Spelling", SpellerEn, Kind::Switch, "Check English spelling (en_US)",
        "Kept from one start to the next, like the Korean speller.");
    add("Spelling", DictionaryPath, Kind::Folder, "Dictionary folder",
        "The folder of the Hunspell dictionaries (ko.dic, en_US.dic). Empty: the folder "
        "hunspell beside the program, else the system's dictionaries.");
    add("Files", SaveWithoutAsking, Kind::Switch, "Save without asking for a name",
        "Ctrl+S writes a file that has a name in its own encoding, mark and line breaks; "
        "the Save dialog only for an untitled text. Save (EUC-KR) and Save as… still ask.");
    add("Files", OpenFilesInNewTabs, Kind::Switch, "Open files in new tabs",
        "Every file opened gets a tab of its own; otherwise the active tab takes it when it "
        "holds no unsaved text.");
    return all;
}

// Reads decimal digits with blanks around them: " 12 " gives 12, while "0x10" and an empty text
// fail and leave number at 0.
bool isNumber(const QString& value, int& number) {
    bool ok = false;
    number = value.trimmed().toInt(&ok);
    return ok;
}

} // namespace

namespace Preferences {

const QList<Preference>& All() {
    // Built at the first call and never changed afterwards, so the pointers Find returns stay
    // valid as long as the list does.
    static const QList<Preference> all = make();
    return all;
}

// Section and key match in any case, and an unknown pair gives null, which the caller has to
// expect.
const Preference* Find(const QString& section, const QString& key) {
    for (const Preference& p : All())
        if (p.section.compare(section, Qt::CaseInsensitive) == 0 &&
            p.key.compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QStringList Groups() {
    // Groups keep the order in which the table first names them: Build, Viewer, Editor, Spelling,
    // Files.
    QStringList groups;
    for (const Preference& p : All())
        if (!groups.contains(p.group))
            groups << p.group;
    return groups;
}

// Returns an empty string for a usable value, otherwise the sentence that says what is wrong. The
// tests for line breaks and length come first because they hold for every kind.
QString Problem(const Preference& p, const QString& value) {
    if (!IniFile::Writable(p.section, p.key, value))
        return QStringLiteral("A line break cannot be part of a setting.");
    if (value.size() > IniFile::MaxValueLength)
        return QStringLiteral("At most %1 characters.").arg(IniFile::MaxValueLength);
    switch (p.kind) {
    case Kind::Switch:
        // Only the two stored forms pass; "yes" is refused here, though Read turns such spellings
        // into 0 or 1 beforehand.
        return value == u"0" || value == u"1" ? QString() : QStringLiteral("On or off.");
    case Kind::Choice:
        // Compared with its case, unlike the choices of a program below.
        return p.choices.contains(value) ? QString()
                                         : QStringLiteral("One of: %1.").arg(p.choices.join(u", "));
    case Kind::Program: {
        // An empty value and the listed names are accepted before the tests below, since they need
        // not name a program on the disk.
        if (value.isEmpty() || p.choices.contains(value, Qt::CaseInsensitive))
            return {};
        // A program is started through a command line: a quote in its name would end
        // the name there (another program would start), a dash begin an option.
        if (value.contains(u'"'))
            return QStringLiteral("A program whose name holds a double quote cannot be started "
                                  "through a command line; rename it or its folder.");
        if (value.startsWith(u'-'))
            return QStringLiteral("A program's name cannot begin with a dash: it would be read "
                                  "as an option.");
        // A full path such as /usr/bin/okular is tested as a file; a bare okular is looked up in
        // the program's own environment.
        const QFileInfo file(value);
        if (file.isAbsolute())
            return file.isFile() && file.isExecutable()
                       ? QString()
                       : QStringLiteral("%1 is no program that can be run.").arg(value);
        return ResolveProgram(value, QProcessEnvironment::systemEnvironment()).isEmpty()
                   ? QStringLiteral("No program %1 was found on the search path.").arg(value)
                   : QString();
    }
    case Kind::Folder:
        // A relative folder is tested against the current directory.
        return value.isEmpty() || QFileInfo(value).isDir()
                   ? QString()
                   : QStringLiteral("%1 is no folder.").arg(value);
    case Kind::Font:
        // Any font name passes, installed or not.
        return {};
    case Kind::Number: {
        int number = 0;
        // For the font size, 6 and 72 pass, 5 and 73 do not, and 0 passes by its own test.
        if (isNumber(value, number) &&
            (number == 0 || (number >= p.minimum && number <= p.maximum)))
            return {};
        return QStringLiteral("A number from %1 to %2.").arg(p.minimum).arg(p.maximum);
    }
    }
    return {};
}

// Uses the table's own spelling of section and key. Look-ups in Values are exact, so keys should
// be made here and not put together by hand.
QString Id(const Preference& p) {
    return p.section + u'/' + p.key;
}

// Gives every row an entry, with the fallback standing in for a setting the file does not have.
Values Read(const QString& iniFile) {
    const IniFile ini(iniFile);
    Values values;
    for (const Preference& p : All()) {
        QString value = ini.ReadString(p.section, p.key, p.fallback);
        // Numbers and switches as the program reads them ("0x10", " 1", "yes").
        if (p.kind == Kind::Switch)
            value = ini.ReadBool(p.section, p.key, p.fallback == u"1") ? QStringLiteral("1")
                                                                       : QStringLiteral("0");
        else if (p.kind == Kind::Number)
            value = QString::number(ini.ReadInteger(p.section, p.key, p.fallback.toInt()));
        values.insert(Id(p), value);
    }
    return values;
}

bool WriteChanged(const QString& iniFile, const Values& values) {
    // Compared in the form Read gives: a switch stored as "yes" already counts as "1", so handing
    // in "1" leaves the file's line as it is.
    const Values now = Read(iniFile);
    IniFile ini(iniFile);
    bool ok = true;
    for (const Preference& p : All()) {
        // A row missing from values is skipped, so a caller may hand in only some settings. A
        // value equal to the fallback of an absent key is not written either.
        const auto value = values.find(Id(p));
        if (value == values.end() || *value == now.value(Id(p)))
            continue;
        // Made only once there is something to write, so a call without changes creates no folder.
        IniFile::MakeFolderFor(iniFile);
        // WriteString stands before ok in the condition so that it still runs after an earlier
        // failure: one setting that fails does not hold back the rest, but the result is false.
        ok = ini.WriteString(p.section, p.key, *value) && ok;
    }
    return ok;
}

} // namespace Preferences
