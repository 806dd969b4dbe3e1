#include "HunspellDictionary.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <hunspell/hunspell.h>

namespace {

// Hunspell sets up and releases tables shared by all its dictionaries when one is
// created or destroyed; two at once on different threads corrupt them.
QMutex& lifeCycle() {
    static QMutex mutex;
    return mutex;
}

} // namespace

HunspellDictionary::HunspellDictionary(const QString& affixFile, const QString& dictionaryFile) {
    // Hunspell opens whatever it is given; a missing affix file is no dictionary.
    if (!QFileInfo(affixFile).isFile() || !QFileInfo(dictionaryFile).isFile())
        return;
    const QMutexLocker lock(&lifeCycle());
    handle_ = Hunspell_create(QFile::encodeName(affixFile).constData(),
                              QFile::encodeName(dictionaryFile).constData());
}

HunspellDictionary::~HunspellDictionary() {
    if (handle_) {
        const QMutexLocker lock(&lifeCycle());
        Hunspell_destroy(handle_);
    }
}

bool HunspellDictionary::Spell(const QString& word) const {
    return handle_ && Hunspell_spell(handle_, word.toUtf8().constData()) != 0;
}

int HunspellDictionary::Suggest(const QString& word, QStringList& list) const {
    if (!handle_)
        return -1;
    char** suggestions = nullptr;
    const int count = Hunspell_suggest(handle_, &suggestions, word.toUtf8().constData());
    if (count < 0)
        return -1;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromUtf8(suggestions[i]));
    Hunspell_free_list(handle_, &suggestions, count);
    return count;
}
