#pragma once

// Which tab shows a file that is asked for from outside the tab itself.
namespace TabChoice {

enum class Purpose {
    // A file the user opens: named on a later start's command line (the file
    // manager's "Open with"), chosen in the Open dialog or in Recent files. The
    // active tab takes it unless it holds unsaved text, or the user wants every file
    // in a tab of its own.
    HandOff,
    // The window's own navigation (the outline, the build results, inverse search
    // from a viewer): a file in no tab gets a new one, so the tab the user came
    // from stays as it was.
    Navigation,
};

enum class Where { ItsTab, ActiveTab, NewTab };

struct Tabs {
    bool fileInATab = false;     // some tab already holds the file
    bool activeModified = false; // the active tab holds unsaved text
    // The active tab is the first one, never named or typed into: nothing to keep.
    bool activeUntouched = false;
};

// A tab that holds the file shows it; nothing is ever replaced that holds unsaved
// text; the untouched first tab is used rather than left empty beside a new one.
constexpr Where Choose(Purpose purpose, const Tabs& tabs, bool openInNewTabs) {
    if (tabs.fileInATab)
        return Where::ItsTab;
    if (tabs.activeUntouched)
        return Where::ActiveTab;
    if (purpose == Purpose::Navigation || tabs.activeModified || openInNewTabs)
        return Where::NewTab;
    return Where::ActiveTab;
}

} // namespace TabChoice
