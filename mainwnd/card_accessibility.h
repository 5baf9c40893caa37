// What a screen reader reads of a card of the item panel.
#pragma once

#include <QString>

struct PreviewItem;

// "Picture, 12/12 15:40", "Text clip, 12/12 15:40: first words…",
// "Recording 'Standup 42', 12/12 15:40". strTag: a recording's title as
// tagged; its file name when empty.
QString CardAccessibleName(const PreviewItem& item, const QString& strTag);

// The first nWords words of a text, on one line, with "…" when more follow.
QString FirstWords(const QString& strText, int nWords);
