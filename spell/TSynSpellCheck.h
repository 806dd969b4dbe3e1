#pragma once

#include "SpellEditor.h"

#include <QColor>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class HunspellDictionary;

// A speller: one Hunspell dictionary, the underlining of the words it does not know
// in the editor it is attached to, and the suggestions for a word.
//
// The dictionary is read in the background (the Korean one takes about a second);
// the speller counts as open, underlines and suggests once it has been read.
class TSynSpellCheck : public QObject, public SpellPainter {
    Q_OBJECT
public:
    enum Option {
        sscoAutoSpellCheck = 1 << 0,
        sscoGoUp = 1 << 1,
        sscoHideCursor = 1 << 2,
        sscoHourGlass = 1 << 3,
        sscoIgnoreSingleChars = 1 << 4,
        sscoIgnoreWordsWithNumbers = 1 << 5,
        sscoMaintainCase = 1 << 6,
        sscoSelectWord = 1 << 7,
        sscoStartFromCursor = 1 << 8,
        sscoSuggestWords = 1 << 9,
        sscoTrimApostrophes = 1 << 10,
    };
    Q_DECLARE_FLAGS(Options, Option)

    enum UnderlineStyles { usCorelWordPerfect, usMicrosoftWord };

    explicit TSynSpellCheck(QObject* parent = nullptr);
    ~TSynSpellCheck() override;

    QString Dictionary;
    QString DictionaryPath;
    Options Options_;
    bool UseUserDictionary = false;
    QString UserDirectory;
    UnderlineStyles UnderlineStyle = usMicrosoftWord;
    QColor PenColor = QColor(255, 0, 0);
    QStringList CheckAttribs{QStringLiteral("Comment"), QStringLiteral("Text"),
                             QStringLiteral("String"), QStringLiteral("Documentation")};
    bool Busy = false;

    bool OpenDictionary() const { return dictionary_ != nullptr; }
    // The attached editor; none once that editor has been destroyed.
    SpellEditor* Editor() const { return alive_ ? editor_ : nullptr; }
    // Attaches the speller to an editor (none detaches it).
    void SetEditor(SpellEditor* editor);

    // Opens DictionaryPath + name + ".aff" / ".dic" in the background.
    void OpenSpellerDictionary(const QString& name);
    // Waits until the dictionary that is being opened is open (or failed).
    void WaitForDictionary();

    bool WordIsKnown(const QString& word);
    // Suggestions appended to list; their number, 0 without suggestions or
    // dictionary, -1 when asking failed.
    int CollectSuggestions(const QString& word, QStringList& list);

    void Repaint();

    void PaintLines(QPainter& painter, const QRect& area) override;

signals:
    void dictionaryOpened();

private:
    void adopt(HunspellDictionary* dictionary);

    std::unique_ptr<HunspellDictionary> dictionary_;
    QFutureWatcher<HunspellDictionary*>* loading_ = nullptr;
    QHash<QString, bool> verdicts_;
    SpellEditor* editor_ = nullptr;
    QPointer<QObject> alive_; // the attached editor's widget
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TSynSpellCheck::Options)
