// The drawing resources every window shares, prepared once at start-up and
// kept for the life of the process.
#pragma once

#include <QCursor>
#include <QImage>

inline constexpr unsigned IDC_ITEM_CURSOR = 261;      // over an item of the panel
inline constexpr unsigned IDB_WAIT_IMAGE = 293;       // the turning wait image
inline constexpr unsigned IDB_VIEWER_BACKDROP = 241;  // behind the image viewer, 60 × 60

// Loads what is not loaded yet. Window thread only.
void PrepareDrawingResources();

const QCursor& ItemCursor();
const QImage& WaitImage();
const QImage& ViewerBackdrop();
