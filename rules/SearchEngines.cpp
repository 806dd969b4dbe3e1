#include "SearchEngines.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

bool IsSearchWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool SynEditSearch::Prepare(const QString& findText, bool matchCase, bool wholeWord, QString*) {
    find_ = findText;
    case_ = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    wholeWord_ = wholeWord;
    return true;
}

std::vector<LineMatch> SynEditSearch::Matches(const QString& line, qsizetype from,
                                              qsizetype to) const {
    std::vector<LineMatch> found;
    if (find_.isEmpty())
        return found;
    const QStringView view = QStringView(line).left(to);
    qsizetype at = from;
    while ((at = view.indexOf(find_, at, case_)) >= 0) {
        const qsizetype end = at + find_.size();
        const bool bounded = !wholeWord_ || ((at == 0 || !IsSearchWordChar(line[at - 1])) &&
                                             (end >= line.size() || !IsSearchWordChar(line[end])));
        if (bounded) {
            found.push_back({at, find_.size()});
            at = end;
        } else {
            ++at;
        }
    }
    return found;
}

struct SynEditRegexSearch::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    // Match data not in use: the engine is shared by the workers that search files in
    // parallel, and a match data (with the frames PCRE2 keeps in it) is costly to make
    // for every line. Each search takes one and gives it back.
    std::mutex spareLock;
    std::vector<pcre2_match_data*> spare;
    ~Compiled() {
        for (pcre2_match_data* data : spare)
            pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    struct Lease {
        Lease(Compiled& owner, pcre2_match_data* taken) : from(owner), data(taken) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Compiled& from;
        pcre2_match_data* data;
        ~Lease() {
            if (!data)
                return;
            const std::lock_guard<std::mutex> hold(from.spareLock);
            from.spare.push_back(data);
        }
    };
    // Only the whole match's start and end are read, so one pair serves every pattern
    // (with more groups PCRE2 answers 0, "ovector too small", and still sets the pair).
    Lease Take() {
        {
            const std::lock_guard<std::mutex> hold(spareLock);
            if (!spare.empty()) {
                pcre2_match_data* data = spare.back();
                spare.pop_back();
                return Lease(*this, data);
            }
        }
        return Lease(*this, pcre2_match_data_create(1, nullptr));
    }
};

SynEditRegexSearch::SynEditRegexSearch() = default;
SynEditRegexSearch::~SynEditRegexSearch() = default;

bool SynEditRegexSearch::Prepare(const QString& findText, bool, bool, QString* error) {
    compiled_.reset();
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* re =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(findText.utf16()), PCRE2_SIZE(findText.size()),
                      PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP, &code, &offset, nullptr);
    if (!re) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, 256);
        if (error)
            *error = QString::fromUtf16(reinterpret_cast<const char16_t*>(message)) +
                     QStringLiteral(" at offset %1").arg(offset);
        return false;
    }
    compiled_ = std::make_unique<Compiled>();
    compiled_->code = re;
    compiled_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(compiled_->context, MatchLimit);
    pcre2_set_depth_limit(compiled_->context, 100'000);
    return true;
}

std::vector<LineMatch> SynEditRegexSearch::Matches(const QString& line, qsizetype from,
                                                   qsizetype to) const {
    std::vector<LineMatch> found;
    if (!compiled_)
        return found;
    const Compiled::Lease lease = compiled_->Take();
    pcre2_match_data* const data = lease.data;
    if (!data)
        throw std::bad_alloc();
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.utf16());
    qsizetype at = from;
    while (at <= to) {
        // The subject ends at "to" so that a match stays in the range; "$" still
        // means the end of the line only when "to" is the line's end.
        const int rc = pcre2_match(compiled_->code, subject, PCRE2_SIZE(to), PCRE2_SIZE(at),
                                   to < line.size() ? PCRE2_NOTEOL : 0, data, compiled_->context);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(rc, message, 256);
            throw std::runtime_error(
                QStringLiteral("The regular expression gave up: %1")
                    .arg(QString::fromUtf16(reinterpret_cast<const char16_t*>(message)))
                    .toStdString());
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        const qsizetype start = qsizetype(ovector[0]);
        const qsizetype end = qsizetype(ovector[1]);
        found.push_back({start, end - start});
        // An empty match is taken once; the search goes on one character later.
        at = end > start ? end : end + 1;
        if (end == start && at <= to && at < line.size() && line[at - 1].isHighSurrogate())
            ++at;
    }
    return found;
}
