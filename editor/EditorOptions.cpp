// The Options menu's switches and the Preferences dialog: settings kept in the INI
// file, written only where they changed.
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "OptionItems.h"
#include "Preferences.h"
#include "PreferencesDialog.h"
#include "TTeX_U.h"

#include <QAction>
#include <QTimer>

namespace {

const QString Section = QStringLiteral("PelRavolt");

} // namespace

// Needs the driver for the INI file's name and the menu items already made. Each switch is tied to
// one key of the section.
void TEditor_F::BindOptions() {
    options_ = new OptionItems(driver_->IniFileName(), this);
    options_->Bind(items_.openInNewTabs, Section, QStringLiteral("OpenFilesInNewTabs"), false);
    options_->Bind(items_.saveBeforeBuild, Section, QStringLiteral("SaveBeforeBuild"), false);
    options_->Bind(items_.saveWithoutAsking, Section, QStringLiteral("SaveWithoutAsking"), false);
    options_->Bind(items_.spellerKo, Section, QStringLiteral("SpellerkoKR"), false);
    options_->Bind(items_.spellerEn, Section, QStringLiteral("SpellerenUS"), false);
}

void TEditor_F::StartKeptSpellers() {
    // After the window is painted: a dictionary takes a moment to read.
    QTimer::singleShot(0, this, [this] {
        // The check marks come from the kept settings, so BindOptions has to run before this. A
        // disabled item is passed over even when it is checked.
        for (QAction* item : {items_.spellerKo, items_.spellerEn}) {
            if (item->isEnabled() && item->isChecked())
                MenuSpeller(item);
        }
    });
}

void TEditor_F::menuPreferencesClick() {
    // The dialog is opened without blocking, so this method returns while it is still up. The
    // values are read in the accepted handler, while the dialog exists, and closing it deletes it.
    auto* dialog = new PreferencesDialog(Preferences::Read(driver_->IniFileName()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!Preferences::WriteChanged(driver_->IniFileName(), dialog->Values()))
            MessageBoxes::Error(
                QStringLiteral("Unable to write to %1").arg(driver_->IniFileName()));
        // Runs after a failed write too, once the error has been shown.
        ApplySettings();
    });
    dialog->open();
}

void TEditor_F::ApplySettings() {
    EnableSpellerItems();
    options_->Reread();
    // Only the font step is guarded, and it comes last, so the spellers and switches are already
    // up to date if it fails.
    Guarded([this] { ApplyEditorFont(); });
}
