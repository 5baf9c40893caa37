// CCaptureMatcher: what the search field and the kind filters ask for, and
// whether a capture answers it. Every typed word must be contained in the
// file name, the title or the text; letter case and accents do not count,
// and text without spaces (Chinese, Japanese) is matched as typed.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The kind filters beside the search field.
enum class CaptureKindFilter { kAll, kText, kPictures, kRecordings };

// Text as the search compares it: compatibility forms unfolded (full-width
// letters, ligatures), accents dropped, case folded, composed again so that
// Korean syllables and Japanese voiced kana stay whole characters.
QString NormalizeForSearch(const QString& strText);

class CCaptureMatcher {
public:
    // The words of the field, split at any white space.
    void SetQuery(const QString& strQuery);
    void SetKindFilter(CaptureKindFilter kind) { m_kind = kind; }

    CaptureKindFilter KindFilter() const { return m_kind; }
    const QStringList& Words() const { return m_words; }
    // Whether anything is left out at all.
    bool IsActive() const { return !m_words.isEmpty() || m_kind != CaptureKindFilter::kAll; }

    // Whether everything this matcher matches is matched by `broader` too
    // (the same kind, and each of its words inside the word typed in its
    // place): typing on only narrows what was shown.
    bool Narrows(const CCaptureMatcher& broader) const;

    // nKind is an ItemKind.
    bool MatchesKind(int nKind) const;
    // The haystacks are already normalised (NormalizeForSearch); pText, in
    // UTF-8, is null for a capture whose text is not known (yet).
    bool Matches(int nKind, const QString& strName, const QString& strTitle,
                 const QByteArray* pText) const;

private:
    QStringList m_words;
    // The same words in UTF-8: a byte search over UTF-8 finds exactly the
    // character sequences a search over the text would.
    std::vector<QByteArray> m_wordsUtf8;
    CaptureKindFilter m_kind = CaptureKindFilter::kAll;
};
