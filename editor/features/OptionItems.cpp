/*
 * Ties checkable actions to settings keys in both directions; the keys are held by address and
 * must outlive the items.
 */
#include "OptionItems.h"

#include "Settings.h"

#include <QAction>

OptionItems::OptionItems(const Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

void OptionItems::Bind(QAction* item, const SettingKey& key) {
    item->setCheckable(true);
    item->setChecked(settings_.Switch(key));
    connect(item, &QAction::toggled, this, [this, &key](bool on) {
        if (settings_.Switch(key) != on)
            settings_.SetSwitch(key, on);
    });
    items_.append({item, &key});
}

void OptionItems::Reread() {
    // Uses trigger rather than setChecked, so handlers of triggered run too.
    for (const Item& item : items_)
        if (item.action->isEnabled() && settings_.Switch(*item.key) != item.action->isChecked())
            item.action->trigger();
}
