#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class Settings;
struct SettingKey;

// The switches of the Options menu that are settings: each a checkable item whose
// state is one key of the INI file, read when it is bound and written whenever it is
// flipped, so that the choice holds at the next start.
class OptionItems : public QObject {
    Q_OBJECT
public:
    OptionItems(const Settings& settings, QObject* parent);

    // item becomes checkable and checked as the key says (its fallback when unset); the
    // item's own handlers see that first state as a toggle like any other.
    void Bind(QAction* item, const SettingKey& key);

    // After the file was written elsewhere (the Preferences dialog): every item whose
    // key now says otherwise is flipped as a user's choice would flip it.
    void Reread();

private:
    struct Item {
        QAction* action;
        const SettingKey* key;
    };
    const Settings& settings_;
    QList<Item> items_;
};
