/*
 * Turns the window's file tabs into a State and back: Capture then Write on the way out, Read then
 * Restore at a start. State.active is an index into State.tabs, not into the window's tabs, so
 * Capture counts it without the untitled ones and Restore converts it to a tab index at its end.
 * Values read from the settings file are brought into range before they reach an editor.
 */
#include "WindowSession.h"

#include "Document.h"
#include "Folding.h"
#include "IniFile.h"
#include "Settings.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TabsFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

namespace WindowSession {
namespace {

const QString Section = QString::fromLatin1(SettingKeys::SessionSection);

// Tabs are numbered from 1 in the file: key(0, "Caret") is "Tab1Caret", and key(0, "") is "Tab1",
// which holds the file name.
QString key(int tab, const char* what) {
    return QStringLiteral("Tab%1%2").arg(tab + 1).arg(QLatin1String(what));
}

} // namespace

State Read(const QString& iniFile) {
    const IniFile ini(iniFile);
    State state;
    const int count = ini.ReadInteger(Section, QStringLiteral("Count"), 0);
    // Count is text from a settings file and may be anything, so the loop ends at 500 tabs
    // whatever it says.
    for (int i = 0; i < count && i < 500; ++i) {
        Tab tab;
        tab.file = ini.ReadString(Section, key(i, ""), QString());
        if (tab.file.isEmpty())
            continue;
        tab.encoding = ini.ReadString(Section, key(i, "Encoding"), QString());
        const QString caret = ini.ReadString(Section, key(i, "Caret"), QString());
        tab.caretLine = qMax(1, caret.section(u',', 0, 0).toInt());
        tab.caretColumn = qMax(1, caret.section(u',', 1, 1).toInt());
        tab.firstLine = qMax(0, ini.ReadInteger(Section, key(i, "Top"), 0));
        // Empty parts must be skipped: an empty value would otherwise yield one part that converts
        // to 0 and folds the first line.
        for (const QString& line :
             ini.ReadString(Section, key(i, "Folds"), QString()).split(u',', Qt::SkipEmptyParts))
            tab.folds.append(line.toInt());
        state.tabs.append(tab);
    }
    // With 2 tabs read, a stored 5 becomes 1. Without tabs the upper bound is held at 0, as qBound
    // needs a range that is not reversed.
    state.active = qBound(0, ini.ReadInteger(Section, QStringLiteral("Active"), 0),
                          qMax(0, int(state.tabs.size()) - 1));
    return state;
}

// Collects the keys and hands them over in one call. Read stops at Count, so keys of
// higher-numbered tabs, should some still stand in the section, are not brought back.
bool Write(const QString& iniFile, const State& state) {
    QList<std::pair<QString, QString>> keys;
    keys.append({QStringLiteral("Count"), QString::number(state.tabs.size())});
    keys.append({QStringLiteral("Active"), QString::number(state.active)});
    for (int i = 0; i < state.tabs.size(); ++i) {
        const Tab& tab = state.tabs[i];
        keys.append({key(i, ""), tab.file});
        keys.append({key(i, "Encoding"), tab.encoding});
        keys.append(
            {key(i, "Caret"), QStringLiteral("%1,%2").arg(tab.caretLine).arg(tab.caretColumn)});
        keys.append({key(i, "Top"), QString::number(tab.firstLine)});
        QStringList folds;
        for (const int line : tab.folds)
            folds << QString::number(line);
        keys.append({key(i, "Folds"), folds.join(u',')});
    }
    IniFile::MakeFolderFor(iniFile); // made on the first write
    return IniFile(iniFile).WriteStrings(Section, keys);
}

State Capture(TabsFrame& window) {
    State state;
    const Document* current = window.CurrentDocument();
    for (const Document* document : window.Documents().All()) {
        if (document->FileName().isEmpty())
            continue;
        // The size before the append is the index this tab will get. With an untitled tab, a.tex
        // and b.tex, and b.tex shown, active is 1; if the untitled tab is shown it stays 0.
        if (document == current)
            state.active = int(state.tabs.size());
        TSynEdit* editor = document->Editor();
        Tab tab;
        tab.file = document->FileName();
        tab.encoding = document->Encoding();
        tab.caretLine = editor->CaretY();
        tab.caretColumn = editor->CaretX();
        tab.firstLine = editor->TopLine(); // a source line: wrapping may differ next time
        tab.folds = Folding::Folded(*editor);
        state.tabs.append(tab);
    }
    return state;
}

int Restore(TabsFrame& window, const State& state, QStringList& gone) {
    // The first file goes into the tab shown, the others into new tabs; none is shown
    // here (the caller shows the active one).
    Document* first = nullptr;
    const Document* active = nullptr;
    for (int i = 0; i < state.tabs.size(); ++i) {
        const Tab& tab = state.tabs[i];
        if (!QFileInfo(tab.file).isFile()) {
            gone << tab.file;
            continue;
        }
        // first is set after a successful read, so if the first file cannot be read the current
        // tab is still there for the next one.
        Document& document = first ? window.NewDocument() : *window.CurrentDocument();
        try {
            window.ReadFile(document, tab.file, tab.encoding == u"CP949");
        } catch (const std::exception&) {
            gone << tab.file;
            continue;
        }
        if (!first)
            first = &document;
        TSynEdit* editor = document.Editor();
        // Line before column, as the column is limited to the length of the caret's line.
        editor->SetCaretY(tab.caretLine);
        editor->SetCaretX(tab.caretColumn);
        Folding::Fold(*editor, tab.folds); // after the caret, which would unfold its line
        // Last, because moving the caret can scroll the view and folding changes which lines are
        // visible.
        editor->SetTopLine(tab.firstLine);
        // i also counts the files that were skipped, so it still matches the saved index.
        if (i == state.active)
            active = &document;
    }
    // If the saved active file is gone, the first restored tab is chosen, and if nothing was
    // restored, the tab already there.
    const Document* shown = active ? active : first ? first : window.CurrentDocument();
    return window.Documents().IndexOf(shown);
}

} // namespace WindowSession
