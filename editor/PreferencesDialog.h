#pragma once

#include "Preferences.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QWidget;

// Options → Preferences…: every setting of Preferences::All on a page of its group,
// each with its help, a value that cannot be used said beside its field (OK waits for
// it to be mended). Values() are the fields' values; the dialog writes nothing.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // withPane: the window has the PDF beside the text (and live preview).
    PreferencesDialog(const Preferences::Values& values, bool withPane, QWidget* parent);

    Preferences::Values Values() const;
    // The field of a setting (its object name is the key), for keys and tests.
    QWidget* Field(const QString& section, const QString& key) const;

private:
    struct Row {
        const Preference* preference;
        QWidget* field;
        QLabel* problem;
        std::function<QString()> value;
    };
    QWidget* makeField(const Preference& preference, const QString& value, Row& row);
    void check();

    QList<Row> rows_;
    QDialogButtonBox* buttons_ = nullptr;
};
