// The item cell: skin pictures by kind, mode and look at their places, the
// text box, the copied text, the crop of pictures, the wait image, the time
// label, and files that are empty, broken or far too large.
#include <unistd.h>

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/media_player.h"
#include "mainwnd/picture_loader.h"
#include <skin/render.h>
#include <uikit/item_kind.h>

#include "picture_files.h"
#include "window_test_util.h"

namespace {

using mainwnd::test::kFirstColour;
using mainwnd::test::kSecondColour;

// kX and kY are where Render puts the cell's origin, and every expected place below is offset by
// them; for example, the narrow picture place (kX + 1, kY + 1) is (21, 31) on the canvas.
constexpr int kX = 20;
constexpr int kY = 30;
// kBlue is compared with == in the text test, so the copied-text background must come out exactly
// this colour, while kTextColour is matched through Near with a tolerance because antialiased
// glyph edges blend with what lies under them.
const QColor kBlue(50, 100, 200);
const QColor kTextColour(87, 32, 5);

// True when red, green and blue each differ by at most the tolerance; alpha is not looked at, so
// the skin test checks alpha on its own. With the default 40, (100, 100, 100) against (130, 70,
// 100) passes.
bool Near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Unites a 1 × 1 rectangle for every pixel where pred holds; an empty result means no pixel
// matched, which the tests use to show that something was not drawn. It calls pred once per pixel,
// 90,000 times on a 300 × 300 canvas.
template <class Pred>
QRect BoundsOf(const QImage& image, Pred pred) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pred(x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class MediaPlayerTest : public testing::Test {
protected:
    // An ASSERT in SetUp stops the test before any Write tries to use a directory that does not
    // exist.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A failed write is a nonfatal failure and the path is still returned. The Refresh test writes
    // the same name twice to change a file's contents.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(mainwnd::test::WriteFile(path, bytes));
        return path;
    }

    // A fixed 12-pixel font makes the line spacing and label height that the tests compute with
    // QFontMetrics the same as those the cell draws with.
    static QFont CellFont() {
        QFont font;
        font.setPixelSize(12);
        return font;
    }

    // The cell drawn alone at (kX, kY) on a transparent canvas.
    static QImage Render(CMediaPlayer& cell, const QString& time = {}) {
        // 300 × 300 holds the larger wide place, 210 × 218 at (20, 30), whose far corner is (229,
        // 247).
        QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
        // Pixels the cell leaves alone stay at alpha 0, so stray drawing anywhere on the canvas
        // shows up in the comparisons.
        canvas.fill(Qt::transparent);
        QPainter dc(&canvas);
        dc.setFont(CellFont());
        // With the default empty time no label is drawn, which gives the time-label tests their
        // baseline.
        cell.Draw(dc, kX, kY, time);
        return canvas;
    }

    // Draws until the picture is decoded (the panel's spin timer does that).
    QImage RenderDecoded(CMediaPlayer& cell) {
        // The first draw starts the decode; if the picture is already available, the wait below
        // ends at its first poll.
        QImage canvas = Render(cell);
        // qWaitFor processes events between polls, so results the loader delivers get through, and
        // each poll draws again, as the panel's timer would; it fails if decoding never finishes.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            canvas = Render(cell);
            return !cell.IsWaiting();
        }));
        // The canvas returned is the one drawn after waiting ended.
        return canvas;
    }

    // The directory and every file written into it are removed when the fixture goes.
    QTemporaryDir m_dir;
    // One loader is shared by every cell in a test, which is how a cell that dropped its picture
    // can get it back without waiting.
    CPictureLoader m_loader{nullptr};
};

// The skin picture of each kind, mode and look, compared with the artwork
// resource by number, drawn at (x + 1, y + 1) at 196 × 146 (narrow) or at
// (x, y) at 210 × 218 (wide).
TEST_F(MediaPlayerTest, SkinPictureByKindModeAndLookAtItsPlace) {
    // The look index is used both as the column and in comparisons with kLookNormal and
    // kLookSelected, so the columns must stay in the order normal, hover, selected.
    const struct {
        int kind;
        unsigned ids[2][3];  // narrow, wide: normal, hover, selected
    } kinds[] = {
        {kKindRecording, {{214, 216, 273}, {221, 223, 276}}},
        {kKindText, {{224, 226, 271}, {227, 229, 274}}},
        {kKindOther, {{230, 232, 272}, {233, 235, 275}}},
    };
    // A text cell whose file is empty, and the other kinds given a path that does not exist but
    // marked loaded, draw only the skin, so the canvas can be compared with the bare artwork.
    const QString empty = Write(QStringLiteral("empty.txt"), {});
    for (const auto& k : kinds) {
        for (bool wide : {false, true}) {
            for (int look = 0; look < 3; ++look) {
                const unsigned id = k.ids[wide ? 1 : 0][look];
                // A loaded recording and an empty text draw nothing over the skin.
                CMediaPlayer cell(k.kind, k.kind == kKindText ? empty : QStringLiteral("/nowhere"),
                                  true, wide, &m_loader);
                // UpdateLook hit-tests against the picture rectangle, which only a draw sets, so
                // this first Render must come before it.
                Render(cell);  // places the picture rectangle
                // Selection is set before UpdateLook so that the selected look wins whatever the
                // point. (kX + 100, kY + 50) lies inside both the narrow and the wide rectangle,
                // and (-1000, -1000) lies outside both.
                cell.m_bSelected = look == CMediaPlayer::kLookSelected;
                cell.UpdateLook(look == CMediaPlayer::kLookNormal ? QPoint(-1000, -1000)
                                                                  : QPoint(kX + 100, kY + 50));
                const QImage canvas = Render(cell);

                QImage art;
                ASSERT_TRUE(LoadPngResource(id, kResPng, &art)) << id;
                // The narrow art is 198 × 148 and is drawn one pixel in at 196 × 146, one pixel
                // smaller each way than the art, while the wide art is drawn unscaled at its own
                // size.
                const QRect place =
                    wide ? QRect(kX, kY, 210, 218) : QRect(kX + 1, kY + 1, 196, 146);
                if (!wide) {
                    ASSERT_EQ(art.size(), QSize(198, 148)) << id;
                    // The reference is scaled here so that it can be compared pixel by pixel, and
                    // the tolerance of 3 below absorbs scaling differences.
                    art = art.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                }
                QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::transparent);
                QPainter(&expected).drawImage(place.topLeft(), art);

                // A pixel counts as differing when any colour channel or alpha differs by more
                // than 3, so drawing outside the place, where the expected image is transparent,
                // also counts.
                int differing = 0;
                for (int y = 0; y < canvas.height(); ++y)
                    for (int x = 0; x < canvas.width(); ++x)
                        if (!Near(canvas.pixelColor(x, y), expected.pixelColor(x, y), 3) ||
                            std::abs(canvas.pixelColor(x, y).alpha() -
                                     expected.pixelColor(x, y).alpha()) > 3)
                            ++differing;
                EXPECT_EQ(differing, 0) << "picture " << id << (wide ? " wide" : " narrow");
                // The hover test relies on this rectangle, so its exact place is pinned here as
                // well.
                EXPECT_EQ(cell.m_rcPicture, place);
            }
        }
    }
}

TEST_F(MediaPlayerTest, SetModeTakesTheModesSetWithItsNormalPicture) {
    // The cell starts narrow and selected.
    CMediaPlayer cell(kKindRecording, QStringLiteral("/nowhere"), true, false, &m_loader);
    cell.m_bSelected = true;
    cell.UpdateLook({});
    // Switching to wide resets the look to normal even though m_bSelected is still true.
    cell.SetMode(true);
    EXPECT_TRUE(cell.IsWide());
    EXPECT_EQ(cell.CurrentLook(), CMediaPlayer::kLookNormal);
    // SkinPicture hands out a reference, so checking the address shows the cell holds that wide
    // normal picture itself.
    EXPECT_EQ(cell.CurrentPicture(),
              &CMediaPlayer::SkinPicture(kKindRecording, true, CMediaPlayer::kLookNormal));
}

TEST_F(MediaPlayerTest, HoverFollowsThePictureRectangleAndSelectionWins) {
    CMediaPlayer cell(kKindOther, QStringLiteral("/nowhere"), true, false, &m_loader);
    // This draw sets the picture rectangle that UpdateLook hit-tests below.
    Render(cell);
    // Narrow picture rectangle: (x + 1, y + 1) to (x + 197, y + 147), the
    // right and bottom edges outside.
    const struct {
        QPoint pt;
        CMediaPlayer::Look look;
    } points[] = {
        {{kX + 1, kY + 1}, CMediaPlayer::kLookHover},
        {{kX + 196, kY + 146}, CMediaPlayer::kLookHover},
        {{kX, kY + 50}, CMediaPlayer::kLookNormal},
        {{kX + 197, kY + 50}, CMediaPlayer::kLookNormal},
        {{kX + 50, kY + 147}, CMediaPlayer::kLookNormal},
        {{-1000, -1000}, CMediaPlayer::kLookNormal},
    };
    // The narrow rectangle covers x from kX + 1 to kX + 196 and y from kY + 1 to kY + 146. kX, kX
    // + 197 and kY + 147 are the first points outside it on their sides.
    for (const auto& p : points) {
        cell.UpdateLook(p.pt);
        EXPECT_EQ(cell.CurrentLook(), p.look) << p.pt.x() << "," << p.pt.y();
    }
    // Changes are reported once.
    EXPECT_TRUE(cell.UpdateLook({kX + 50, kY + 50}));
    EXPECT_FALSE(cell.UpdateLook({kX + 60, kY + 60}));
    EXPECT_TRUE(cell.UpdateLook({-1000, -1000}));

    cell.m_bSelected = true;
    // Selecting shows only after the next UpdateLook, which reports the change from normal to
    // selected.
    EXPECT_TRUE(cell.UpdateLook({-1000, -1000}));
    for (const auto& p : points) {
        EXPECT_FALSE(cell.UpdateLook(p.pt));
        EXPECT_EQ(cell.CurrentLook(), CMediaPlayer::kLookSelected);
    }
    // Even a point such as (0, 0), where no mouse is over the cell, keeps the selected look.
    EXPECT_FALSE(cell.UpdateLook({0, 0}));  // after a keyboard move
    EXPECT_EQ(cell.CurrentLook(), CMediaPlayer::kLookSelected);
}

// The text box: P shrunk by 16 left and right, 26 top and bottom, raised 10.
// The copied text's blue background marks where the lines go.
TEST_F(MediaPlayerTest, TextStaysInItsBoxAndShowsOnBlueExactlyOnce) {
    QByteArray words;
    // 80 repetitions of 24 bytes make 1920 bytes, more than the box holds, so the lines reach its
    // bottom.
    for (int i = 0; i < 80; ++i) words += "capture words wrap here ";
    const QString path = Write(QStringLiteral("long.txt"), words);
    const struct {
        bool wide;
        // The boxes follow from the picture place P. Narrow P at (21, 31), 196 × 146, gives left
        // 21 + 16 = 37, top 31 + 26 - 10 = 47, right 216 - 16 = 200 and bottom 176 - 26 - 10 =
        // 140. Wide P at (20, 30), 210 × 218, gives (36, 46) to (213, 211).
        QRect box;  // from origin (20, 30)
    } modes[] = {
        {false, QRect(QPoint(37, 47), QPoint(200, 140))},
        {true, QRect(QPoint(36, 46), QPoint(213, 211))},
    };
    for (const auto& m : modes) {
        // The third argument is false, yet loading is asserted: for a text cell, whether the file
        // could be read decides m_bLoaded.
        CMediaPlayer cell(kKindText, path, false, m.wide, &m_loader);
        ASSERT_TRUE(cell.m_bLoaded);
        cell.m_bCopied = true;
        const QImage first = Render(cell);
        // One draw uses up the copied flag: the blue background appears once and the flag is
        // cleared.
        EXPECT_FALSE(cell.m_bCopied);
        const QRect blue =
            BoundsOf(first, [&](int x, int y) { return first.pixelColor(x, y) == kBlue; });
        ASSERT_FALSE(blue.isEmpty());
        EXPECT_TRUE(m.box.contains(blue))
            << blue.left() << "," << blue.top() << " " << blue.right() << "," << blue.bottom();
        EXPECT_EQ(blue.left(), m.box.left());
        EXPECT_EQ(blue.top(), m.box.top());
        // Wrapped lines fill the width, and the lines the height.
        EXPECT_GT(blue.right(), m.box.right() - 40);
        // The last line reaches within one line spacing of the bottom of the box.
        EXPECT_GT(blue.bottom(), m.box.bottom() - QFontMetrics(CellFont()).lineSpacing());
        const QRect text = BoundsOf(
            first, [&](int x, int y) { return Near(first.pixelColor(x, y), kTextColour, 30); });
        EXPECT_TRUE(m.box.contains(text));

        // The next drawing: the same text, no blue.
        const QImage second = Render(cell);
        EXPECT_TRUE(BoundsOf(second, [&](int x, int y) {
                        return second.pixelColor(x, y) == kBlue;
                    }).isEmpty());
        const QRect again = BoundsOf(
            second, [&](int x, int y) { return Near(second.pixelColor(x, y), kTextColour, 30); });
        EXPECT_FALSE(again.isEmpty());
        EXPECT_TRUE(m.box.contains(again));
    }
}

TEST_F(MediaPlayerTest, TextThatDoesNotFitEndsInAnEllipsis) {
    const QFontMetrics metrics(CellFont());
    // U+2026 is the ellipsis character.
    const QChar ellipsis(0x2026);
    const struct {
        bool wide;
        QSize box;
    } modes[] = {{false, {164, 94}}, {true, {178, 166}}};
    for (const auto& m : modes) {
        // More words than the box holds: as many whole lines as fit, the last
        // one cut with an ellipsis.
        CMediaPlayer many(kKindText,
                          Write(QStringLiteral("many.txt"), QByteArray("word ").repeated(500)),
                          false, m.wide, &m_loader);
        Render(many);
        const auto& lines = many.TextLines();
        // Only whole lines are kept; if the line spacing were 15, a 94-pixel box would hold 94 /
        // 15 = 6 lines.
        ASSERT_EQ(static_cast<int>(lines.size()), m.box.height() / metrics.lineSpacing());
        EXPECT_TRUE(lines.back().endsWith(ellipsis));
        EXPECT_FALSE(lines.front().endsWith(ellipsis));
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), m.box.width());

        // A word wider than the box.
        CMediaPlayer word(
            kKindText, Write(QStringLiteral("word.txt"), "short " + QByteArray(300, 'W') + " end"),
            false, m.wide, &m_loader);
        Render(word);
        // The long word does not join "short" on the first line; it goes on its own line, cut with
        // an ellipsis to fit the width.
        ASSERT_GE(word.TextLines().size(), 2u);
        EXPECT_EQ(word.TextLines()[0], QStringLiteral("short"));
        EXPECT_TRUE(word.TextLines()[1].endsWith(ellipsis));
        EXPECT_LE(metrics.horizontalAdvance(word.TextLines()[1]), m.box.width());

        // Short text with line breaks: its lines as they are.
        CMediaPlayer few(kKindText, Write(QStringLiteral("few.txt"), "one\ntwo\n\nfour"), false,
                         m.wide, &m_loader);
        Render(few);
        // An empty line between breaks stays as an empty string, and a file without a final break
        // gives no extra line.
        EXPECT_EQ(few.TextLines(),
                  (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two"), QString(),
                                        QStringLiteral("four")}));
    }
}

TEST_F(MediaPlayerTest, TextCellReadsOnlyTheStartOfItsFile) {
    // 200 MB with text only at the start (a sparse file).
    const QString big = m_dir.filePath(QStringLiteral("big.txt"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only 5000 bytes hold data; the resize extends the file to 200 MB without writing the
        // rest.
        file.write(QByteArray(5000, 'a'));
        ASSERT_TRUE(file.resize(200LL * 1024 * 1024));
    }
    // A three-byte character astride the 4096-byte limit.
    const QString astride =
        Write(QStringLiteral("astride.txt"), QByteArray(4095, 'b') + "\xE2\x82\xAC" + "tail");
    const struct {
        const char* name;
        QString path;
        bool loaded;
        QString text;
    } cases[] = {
        {"empty", Write(QStringLiteral("empty.txt"), {}), true, QString()},
        {"invalid UTF-8", Write(QStringLiteral("bad.txt"), "ok \xFF\xFE here \xC3"), true,
         QString::fromUtf8("ok \xEF\xBF\xBD\xEF\xBF\xBD here \xEF\xBF\xBD")},
        {"line ends and mark", Write(QStringLiteral("crlf.txt"), "\xEF\xBB\xBFone\r\ntwo"), true,
         QStringLiteral("one\ntwo")},
        {"missing", m_dir.filePath(QStringLiteral("missing.txt")), false, QString()},
        {"200 MB", big, true, QString(CMediaPlayer::kTextLimit, QLatin1Char('a'))},
        {"cut before a character", astride, true, QString(4095, QLatin1Char('b'))},
        // As the viewer shows it.
        {"zero byte", Write(QStringLiteral("zero.txt"), QByteArray("ab\0cd", 5)), true,
         QStringLiteral("ab")},
    };
    // Each cell is given the opposite of the expected loaded state, so the result must come from
    // reading the file.
    for (const auto& c : cases) {
        CMediaPlayer cell(kKindText, c.path, !c.loaded, false, &m_loader);
        EXPECT_EQ(cell.m_bLoaded, c.loaded) << c.name;
        EXPECT_EQ(cell.Text(), c.text) << c.name;
        // Even the 200 MB file yields no more than kTextLimit characters.
        EXPECT_LE(cell.Text().size(), CMediaPlayer::kTextLimit) << c.name;
        Render(cell);  // draws without trouble
    }
    // Refresh reads it again.
    const QString changing = Write(QStringLiteral("changing.txt"), "before");
    CMediaPlayer cell(kKindText, changing, true, false, &m_loader);
    Write(QStringLiteral("changing.txt"), "after");
    // Refresh reads the file again rather than keeping the text read at construction.
    cell.Refresh();
    EXPECT_EQ(cell.Text(), QStringLiteral("after"));
    QFile::remove(changing);
    // Once the file is gone, a refresh clears m_bLoaded.
    cell.Refresh();
    EXPECT_FALSE(cell.m_bLoaded);
}

// The crop rule: the top-left part of the picture at the box's proportions,
// scaled to fill the box. Wide box (x + 16, y + 13) 178 × 186; narrow box
// (x + 6, y + 3) 186 × 138.
TEST_F(MediaPlayerTest, PictureIsCutFromTheTopLeftAndFillsTheBox) {
    // Judging by the table below, TwoColour puts the first colour before the split and the second
    // colour after it, across the long direction.
    const QString widePicture =
        Write(QStringLiteral("wide.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(800, 200, 150, true), "png"));
    const QString tallPicture =
        Write(QStringLiteral("tall.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(200, 800, 100, false), "png"));
    // The cut sizes in the comments below are rounded down: for the tall picture in wide mode, 200
    // × 186 / 178 ≈ 208.99 gives 208, and in narrow mode 200 × 138 / 186 ≈ 148.4 gives 148.
    const struct {
        const char* name;
        bool wideMode;
        bool widePicture;
        QRect box;
        int split;  // where the first colour ends in the box, from its start
    } cases[] = {
        // 800 × 200 cut to 191 × 200: 150 / 191 of 178 columns.
        {"wide picture, wide mode", true, true, QRect(36, 43, 178, 186), 140},
        // cut to 269 × 200: 150 / 269 of 186 columns.
        {"wide picture, narrow mode", false, true, QRect(26, 33, 186, 138), 104},
        // 200 × 800 cut to 200 × 208: 100 / 208 of 186 rows.
        {"tall picture, wide mode", true, false, QRect(36, 43, 178, 186), 89},
        // cut to 200 × 148: 100 / 148 of 138 rows.
        {"tall picture, narrow mode", false, false, QRect(26, 33, 186, 138), 93},
    };
    for (const auto& c : cases) {
        CMediaPlayer cell(kKindImage, c.widePicture ? widePicture : tallPicture, false, c.wideMode,
                          &m_loader);
        // Before decoding, the wait state is drawn, and the corner of the box does not show the
        // picture's first colour yet.
        const QImage waiting = Render(cell);
        EXPECT_TRUE(cell.m_bLoaded) << c.name;  // the file is there
        EXPECT_TRUE(cell.IsWaiting()) << c.name;
        // Spin returns true while waiting, which tells the panel to keep redrawing the cell.
        EXPECT_TRUE(cell.Spin()) << c.name;  // the panel keeps drawing it
        EXPECT_FALSE(Near(waiting.pixelColor(c.box.left() + 2, c.box.top() + 2), kFirstColour, 60))
            << c.name;

        const QImage image = RenderDecoded(cell);
        EXPECT_FALSE(cell.Spin()) << c.name;
        // along runs across the colour split, which lies along x for the wide picture and along y
        // for the tall one; across runs parallel to the split.
        auto at = [&](int along, int across) {
            return c.widePicture ? image.pixelColor(c.box.left() + along, c.box.top() + across)
                                 : image.pixelColor(c.box.left() + across, c.box.top() + along);
        };
        const int length = c.widePicture ? c.box.width() : c.box.height();
        const int breadth = c.widePicture ? c.box.height() : c.box.width();
        // Checking both edges and the middle of the breadth shows the picture fills the box the
        // whole way across.
        for (int across : {0, breadth / 2, breadth - 1}) {
            EXPECT_TRUE(Near(at(0, across), kFirstColour)) << c.name;
            // Four pixels on each side of the split allow for blending where the scaled colours
            // meet.
            EXPECT_TRUE(Near(at(c.split - 4, across), kFirstColour)) << c.name << " " << across;
            EXPECT_TRUE(Near(at(c.split + 4, across), kSecondColour)) << c.name << " " << across;
            EXPECT_TRUE(Near(at(length - 1, across), kSecondColour)) << c.name;
        }
        // Exactly the box: the skin shows right outside it.
        for (QPoint outside : {QPoint(c.box.left() - 1, c.box.center().y()),
                               QPoint(c.box.right() + 1, c.box.center().y()),
                               QPoint(c.box.center().x(), c.box.top() - 1),
                               QPoint(c.box.center().x(), c.box.bottom() + 1)}) {
            // One pixel outside each edge of the box shows neither colour, so the picture is
            // clipped to the box exactly.
            EXPECT_FALSE(Near(image.pixelColor(outside), kFirstColour, 60)) << c.name;
            EXPECT_FALSE(Near(image.pixelColor(outside), kSecondColour, 60)) << c.name;
        }
    }
}

TEST_F(MediaPlayerTest, DroppedPictureComesBackFromTheLoaderAndRefreshDecodesAgain) {
    const QString path =
        Write(QStringLiteral("p.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(300, 300, 150, true), "png"));
    CMediaPlayer cell(kKindImage, path, true, true, &m_loader);
    RenderDecoded(cell);
    ASSERT_TRUE(cell.HasPicture());
    // Dropping frees only the cell's own picture; the shared loader still holds it.
    cell.DropPicture();
    EXPECT_FALSE(cell.HasPicture());
    Render(cell);  // still kept by the loader: no wait
    EXPECT_TRUE(cell.HasPicture());
    EXPECT_FALSE(cell.IsWaiting());

    // Refresh discards the picture, so the next draw waits for a new decode.
    cell.Refresh();  // the file changed
    EXPECT_FALSE(cell.HasPicture());
    Render(cell);
    EXPECT_TRUE(cell.IsWaiting());
    RenderDecoded(cell);
    EXPECT_TRUE(cell.HasPicture());

    // Another mode is another box: decoded again for it.
    cell.SetMode(false);
    EXPECT_FALSE(cell.HasPicture());
    Render(cell);
    EXPECT_TRUE(cell.IsWaiting());
    // Dropping while waiting also ends the wait, so the cell no longer asks to be redrawn.
    cell.DropPicture();  // left the drawn range before it was decoded
    EXPECT_FALSE(cell.IsWaiting());
}

TEST_F(MediaPlayerTest, ImagesThatCannotBeShown) {
    QByteArray truncated =
        mainwnd::test::Encode(mainwnd::test::TwoColour(600, 600, 300, true), "png");
    // Keeping only the first third of the file leaves an incomplete PNG.
    truncated.truncate(truncated.size() / 3);
    const QString plain[] = {
        Write(QStringLiteral("text.jpg"), "plain words, not a picture"),
        Write(QStringLiteral("cut.png"), truncated),
        Write(QStringLiteral("huge.png"), mainwnd::test::PngClaiming(60000, 60000)),
    };
    // What a card without a picture looks like (another kind, same skin).
    CMediaPlayer other(kKindOther, QStringLiteral("/nowhere"), true, true, &m_loader);
    const QImage card = Render(other);
    for (const QString& path : plain) {
        CMediaPlayer cell(kKindImage, path, true, true, &m_loader);
        const QImage image = RenderDecoded(cell);
        EXPECT_FALSE(cell.Spin()) << qPrintable(path);
        EXPECT_TRUE(cell.m_bLoaded);
        // A partly decoded file may still give a picture; only a cell left without one must look
        // exactly like the bare card.
        if (!cell.HasPicture()) {
            EXPECT_EQ(image, card) << qPrintable(path);
        }
    }

    // A missing file: the turning wait image until it exists.
    const QString later = m_dir.filePath(QStringLiteral("later.png"));
    CMediaPlayer cell(kKindImage, later, true, true, &m_loader);
    // A missing image file draws the turning wait image, not the bare card, and keeps spinning
    // until the file appears.
    const QImage waiting = Render(cell);
    EXPECT_FALSE(cell.m_bLoaded);
    EXPECT_NE(waiting, card);
    EXPECT_TRUE(cell.Spin());
    Write(QStringLiteral("later.png"),
          mainwnd::test::Encode(mainwnd::test::TwoColour(300, 300, 300, true), "png"));
    // Writing the file while the cell is waiting lets later draws load and decode it.
    RenderDecoded(cell);
    EXPECT_TRUE(cell.m_bLoaded);
    EXPECT_TRUE(cell.HasPicture());
}

TEST_F(MediaPlayerTest, SpinTurnsOnlyWhileNotLoaded) {
    CMediaPlayer loaded(kKindRecording, QStringLiteral("/r.m4a"), true, false, &m_loader);
    // A loaded recording never spins, and its angle stays 0.
    EXPECT_FALSE(loaded.Spin());
    EXPECT_EQ(loaded.Angle(), 0.0f);

    CMediaPlayer waiting(kKindRecording, QStringLiteral("/r.m4a"), false, false, &m_loader);
    EXPECT_TRUE(waiting.Spin());
    // Each Spin adds 5 degrees, so 72 calls reach exactly 360, and the 73rd gives 365 - 360 = 5.
    EXPECT_EQ(waiting.Angle(), 5.0f);
    for (int i = 1; i < 72; ++i) waiting.Spin();
    EXPECT_EQ(waiting.Angle(), 360.0f);  // 360 itself stays
    waiting.Spin();
    EXPECT_EQ(waiting.Angle(), 5.0f);  // above 360: 360 is taken off

    // The wait image turns with the angle; a loaded recording shows none.
    const QImage at5 = Render(waiting);
    waiting.Spin();
    // at5 is drawn at 5 degrees and at10 one Spin later, at 10; the images differ because the wait
    // image turns with the angle.
    const QImage at10 = Render(waiting);
    EXPECT_NE(at5, at10);
    const QRect skin(kX + 1, kY + 1, 196, 146);
    const QImage plain = Render(loaded);
    const QRect changed =
        BoundsOf(at5, [&](int x, int y) { return at5.pixel(x, y) != plain.pixel(x, y); });
    ASSERT_FALSE(changed.isEmpty());
    // Centred in the card: within the 30 × 30 picture turned (43 across).
    EXPECT_LE(std::abs(changed.center().x() - skin.center().x()), 2);
    EXPECT_LE(std::abs(changed.center().y() - skin.center().y()), 2);
    // A 30 × 30 picture turned 45 degrees spans 30 × √2 ≈ 42.4 pixels, hence at most 43.
    EXPECT_LE(changed.width(), 43);
}

TEST_F(MediaPlayerTest, TimeLabelPlaceAndColourByMode) {
    const QString label = QStringLiteral("12/31 23:59");
    // h is the height of CellFont, which both label positions depend on.
    const int h = QFontMetrics(CellFont()).height();
    const struct {
        bool wide;
        int left;  // from the origin
        int top;
        QColor colour;
    } modes[] = {
        {false, 11, 113 + (30 - h) / 2, QColor(Qt::white)},
        {true, 10, 218 - h, QColor(130, 130, 130)},
    };
    for (const auto& m : modes) {
        CMediaPlayer cell(kKindRecording, QStringLiteral("/r.m4a"), true, m.wide, &m_loader);
        const QImage without = Render(cell);
        const QImage with = Render(cell, label);
        const QRect drawn =
            BoundsOf(with, [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); });
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_GE(drawn.left(), kX + m.left);
        // Two pixels of slack allow for blank space at the side of the first glyph.
        EXPECT_LE(drawn.left(), kX + m.left + 2);
        EXPECT_GE(drawn.top(), kY + m.top);
        EXPECT_LT(drawn.bottom(), kY + m.top + h);
        bool found = false;
        // One pixel near the colour is enough, because antialiasing shifts most glyph pixels away
        // from the pure colour.
        for (int y = drawn.top(); y <= drawn.bottom() && !found; ++y)
            for (int x = drawn.left(); x <= drawn.right() && !found; ++x)
                found = Near(with.pixelColor(x, y), m.colour, 12);
        EXPECT_TRUE(found) << (m.wide ? "wide" : "narrow");
    }
}

TEST_F(MediaPlayerTest, TheNarrowTimeLabelStaysReadableOnALightPicture) {
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString path = Write(QStringLiteral("white.png"), mainwnd::test::Encode(white, "png"));
    CMediaPlayer cell(kKindImage, path, true, false, &m_loader);
    RenderDecoded(cell);
    const QImage with = Render(cell, QStringLiteral("12/31 23:59"));
    const int h = QFontMetrics(CellFont()).height();
    // The narrow label's band, made 80 pixels wide and two pixels taller than the font, to take in
    // the drawn text.
    const QRect label(kX + 11, kY + 113 + (30 - h) / 2, 80, h + 2);
    int dark = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) dark += qGray(with.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10) << "white on white cannot be read";
}

}  // namespace
