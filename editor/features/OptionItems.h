#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;

// The switches of the Options menu that are settings: each a checkable item whose
// state is one key of the INI file, read when it is bound and written whenever it is
// flipped, so that the choice holds at the next start.
class OptionItems : public QObject {
    Q_OBJECT
public:
    OptionItems(QString iniFile, QObject* parent);

    // item becomes checkable and checked as the key says (fallback when unset); the
    // item's own handlers see that first state as a toggle like any other.
    void Bind(QAction* item, const QString& section, const QString& key, bool fallback);

    // After the file was written elsewhere (the Preferences dialog): every item whose
    // key now says otherwise is flipped as a user's choice would flip it.
    void Reread();

private:
    struct Item {
        QAction* action;
        QString section;
        QString key;
        bool fallback;
    };
    QString iniFile_;
    QList<Item> items_;
};
