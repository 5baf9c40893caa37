// The kind of a capture, from its file name's extension (any letter case).
#pragma once

#include <QString>

enum ItemKind { kKindOther = 0, kKindText = 1, kKindImage = 2, kKindRecording = 4 };

int ItemKindOf(const QString& fileName);
