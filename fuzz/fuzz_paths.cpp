// QuotePath and the Windows-rule command-line splitter.
#include "CommandLineText.h"
#include "PathText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString quoted = QuotePath(text);
    if (quoted.contains(u' ') && !(quoted.startsWith(u'"') && quoted.endsWith(u'"')))
        __builtin_trap();
    const QStringList args = SplitCommandLine(text);
    // A plain word list comes back as it went in.
    QStringList words;
    for (const QString& w : text.split(u' ', Qt::SkipEmptyParts))
        if (!w.contains(u'"') && !w.contains(u'\\') && !w.contains(u'\t'))
            words << w;
    if (words.size() == text.split(u' ', Qt::SkipEmptyParts).size() && args != words)
        __builtin_trap();
    return 0;
}
