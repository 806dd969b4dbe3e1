// The search engines' range logic: matches stay in their range, in order, and a
// search always ends (empty matches included).
#include "SearchEngines.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const int split = data[0] % (size - 1) + 1;
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), split - 1);
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data + split), qsizetype(size) - split);
    const qsizetype from = line.isEmpty() ? 0 : data[1] % (line.size() + 1);
    const qsizetype to =
        from + (line.size() - from) / 2 + (data[2] % 2) * ((line.size() - from + 1) / 2);
    SynEditSearch plain;
    SynEditRegexSearch regex;
    for (TextSearchEngine* engine :
         {static_cast<TextSearchEngine*>(&plain), static_cast<TextSearchEngine*>(&regex)}) {
        if (!engine->Prepare(pattern, data[0] & 1, data[0] & 2, nullptr))
            continue;
        try {
            qsizetype last = from;
            for (const LineMatch& m : engine->Matches(line, from, to)) {
                if (m.start < last || m.length < 0 || m.start + m.length > to)
                    __builtin_trap();
                last = m.start + m.length;
            }
        } catch (const std::runtime_error&) {
            // A pattern that needs too much work gives up: reported, never hangs.
        }
    }
    return 0;
}
