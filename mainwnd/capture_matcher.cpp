#include "capture_matcher.h"

#include <algorithm>
#include <cstring>

#include <QRegularExpression>

#include <uikit/item_kind.h>

namespace {

// Japanese voicing marks are part of the kana, not an accent.
bool IsAccent(QChar c) {
    if (c.unicode() == 0x3099 || c.unicode() == 0x309A) return false;
    switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString NormalizeForSearch(const QString& strText) {
    // Plain ASCII, as most names and many clips are, only folds its case:
    // the same result without the Unicode passes.
    if (std::all_of(strText.cbegin(), strText.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return strText.toLower();
    QString decomposed = strText.normalized(QString::NormalizationForm_KD);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < decomposed.size(); ++i)
        if (!IsAccent(decomposed[i])) decomposed[kept++] = decomposed[i];
    decomposed.truncate(kept);
    QString folded = decomposed.toCaseFolded();
    // The one full folding the simple one leaves out that users type both ways.
    folded.replace(QChar(0x00DF), QLatin1String("ss"));
    return folded.normalized(QString::NormalizationForm_C);
}

void CCaptureMatcher::SetQuery(const QString& strQuery) {
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    m_words = NormalizeForSearch(strQuery).split(kSpace, Qt::SkipEmptyParts);
    m_wordsUtf8.clear();
    for (const QString& word : m_words) m_wordsUtf8.push_back(word.toUtf8());
}

bool CCaptureMatcher::Narrows(const CCaptureMatcher& broader) const {
    if (m_kind != broader.m_kind || m_words.size() < broader.m_words.size()) return false;
    for (qsizetype i = 0; i < broader.m_words.size(); ++i)
        if (!m_words[i].contains(broader.m_words[i])) return false;
    return true;
}

bool CCaptureMatcher::MatchesKind(int nKind) const {
    switch (m_kind) {
        case CaptureKindFilter::kText:
            return nKind == kKindText;
        case CaptureKindFilter::kPictures:
            return nKind == kKindImage;
        case CaptureKindFilter::kRecordings:
            return nKind == kKindRecording;
        case CaptureKindFilter::kAll:
            break;
    }
    return true;
}

bool CCaptureMatcher::Matches(int nKind, const QString& strName, const QString& strTitle,
                              const QByteArray* pText) const {
    if (!MatchesKind(nKind)) return false;
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        if (strName.contains(m_words[i]) || strTitle.contains(m_words[i])) continue;
        if (pText == nullptr) return false;
        const QByteArray& word = m_wordsUtf8[static_cast<size_t>(i)];
        // glibc's memmem is several times quicker than a search of UTF-16.
        if (memmem(pText->constData(), static_cast<size_t>(pText->size()), word.constData(),
                   static_cast<size_t>(word.size())) == nullptr)
            return false;
    }
    return true;
}
