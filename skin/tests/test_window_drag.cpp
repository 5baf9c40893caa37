// Dragging a captionless window by its body where no window manager moves
// it (the offscreen platform): it follows the pointer while the left button
// is down, from where it was grabbed.
#include <QWidget>
#include <gtest/gtest.h>

#include "skin/window_drag.h"

namespace {

TEST(WindowDrag, WithoutAWindowManagerTheWindowFollowsThePointerWhileTheButtonIsDown) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 200, 300, 100);
    window.show();
    CWindowDrag drag;
    drag.Start(window, QPoint(130, 210));
    ASSERT_TRUE(drag.IsDragging());

    EXPECT_TRUE(drag.Follow(window, QPoint(170, 240), true));
    EXPECT_EQ(window.pos(), QPoint(140, 230)) << "grabbed 30, 10 from its corner";
    // A move without the button (it came up elsewhere) moves nothing.
    EXPECT_FALSE(drag.Follow(window, QPoint(500, 500), false));
    EXPECT_EQ(window.pos(), QPoint(140, 230));

    drag.Stop();
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(drag.Follow(window, QPoint(600, 600), true));
    EXPECT_EQ(window.pos(), QPoint(140, 230));
}

}  // namespace
