/*
 * Builds the name a screen reader speaks for an item-panel card from its kind and time label,
 * adding a text clip's opening words or a recording's title.
 */
#include "card_accessibility.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <uikit/item_kind.h>
#include <uikit/ui_strings.h>

#include "preview_item.h"

namespace {

// Enough to tell clips apart without reading a whole card aloud.
constexpr int kSpokenWords = 8;

}  // namespace

QString FirstWords(const QString& strText, int nWords) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = strText.split(space, Qt::SkipEmptyParts);
    if (words.size() <= nWords) return words.join(QLatin1Char(' '));
    // Runs of white space, line breaks included, become one space. Example: "a  b\nc d" with
    // nWords 2 gives "a b…"; with nWords 4 or more it gives "a b c d". Empty or blank text gives
    // an empty string.
    return words.mid(0, nWords).join(QLatin1Char(' ')) + QChar(0x2026);
}

QString CardAccessibleName(const PreviewItem& item, const QString& strTag) {
    switch (item.m_nKind) {
        case kKindImage:
            return UiString(IDS_ACC_PICTURE).arg(item.m_strTime);
        case kKindText: {
            // A card with no cell yet, or whose text is only white space, gets the unread wording
            // instead of an empty excerpt.
            const QString words = item.m_pCell != nullptr
                                      ? FirstWords(item.m_pCell->Text(), kSpokenWords)
                                      : QString();
            if (words.isEmpty()) return UiString(IDS_ACC_TEXT_UNREAD).arg(item.m_strTime);
            return UiString(IDS_ACC_TEXT_CLIP).arg(item.m_strTime, words);
        }
        case kKindRecording: {
            const QString title =
                strTag.isEmpty() ? QFileInfo(item.m_strLocalPath).fileName() : strTag;
            return UiString(IDS_ACC_RECORDING).arg(title, item.m_strTime);
        }
        // Any other kind gets its file name and time in a fixed format, not a localised string.
        default:
            return QStringLiteral("%1, %2").arg(QFileInfo(item.m_strLocalPath).fileName(),
                                                item.m_strTime);
    }
}
