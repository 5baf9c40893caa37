// Copying a capture's file out of the account folder, and onto the
// clipboard.
#pragma once

#include <QString>

class QClipboard;

// Copies strSource into strFolder under its own file name, replacing a file
// of that name. The copy is written beside the target and renamed over it,
// so a copy that fails half way (a full disk, a drive pulled) leaves the
// target as it was and no partial file behind. False with *pError saying
// why when it fails.
bool ExportCaptureFile(const QString& strSource, const QString& strFolder,
                       QString* pError = nullptr);

// Puts the capture on the clipboard by its kind, told by the file name's
// extension in any letter case: ".txt" as text up to its first zero byte (as
// much of it as the text viewer shows, with its closing line when cut),
// ".png" and ".jpg" as a picture laid on white; anything else (recordings)
// copies nothing. False, with the clipboard unchanged, when nothing was
// copied.
bool CopyCaptureToClipboard(const QString& strPath, QClipboard* pClipboard);
