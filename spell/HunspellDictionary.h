#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct Hunhandle;

// One open Hunspell dictionary, through Hunspell's C interface. Words and
// suggestions pass as UTF-8, whatever the dictionary declares.
class HunspellDictionary {
public:
    // Opens affix and dictionary files; IsOpen() tells whether it worked.
    HunspellDictionary(const QString& affixFile, const QString& dictionaryFile);
    ~HunspellDictionary();

    HunspellDictionary(const HunspellDictionary&) = delete;
    HunspellDictionary& operator=(const HunspellDictionary&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    bool Spell(const QString& word) const;
    // Appends the suggestions in Hunspell's order; their number, or -1 on failure.
    int Suggest(const QString& word, QStringList& list) const;

private:
    Hunhandle* handle_ = nullptr;
};
