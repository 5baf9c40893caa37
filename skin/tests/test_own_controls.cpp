// Owner-drawn text controls and the transparent text box: what the owner
// composes for them, and the text box's background and menu.
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

#include "skin/controls.h"

#include "skin_test_util.h"

using skintest::BoundsOf;

namespace {

// A transparent canvas, so any nonzero alpha a test finds marks something that was drawn.
QImage Canvas(int w = 200, int h = 40) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Blue well above red tells the selection highlight apart from white text, whose red and blue are
// equal.
bool IsSelectionBlue(QRgb p) { return qBlue(p) > qRed(p) + 30 && qAlpha(p) > 0; }

TEST(OwnEdit, SelectingTheMiddleWordHighlightsExactlyThatWord) {
    QWidget owner;
    COwnEdit edit(1005, &owner);
    edit.setText(QStringLiteral("one two three"));
    // In "one two three", start 4 with length 3 selects "two".
    edit.setSelection(4, 3);
    QImage image = Canvas();
    {
        QPainter dc(&image);
        // DrawInto paints through the owner's painter at the given origin (10,5), not at the
        // edit's own geometry.
        edit.DrawInto(dc, 10, 5);
    }
    const QFontMetricsF fm(edit.DrawFont(&image), &image);
    // The highlight should span from the advance of "one " to that of "one two", both shifted by
    // the 10-pixel origin, and be one line of the draw font high.
    const qreal left = 10 + fm.horizontalAdvance(QStringLiteral("one "));
    const qreal right = 10 + fm.horizontalAdvance(QStringLiteral("one two"));
    const QRectF expected(left, 5, right - left, fm.height());
    EXPECT_EQ(edit.SelectionRect(&image, 10, 5), expected);

    const QRect blue = BoundsOf(image, IsSelectionBlue);
    ASSERT_FALSE(blue.isEmpty());
    // One pixel of slack allows for antialiased fractional edges; right() + 1 turns the inclusive
    // right edge into an exclusive one.
    EXPECT_NEAR(blue.left(), left, 1.0);
    EXPECT_NEAR(blue.right() + 1, right, 1.0);
    EXPECT_EQ(blue.top(), 5);
    // White text is drawn as well.
    EXPECT_FALSE(BoundsOf(image, [](QRgb p) { return qRed(p) > 200 && qBlue(p) > 200; }).isEmpty());
}

TEST(OwnEdit, NoSelectionNoHighlight) {
    QWidget owner;
    COwnEdit edit(1005, &owner);
    edit.setText(QStringLiteral("one two three"));
    QImage image = Canvas();
    {
        QPainter dc(&image);
        edit.DrawInto(dc, 10, 5);
    }
    EXPECT_TRUE(BoundsOf(image, IsSelectionBlue).isEmpty());
    EXPECT_TRUE(edit.SelectionRect(&image, 10, 5).isEmpty());
}

TEST(OwnEdit, CaretStandsAfterTheCharactersBeforeIt) {
    QWidget owner;
    COwnEdit edit(1005, &owner);
    edit.setText(QStringLiteral("ab    cd"));
    edit.setCursorPosition(4);
    QImage image = Canvas();
    {
        QPainter dc(&image);
        edit.DrawInto(dc, 10, 5);
    }
    const QFontMetricsF fm(edit.DrawFont(&image), &image);
    // Cursor position 4 comes after "ab" and two of the spaces, so the caret stands after "ab  ".
    const qreal caretX = 10 + fm.horizontalAdvance(QStringLiteral("ab  "));
    auto isCaret = [](QRgb p) {
        // The caret is recognised by alpha exactly 0xFE and a grey between 0x90 and 0xD0, which
        // neither the white text nor the blue selection matches.
        return qAlpha(p) == 0xFE && qRed(p) == qBlue(p) && qRed(p) > 0x90 && qRed(p) < 0xD0;
    };
    const QRect caret = BoundsOf(image, isCaret);
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_LE(caret.width(), 1);
    EXPECT_NEAR(caret.left(), caretX, 1.0);
    // Truncating the fractional font height may leave the caret one pixel shorter.
    EXPECT_GE(caret.height(), static_cast<int>(fm.height()) - 1);
}

TEST(OwnEdit, ScrollKeepsTheCaretInViewAndNoRoomAfterTheEnd) {
    struct Case {
        qreal text, caret, field, previous, expected;
    };
    // The largest offset is text − field + 1: 300 − 100 + 1 = 201, and after shortening to 150 it
    // is 51. Text that fits gives 0. A caret left of the view pulls the offset down to the caret's
    // x.
    const Case cases[] = {
        {50, 50, 100, 0, 0},        // fits: never scrolled
        {50, 50, 100, 30, 0},       // fits again after deleting
        {300, 300, 100, 0, 201},    // caret at the end: the end at the right edge
        {300, 250, 100, 200, 200},  // caret inside the view: no move
        {300, 150, 100, 201, 150},  // caret left of the view: it leads
        {300, 0, 100, 150, 0},      // Home
        {150, 150, 100, 201, 51},   // text shortened: no room after its end
    };
    for (const Case& c : cases)
        EXPECT_EQ(COwnEdit::ScrollFor(c.text, c.caret, c.field, c.previous), c.expected)
            << c.text << " " << c.caret << " " << c.previous;
}

TEST(OwnEdit, ALongTextIsDrawnOnlyInsideItsFieldAndFollowsTheCaret) {
    QWidget owner;
    COwnEdit edit(1005, &owner);
    // A field 120 wide at x 10, so drawn text has to stay between x 10 and 130.
    edit.setGeometry(10, 5, 120, 20);
    const QString title = QStringLiteral("A recording title much longer than its field");
    edit.setText(title);
    auto draw = [&] {
        QImage image = Canvas(400, 40);
        QPainter dc(&image);
        edit.DrawInto(dc, 10, 5);
        dc.end();
        return image;
    };
    auto ink = [](QRgb p) { return qAlpha(p) > 0; };
    auto isCaret = [](QRgb p) {
        return qAlpha(p) == 0xFE && qRed(p) == qBlue(p) && qRed(p) > 0x90 && qRed(p) < 0xD0;
    };

    edit.setCursorPosition(0);
    QImage start = draw();
    QRect drawn = BoundsOf(start, ink);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(edit.ScrollOffset(), 0);
    EXPECT_LE(drawn.left(), 12);
    EXPECT_LT(drawn.right(), 130) << "text past the field's right edge";
    EXPECT_GT(drawn.right(), 120) << "the field is filled";

    edit.end(false);
    QImage end = draw();
    const QFontMetricsF fm(edit.DrawFont(&end), &end);
    // At the end the offset is the title's advance minus 119, which is the same text − field + 1
    // rule as ScrollFor with a field of 120.
    EXPECT_NEAR(edit.ScrollOffset(), fm.horizontalAdvance(title) - 119, 0.01);
    drawn = BoundsOf(end, ink);
    EXPECT_GE(drawn.left(), 10) << "text before the field's left edge";
    EXPECT_LT(drawn.right(), 130);
    const QRect caret = BoundsOf(end, isCaret);
    ASSERT_FALSE(caret.isEmpty()) << "the caret at the end is in view";
    EXPECT_GE(caret.left(), 127);
    EXPECT_LT(caret.right(), 130);

    // Back home, the beginning shows again.
    edit.home(false);
    // The offset is read after a draw, as in each step above.
    draw();
    EXPECT_EQ(edit.ScrollOffset(), 0);
}

TEST(OwnEdit, WindowItselfPaintsNothing) {
    QWidget owner;
    owner.resize(200, 40);
    COwnEdit edit(1005, &owner);
    edit.setGeometry(0, 0, 200, 40);
    edit.setText(QStringLiteral("hidden text"));
    QImage image = Canvas();
    // Rendering the edit by itself leaves the canvas transparent; its text appears only through
    // the owner's DrawInto.
    edit.render(&image);
    EXPECT_TRUE(BoundsOf(image, [](QRgb p) { return qAlpha(p) != 0; }).isEmpty());
}

TEST(OwnStatic, DrawsWhiteNinePointTextAtItsPlaceOnlyWhenShown) {
    QWidget owner;
    COwnStatic label(1010, &owner, QStringLiteral("00:00"));
    label.setGeometry(45, 10, 60, 20);
    EXPECT_EQ(label.DrawFont().pointSize(), 9);
    QImage image = Canvas();
    {
        QPainter dc(&image);
        DrawIfVisible(label, dc);
    }
    const QRect text = BoundsOf(image, [](QRgb p) { return qAlpha(p) > 128; });
    ASSERT_FALSE(text.isEmpty());
    // The text starts at the label's x of 45, with up to 3 pixels allowed for the first glyph's
    // side bearing.
    EXPECT_GE(text.left(), 45);
    EXPECT_LE(text.left(), 48);
    EXPECT_GE(text.top(), 10);
    const QRgb sample = image.pixel(text.center());
    // Equal red and blue at the text's centre rules out a tinted colour.
    EXPECT_EQ(qRed(sample), qBlue(sample));

    label.hide();
    QImage hidden = Canvas();
    {
        QPainter dc(&hidden);
        DrawIfVisible(label, dc);
    }
    EXPECT_TRUE(BoundsOf(hidden, [](QRgb p) { return qAlpha(p) != 0; }).isEmpty());
}

TEST(TransEdit, BackgroundIsCutFromTheParentsPictureUnderTheBox) {
    QWidget owner;
    owner.resize(200, 150);
    QImage paper(200, 150, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) paper.setPixel(x, y, qRgb(x, y, 99));
    CTransEdit edit(1017, &owner);
    edit.setGeometry(30, 20, 120, 100);
    edit.SetBackground(&paper);
    owner.show();
    const QImage look = edit.grab().toImage();
    const QPoint inside = edit.viewport()->mapTo(&owner, QPoint(0, 0));
    const QPoint local = edit.viewport()->mapTo(&edit, QPoint(0, 0));
    // The viewport's origin in owner coordinates names the paper pixel expected at the viewport's
    // first pixel; moving (50,60) inside must move the sample by the same amount.
    EXPECT_EQ(look.pixel(local), qRgb(inside.x(), inside.y(), 99));
    EXPECT_EQ(look.pixel(local + QPoint(50, 60)), qRgb(inside.x() + 50, inside.y() + 60, 99));
}

TEST(TransEdit, MenuCopiesAndSelectsAllWithTheTextsItIsGiven) {
    QWidget owner;
    CTransEdit edit(1017, &owner);
    edit.setPlainText(QStringLiteral("first line\nsecond line"));
    QMenu* menu = edit.Menu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Select All"));
    edit.SetMenuTexts(QStringLiteral("复制"), QStringLiteral("全选"));
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("复制"));
    // Only the texts change; each action's data keeps its command id, checked here for Select All.
    EXPECT_EQ(menu->actions()[1]->data().toInt(), CTransEdit::ID_EDIT_SELECT_ALL);

    menu->actions()[1]->trigger();
    EXPECT_EQ(edit.textCursor().selectedText().size(), edit.toPlainText().size());
    // Clearing first ensures the text read back comes from the Copy action and not from earlier
    // use.
    QApplication::clipboard()->clear();
    menu->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(edit.isReadOnly());
}

}  // namespace
