#include "capture_matcher.h"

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
                              const QString* pText) const {
    if (!MatchesKind(nKind)) return false;
    for (const QString& word : m_words) {
        if (strName.contains(word) || strTitle.contains(word)) continue;
        if (pText == nullptr || !pText->contains(word)) return false;
    }
    return true;
}
