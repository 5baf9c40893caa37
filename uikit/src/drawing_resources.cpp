/*
 * Keeps one process-wide set holding the item cursor, the wait image and the viewer backdrop in a
 * function-local static. PrepareDrawingResources fills it lazily, and the three accessors return
 * references into it. Before the first prepare, the accessors give the default arrow cursor and
 * null images.
 */
#include "uikit/drawing_resources.h"

#include "skin/controls.h"
#include "skin/render.h"

namespace {

struct DrawingResources {
    QCursor itemCursor;
    QImage waitImage;
    QImage viewerBackdrop;
    // QCursor has no null state the way QImage does, so this flag is what stops the cursor from
    // being loaded again on later calls.
    bool bCursorLoaded = false;
};

DrawingResources& Resources() {
    static DrawingResources s_resources;
    return s_resources;
}

}  // namespace

void PrepareDrawingResources() {
    DrawingResources& res = Resources();
    if (!res.bCursorLoaded) {
        res.itemCursor = LoadCursorResource(IDC_ITEM_CURSOR, Qt::OpenHandCursor);
        res.bCursorLoaded = true;
    }
    ButtonCursor();  // cursor 129, loaded once by the skin
    // Each image is tested with isNull on every call, so an image that is still null is asked for
    // again the next time the resources are prepared.
    if (res.waitImage.isNull()) LoadPngResource(IDB_WAIT_IMAGE, kResPng, &res.waitImage);
    if (res.viewerBackdrop.isNull())
        LoadPngResource(IDB_VIEWER_BACKDROP, kResPng, &res.viewerBackdrop);
}

const QCursor& ItemCursor() { return Resources().itemCursor; }
const QImage& WaitImage() { return Resources().waitImage; }
const QImage& ViewerBackdrop() { return Resources().viewerBackdrop; }
