#pragma once

#include <QObject>

class QAction;
class QMenu;
class TSynSpellCheck;
class TSynEdit;
class WindowFrame;

// The two spellers, Korean and US English: their switches at the top of the Options
// menu (kept in the settings file), the underlines in the shown tab, the suggestions
// of the editor's context menu, and their state in the status bar.
class SpellingFeature final : public QObject {
    Q_OBJECT
public:
    SpellingFeature(WindowFrame& frame, TSynEdit& firstEditor);
    ~SpellingFeature() override;

    // A switch is enabled only when its dictionary is in the dictionary folder.
    void EnableSpellerItems();
    // The spellers kept on at the last start come on once the window is shown.
    void StartKeptSpellers();
    // The spellers and the context menu go with the tab shown.
    void FollowTab();
    // Appends the spellers' state to the status bar's last panel.
    void ShowStatus();

    // The handlers of the switches and the context menu.
    void MenuSpeller(QAction* Sender);
    void PopupMenuOnEditPopup();
    void SuggestionItemClick(QAction* item);

    QAction* koItem() const { return spellerKo_; }
    QAction* enItem() const { return spellerEn_; }
    TSynSpellCheck*& SpellerkoKR() { return SpellerkoKR_; }
    TSynSpellCheck*& SpellerenUS() { return SpellerenUS_; }
    QMenu* PopupMenuOnEdit() const { return PopupMenuOnEdit_; }

private:
    bool LoadSpeller(TSynSpellCheck*& slot, const QString& name);
    static void ApplySpellerCheck(TSynSpellCheck* speller, const QAction* item);
    void ShowSpellerStatus(const TSynSpellCheck* speller);

    WindowFrame& frame_;
    TSynEdit& firstEditor_;
    QAction* spellerKo_ = nullptr;
    QAction* spellerEn_ = nullptr;
    TSynSpellCheck* SpellerkoKR_ = nullptr;
    TSynSpellCheck* SpellerenUS_ = nullptr;
    QMenu* PopupMenuOnEdit_ = nullptr;
};
