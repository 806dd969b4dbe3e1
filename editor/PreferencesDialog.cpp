/*
 * Builds the preferences dialog from the settings that Preferences lists, checks the values on
 * each change and hands them back as strings. For each setting shown, the constructor makes a Row
 * that ties it to its field, its problem label and a function that reads the field. makeField()
 * chooses the widget by the setting's kind and fills in that function. check() and Values() read
 * through it, so neither needs to know which widget is behind a row.
 */
#include "PreferencesDialog.h"

#include "CommonDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Kind = Preference::Kind;

QLabel* helpLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Plain text keeps Qt from taking a help text with angle brackets for markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A line field with a button that chooses a file or folder for it.
QWidget* withBrowse(QLineEdit* edit, bool folder) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    auto* browse = new QToolButton;
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(folder ? QStringLiteral("Choose a folder")
                              : QStringLiteral("Choose a program"));
    layout->addWidget(browse);
    QObject::connect(browse, &QToolButton::clicked, box, [box, edit, folder] {
        CommonDialogs::KeepFileDialogHistoryPrivate();
        // open() returns at once, so the dialog must outlive this function; it deletes itself when
        // closed.
        auto* dialog = new QFileDialog(box->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
        if (!edit->text().isEmpty())
            dialog->selectFile(edit->text());
        // Setting the text sends textChanged, so a chosen path is checked like a typed one.
        // Cancelling sends no fileSelected and leaves the field as it was.
        QObject::connect(dialog, &QFileDialog::fileSelected, edit, &QLineEdit::setText);
        dialog->open();
    });
    return box;
}

} // namespace

PreferencesDialog::PreferencesDialog(const Preferences::Values& values, bool withPane,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto* pages = new QTabWidget;
    for (const QString& group : Preferences::Groups()) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page") + group);
        auto* layout = new QVBoxLayout(page);
        for (const Preference& preference : Preferences::All()) {
            // With the pane, settings marked Without are skipped; without it, those marked With. A
            // setting with neither mark is shown in both cases.
            if (preference.group != group ||
                preference.pane == (withPane ? Preference::Pane::Without : Preference::Pane::With))
                continue;
            // The row keeps the setting's address, so the list behind Preferences::All() must
            // outlive the dialog.
            Row row{&preference, nullptr, new QLabel, {}};
            QWidget* field = makeField(preference, values.value(Preferences::Id(preference)), row);
            field->setObjectName(preference.key);
            row.field = field;
            // A check box carries its own label; the other kinds get one in front, and its buddy
            // link leads the focus to the field.
            if (preference.kind == Kind::Switch) {
                layout->addWidget(field);
            } else {
                auto* line = new QHBoxLayout;
                auto* label = new QLabel(preference.label + u':');
                label->setBuddy(field);
                line->addWidget(label);
                line->addWidget(field, 1);
                layout->addLayout(line);
            }
            QLabel* help = helpLabel(preference.help);
            help->setContentsMargins(preference.kind == Kind::Switch ? 22 : 0, 0, 0, 0);
            layout->addWidget(help);
            row.problem->setObjectName(preference.key + QStringLiteral("Problem"));
            row.problem->setWordWrap(true);
            row.problem->setStyleSheet(QStringLiteral("color: #B00020;"));
            row.problem->hide();
            layout->addWidget(row.problem);
            layout->addSpacing(8);
            rows_.append(row);
        }
        layout->addStretch(1);
        pages->addTab(page, group);
    }
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons_);
    resize(560, 480);
    // The values given may be wrong from the start, and filling the fields has not called check(),
    // so the first check is made here, when all rows and the buttons exist.
    check();
}

// Makes the field for one setting and stores in row.value how to read it. Each kind sets its value
// before it connects to check(), so building the dialog starts no checks on half-made rows. The
// reading functions hold plain pointers to the widgets and may be called only while the dialog
// lives.
QWidget* PreferencesDialog::makeField(const Preference& preference, const QString& value,
                                      Row& row) {
    switch (preference.kind) {
    case Kind::Switch: {
        auto* box = new QCheckBox(preference.label);
        // Only "1" is on; an empty or any other value shows as off and is read back as "0".
        box->setChecked(value == u"1");
        connect(box, &QCheckBox::toggled, this, &PreferencesDialog::check);
        row.value = [box] { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        return box;
    }
    case Kind::Choice: {
        auto* box = new QComboBox;
        // The choice itself is kept as the item's data, so "(not set)" is read back as the empty
        // string and not as its label.
        for (const QString& choice : preference.choices)
            box->addItem(choice.isEmpty() ? QStringLiteral("(not set)") : choice, choice);
        if (box->findData(value) < 0)
            box->addItem(value, value); // as written by hand: said to be wrong, kept if untouched
        box->setCurrentIndex(box->findData(value));
        connect(box, &QComboBox::currentIndexChanged, this, &PreferencesDialog::check);
        row.value = [box] { return box->currentData().toString(); };
        return box;
    }
    case Kind::Font: {
        auto* box = new QComboBox;
        box->setEditable(true);
        // The empty entry leads back to the default font. The field is editable, so a family that
        // is not installed here keeps its name.
        box->addItem(QString());
        box->addItems(QFontDatabase::families());
        box->setEditText(value);
        box->lineEdit()->setPlaceholderText(QStringLiteral("Default"));
        connect(box, &QComboBox::editTextChanged, this, &PreferencesDialog::check);
        row.value = [box] { return box->currentText().trimmed(); };
        return box;
    }
    case Kind::Number: {
        // The step below the smallest size is the program's own ("Default"), kept as 0.
        auto* box = new QSpinBox;
        // The special text stands at the lowest value of the range: with sizes 6 to 72 the range
        // is 5 to 72, and 5 shows as "Default" and is read back as 0.
        box->setRange(preference.minimum - 1, preference.maximum);
        box->setSpecialValueText(QStringLiteral("Default"));
        // toInt() gives 0 for empty or non-numeric text, so such a value shows as "Default" too.
        // The spin box pulls other numbers into its range.
        const int number = value.toInt();
        box->setValue(number == 0 ? preference.minimum - 1 : number);
        const int none = preference.minimum - 1;
        connect(box, &QSpinBox::valueChanged, this, &PreferencesDialog::check);
        row.value = [box, none] {
            return QString::number(box->value() == none ? 0 : box->value());
        };
        return box;
    }
    case Kind::Program:
    case Kind::Folder: {
        auto* edit = new QLineEdit(value);
        if (preference.kind == Kind::Program)
            edit->setPlaceholderText(preference.pane == Preference::Pane::Without
                                         ? QStringLiteral("(the program PDF files open with)")
                                         : QStringLiteral("(the pane or the desktop's viewer)"));
        else
            edit->setPlaceholderText(QStringLiteral("(found by itself)"));
        connect(edit, &QLineEdit::textChanged, this, &PreferencesDialog::check);
        row.value = [edit] { return edit->text().trimmed(); };
        QWidget* box = withBrowse(edit, preference.kind == Kind::Folder);
        // The caller gets the box around the line field, so focus given to the box, also by the
        // label's buddy link, has to be passed on to the field.
        box->setFocusProxy(edit);
        return box;
    }
    }
    return new QWidget;
}

void PreferencesDialog::check() {
    bool ok = true;
    // The loop goes on after a problem, so each wrong field shows its message at once; a single
    // one keeps OK disabled.
    for (const Row& row : rows_) {
        if (!row.value)
            continue;
        const QString problem = Preferences::Problem(*row.preference, row.value());
        row.problem->setText(problem);
        row.problem->setVisible(!problem.isEmpty());
        ok = ok && problem.isEmpty();
    }
    if (buttons_)
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

// Settings left out because of the pane have no row, so they are missing from the result and not
// empty in it.
Preferences::Values PreferencesDialog::Values() const {
    Preferences::Values values;
    for (const Row& row : rows_)
        values.insert(Preferences::Id(*row.preference), row.value());
    return values;
}

// Both section and key must match. For a program or folder this is the box holding the line field
// and its button. Returns null when the setting has no row in this dialog.
QWidget* PreferencesDialog::Field(const QString& section, const QString& key) const {
    for (const Row& row : rows_)
        if (row.preference->section == section && row.preference->key == key)
            return row.field;
    return nullptr;
}
