/*
 * Maps a file name to an ItemKind by the lowercased text after its last dot; for example
 * "a.v1.JPG" gives kKindImage and "README" gives kKindOther.
 */
#include "uikit/item_kind.h"

int ItemKindOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return kKindOther;
    const QString ext = fileName.mid(dot).toLower();
    if (ext == u".txt") return kKindText;
    if (ext == u".png" || ext == u".jpg") return kKindImage;
    if (ext == u".aac" || ext == u".mp3" || ext == u".m4a") return kKindRecording;
    return kKindOther;
}
