/*
 * Shows every picture listed in the art catalog as a tile on one scrollable page. The catalog
 * table is compiled in through an include, and each entry's picture is loaded by id and type. The
 * role text is read at run time from the comments in the same catalog file. Layout places the
 * tiles in rows once, at construction. paintEvent draws each tile over a checkerboard with a
 * label, shown in red when the picture is missing or its size differs from the catalog's.
 */
#include <map>
#include <vector>

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>

#include "skin/render.h"

#include "gallery.h"

namespace {

struct CatalogEntry {
    const char* kind;
    int id;
    int width;
    int height;
};

// Each brace group in catalog.inc is taken as {kind, id, width, height}.
std::vector<CatalogEntry> Catalog() {
    return {
#include "art/catalog.inc"
    };
}

// The roles written beside each line of the catalog, for the labels.
std::map<int, QString> Roles() {
    // If the catalog file cannot be opened, the map stays empty and every role line is blank.
    std::map<int, QString> roles;
    QFile file(QStringLiteral(QUILLORY_ART_DIR "/catalog.inc"));
    if (!file.open(QIODevice::ReadOnly)) return roles;
    // Captures the id and whatever follows "//" on a catalog line. A repeated id keeps the last
    // line's text, and trimmed() also removes a trailing '\r'.
    static const QRegularExpression line(QStringLiteral("\\{\"(\\w+)\",\\s*(\\d+),.*//\\s*(.*)$"));
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (m.hasMatch()) roles[m.captured(2).toInt()] = m.captured(3).trimmed();
    }
    return roles;
}

// The catalog's kind, upper-cased, is the resource type passed to LoadPngResource, so "png"
// becomes "PNG".
QString TypeOf(const char* kind) { return QString::fromLatin1(kind).toUpper(); }

class PicturePage : public QWidget {
public:
    PicturePage() {
        const auto roles = Roles();
        for (const CatalogEntry& entry : Catalog()) {
            Tile tile;
            tile.entry = entry;
            LoadPngResource(static_cast<unsigned>(entry.id), TypeOf(entry.kind), &tile.image);
            const auto role = roles.find(entry.id);
            tile.role = role != roles.end() ? role->second : QString();
            m_tiles.push_back(tile);
        }
        // Laid out once at a fixed 1880-pixel width, whatever the window's size.
        Layout(1880);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x3a, 0x3d, 0x44));
        QFont small = font();
        small.setPointSize(7);
        painter.setFont(small);
        for (const Tile& tile : m_tiles) {
            DrawChecker(painter, tile.picture);
            if (!tile.image.isNull()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(tile.picture, tile.image);
            }
            // A catalog width of 0 turns off the size check for that entry.
            const bool sizeOk = tile.image.size() == QSize(tile.entry.width, tile.entry.height) ||
                                tile.entry.width == 0;
            painter.setPen(tile.image.isNull() || !sizeOk ? QColor(255, 90, 90)
                                                          : QColor(230, 230, 230));
            // For example "png 12  30×30"; a null image reports 0×0 and gets " MISSING" added.
            const QString label =
                QStringLiteral("%1 %2  %3×%4%5")
                    .arg(QLatin1String(tile.entry.kind))
                    .arg(tile.entry.id)
                    .arg(tile.image.width())
                    .arg(tile.image.height())
                    .arg(tile.image.isNull() ? QStringLiteral(" MISSING") : QString());
            painter.drawText(
                QRect(tile.picture.left(), tile.picture.bottom() + 2, tile.cell.width(), 12),
                Qt::AlignLeft, label);
            // The role goes on a second line, elided to the cell's width.
            painter.drawText(
                QRect(tile.picture.left(), tile.picture.bottom() + 13, tile.cell.width(), 12),
                Qt::AlignLeft,
                painter.fontMetrics().elidedText(tile.role, Qt::ElideRight, tile.cell.width()));
        }
    }

private:
    struct Tile {
        CatalogEntry entry;
        QImage image;
        QString role;
        QRect cell;
        QRect picture;
    };

    static void DrawChecker(QPainter& painter, const QRect& area) {
        const int step = 8;
        for (int y = area.top(); y <= area.bottom(); y += step)
            for (int x = area.left(); x <= area.right(); x += step) {
                // Squares are 8 pixels, and a square is dark when its column and row indices add
                // up to an even number, so the top-left one is dark. Squares at the right and
                // bottom edges are clipped to the area.
                const bool dark = ((x - area.left()) / step + (y - area.top()) / step) % 2 == 0;
                painter.fillRect(QRect(x, y, step, step).intersected(area),
                                 dark ? QColor(150, 150, 150) : QColor(200, 200, 200));
            }
    }

    // Rows of tiles; pictures larger than 220 × 220 are shown scaled down.
    void Layout(int width) {
        const int gap = 10;
        const int label = 26;
        int x = gap, y = gap, rowHeight = 0;
        for (Tile& tile : m_tiles) {
            // A missing picture keeps a 40 × 40 placeholder. Anything over 220 on either side is
            // scaled to fit 220 × 220 with its aspect kept, so 440 × 110 becomes 220 × 55.
            QSize shown = tile.image.isNull() ? QSize(40, 40) : tile.image.size();
            if (shown.width() > 220 || shown.height() > 220)
                shown.scale(220, 220, Qt::KeepAspectRatio);
            // Cells are at least 110 wide so labels have room, and 26 taller than the picture for
            // the two label lines.
            const QSize cell(qMax(shown.width(), 110), shown.height() + label);
            // A cell that would pass the right edge starts a new row below the tallest cell of the
            // current row.
            if (x + cell.width() > width) {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            tile.cell = QRect(QPoint(x, y), cell);
            tile.picture = QRect(QPoint(x, y), shown);
            x += cell.width() + gap;
            rowHeight = qMax(rowHeight, cell.height());
        }
        // The minimum height reaches the bottom of the last row, which is what gives the scroll
        // area something to scroll.
        setMinimumSize(width, y + rowHeight + gap);
    }

    std::vector<Tile> m_tiles;
};

}  // namespace

QWidget* MakePicturePage() {
    // The scroll area takes ownership of the page; only the scroll area is returned to the caller.
    auto* scroll = new QScrollArea;
    scroll->setWidget(new PicturePage);
    return scroll;
}
