#include "OptionItems.h"

#include "IniFile.h"

#include <QAction>

OptionItems::OptionItems(QString iniFile, QObject* parent)
    : QObject(parent), iniFile_(std::move(iniFile)) {}

void OptionItems::Bind(QAction* item, const QString& section, const QString& key, bool fallback) {
    item->setCheckable(true);
    item->setChecked(IniFile(iniFile_).ReadBool(section, key, fallback));
    connect(item, &QAction::toggled, this, [this, section, key](bool on) {
        IniFile ini(iniFile_);
        if (ini.ReadBool(section, key, !on) != on) {
            IniFile::MakeFolderFor(iniFile_);
            ini.WriteBool(section, key, on);
        }
    });
    items_.append({item, section, key, fallback});
}

void OptionItems::Reread() {
    const IniFile ini(iniFile_);
    for (const Item& item : items_)
        if (item.action->isEnabled() &&
            ini.ReadBool(item.section, item.key, item.fallback) != item.action->isChecked())
            item.action->trigger();
}
