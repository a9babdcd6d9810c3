/*
 * Draws the program's small pictures with QPainter rather than loading image files: each index
 * gets a figure laid out in a 16 by 16 logical square and scaled to the requested pixel size on a
 * transparent pixmap. picture() picks a palette for the index and hands it to draw(), which
 * switches on the index and builds most figures from the shared helpers person(), document() and
 * clock(). images() collects one picture per index from 0 to Count - 1, and applicationIcon()
 * reuses document() and clock() with fixed colours of its own. The coloured look gives each index
 * its own accent; the plain look gives every index the same light-on-blue colours.
 */
#include "ImageLists.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ImageLists {

namespace {

// The four roles every figure draws with: ink for outlines, fill and accent for shaded parts,
// paper for light surfaces such as a page or a clock face.
struct Palette {
    QColor ink, fill, accent, paper;
};

Palette paletteFor(bool coloured, int index)
{
    // The plain look sits on the dark blue bands: light outlines over a mid-blue paper, so that
    // a clock face or a calendar page keeps its drawing instead of turning into a white shape.
    if (!coloured)
        return { QColor(246, 248, 252), QColor(150, 170, 210), QColor(205, 218, 240), QColor(62, 84, 140) };
    // One accent per index, read with the index that picture() has clamped to 0 .. Count - 1; fill
    // is the accent made 30 percent lighter, with dark ink on white paper.
    static const QColor accents[Count] = { QColor(40, 110, 200), QColor(40, 140, 90), QColor(200, 120, 30), QColor(130, 70, 160),
        QColor(200, 50, 50), QColor(200, 50, 50), QColor(230, 170, 20), QColor(210, 150, 110), QColor(230, 110, 140),
        QColor(110, 120, 140), QColor(60, 60, 70), QColor(150, 90, 40), QColor(40, 110, 200), QColor(40, 110, 200) };
    return { QColor(40, 45, 60), accents[index].lighter(130), accents[index], Qt::white };
}

void person(QPainter& p, QPointF at, qreal s, const QColor& fill, const QColor& ink)
{
    p.setPen(QPen(ink, 0.8));
    p.setBrush(fill);
    p.drawEllipse(QPointF(at.x(), at.y() - 2.6 * s), 2.2 * s, 2.2 * s);
    QPainterPath body;
    // The body rises from 4.5 s below the anchor to a peak 0.2 s above it and the head sits 2.6 s
    // above, so s scales the whole person around the anchor.
    body.moveTo(at.x() - 3.8 * s, at.y() + 4.5 * s);
    body.quadTo(at.x() - 3.8 * s, at.y() - 0.2 * s, at.x(), at.y() - 0.2 * s);
    body.quadTo(at.x() + 3.8 * s, at.y() - 0.2 * s, at.x() + 3.8 * s, at.y() + 4.5 * s);
    body.closeSubpath();
    p.drawPath(body);
}

void document(QPainter& p, const Palette& c, bool lines)
{
    QPainterPath page;
    // A page whose top right corner is cut from (10, 1.5) to (13, 4.5); the two lines after the
    // fill draw the fold.
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13, 4.5);
    page.lineTo(13, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(c.ink, 1));
    p.setBrush(c.paper);
    p.drawPath(page);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
    if (lines) {
        p.setPen(QPen(c.accent, 1));
        // Ruled lines at y = 7, 9 and 11; the next step, 13, is past 12.5, so there are always
        // three.
        for (qreal y = 7; y <= 12.5; y += 2)
            p.drawLine(QPointF(5.5, y), QPointF(11, y));
    }
}

void clock(QPainter& p, const Palette& c, QPointF centre, qreal r)
{
    p.setPen(QPen(c.ink, 1));
    p.setBrush(c.paper);
    p.drawEllipse(centre, r, r);
    // Two hands from the centre, one straight up at 0.7 r and one to the lower right; round caps
    // soften their ends at this size.
    p.setPen(QPen(c.accent, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -r * 0.7));
    p.drawLine(centre, centre + QPointF(r * 0.55, r * 0.2));
}

void draw(QPainter& p, int index, const Palette& c)
{
    switch (index) {
    case Employees:
        // The two smaller people are drawn first so that the larger, lower one in front overlaps
        // them.
        person(p, QPointF(5, 8.5), 0.8, c.fill.darker(110), c.ink);
        person(p, QPointF(11, 8.5), 0.8, c.fill.darker(110), c.ink);
        person(p, QPointF(8, 10), 1.0, c.fill, c.ink);
        break;
    case Projects:
        document(p, c, true);
        break;
    case Activities:
        document(p, c, false);
        p.setPen(QPen(c.accent, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 9), QPointF(7.5, 11.5));
        p.drawLine(QPointF(7.5, 11.5), QPointF(11, 6.5));
        break;
    case ProjectActivities:
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.fill);
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
        p.setBrush(c.accent);
        p.drawRect(QRectF(2.5, 1.5, 3, 13));
        p.setBrush(c.paper);
        // Rings at y = 3.5, 7 and 10.5 on the coloured spine; 14 fails the test, so there are
        // three.
        for (qreal y = 3.5; y < 14; y += 3.5)
            p.drawEllipse(QPointF(4, y), 0.9, 0.9);
        break;
    case Timesheets: // a sheet of entries with the clock of the hours spent
        document(p, c, true);
        clock(p, c, QPointF(10.5, 10.5), 4.2);
        break;
    case Calendar: { // a month page: rings, a coloured heading, the days in a grid, one marked
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.paper);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(c.accent);
        p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
        p.setPen(QPen(c.ink, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 1), QPointF(4.5, 3.5));
        p.drawLine(QPointF(11.5, 1), QPointF(11.5, 3.5));
        p.setPen(Qt::NoPen);
        // Three rows of four day cells, stepping 2.8 across and 2.3 down; only the cell at row 1,
        // column 2, at (8.6, 9.6), takes the accent.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) {
                p.setBrush(r == 1 && k == 2 ? c.accent : c.ink);
                p.drawRect(QRectF(3 + k * 2.8, 7.3 + r * 2.3, 1.6, 1.4));
            }
        break;
    }
    case Add: {
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.accent);
        QPolygonF pencil { QPointF(3, 13), QPointF(4, 10), QPointF(11.5, 2.5), QPointF(13.5, 4.5), QPointF(6, 12) };
        p.drawPolygon(pencil);
        p.setBrush(c.paper);
        p.drawPolygon(QPolygonF { QPointF(3, 13), QPointF(4, 10), QPointF(6, 12) });
        break;
    }
    case Edit: {
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.fill);
        p.drawRoundedRect(QRectF(2, 7, 7, 7), 2.5, 2.5); // the hand
        p.setBrush(c.accent.darker(120));
        QPolygonF pen { QPointF(6, 10), QPointF(13, 2.5), QPointF(14.5, 4), QPointF(7.5, 11.5) };
        p.drawPolygon(pen);
        p.setPen(QPen(c.accent, 1));
        p.drawLine(QPointF(9, 14.5), QPointF(14.5, 14.5));
        break;
    }
    case Delete: {
        p.save();
        // Drawn around the centre and tilted by 35 degrees; restore() undoes the translation and
        // rotation afterwards.
        p.translate(8, 8);
        p.rotate(-35);
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.accent);
        p.drawRoundedRect(QRectF(-6, -3, 8, 6), 1, 1);
        p.setBrush(c.paper);
        p.drawRoundedRect(QRectF(2, -3, 4, 6), 1, 1);
        p.restore();
        break;
    }
    case SystemParameters: {
        auto gear = [&](QPointF at, qreal r, int teeth) {
            QPainterPath path;
            // Alternating outer points at r and inner points at 0.72 r, one every pi / teeth
            // radians: 8 teeth give 16 points 22.5 degrees apart.
            for (int i = 0; i < teeth * 2; ++i) {
                const qreal a = M_PI * i / teeth;
                const qreal rr = i % 2 ? r * 0.72 : r;
                const QPointF pt = at + QPointF(qCos(a) * rr, qSin(a) * rr);
                // The first point starts the path; every later one extends it.
                i ? path.lineTo(pt) : path.moveTo(pt);
            }
            path.closeSubpath();
            p.setPen(QPen(c.ink, 0.8));
            p.setBrush(c.fill);
            p.drawPath(path);
            p.setBrush(c.paper);
            p.drawEllipse(at, r * 0.3, r * 0.3);
        };
        gear(QPointF(6, 6.5), 5, 8);
        gear(QPointF(11.5, 11.5), 3.6, 6);
        break;
    }
    case Find:
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.accent);
        p.drawRoundedRect(QRectF(1.5, 5, 5.5, 8), 2, 2);
        p.drawRoundedRect(QRectF(9, 5, 5.5, 8), 2, 2);
        p.drawRect(QRectF(6.5, 6.5, 3, 3));
        p.setBrush(c.paper);
        p.drawEllipse(QPointF(4.25, 11), 1.6, 1.6);
        p.drawEllipse(QPointF(11.75, 11), 1.6, 1.6);
        break;
    case Quit:
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.paper);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setBrush(c.accent);
        p.drawPolygon(QPolygonF { QPointF(3.5, 1.5), QPointF(9, 3.5), QPointF(9, 15), QPointF(3.5, 14.5) });
        p.setBrush(c.ink);
        p.drawEllipse(QPointF(7.8, 8.5), 0.7, 0.7);
        break;
    case Unused:
    case Help: {
        // Both draw a centred question mark; Unused puts a smaller one, 11 px against 15, in paper
        // colour on an accent disc.
        if (index == Unused) {
            p.setPen(QPen(c.ink, 1));
            p.setBrush(c.accent);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        }
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(index == Unused ? 11 : 15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(index == Unused ? c.paper : c.accent);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    // An index without a figure leaves the pixmap transparent.
    default: break;
    }
}

} // namespace

QPixmap picture(int index, bool coloured, int size)
{
    QPixmap pm(size, size);
    // Filled first because a new QPixmap's content is undefined.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the scale is 2, so the grid point (8, 8) lands on pixel (16, 16).
    p.scale(size / 16.0, size / 16.0);
    // Only the palette lookup uses the clamped index; draw() gets the raw index and falls to its
    // default when it is out of range.
    draw(p, index, paletteFor(coloured, qBound(0, index, int(Count) - 1)));
    return pm;
}

QList<QPixmap> images(bool coloured)
{
    QList<QPixmap> out;
    // In index order, so position i of the list holds picture i.
    for (int i = 0; i < Count; ++i)
        out << picture(i, coloured);
    return out;
}

QIcon applicationIcon()
{
    QIcon icon;
    // One pixmap per common icon size, each drawn from the same 16-unit figure, so the icon has a
    // rendering made for each size.
    for (int size : { 16, 32, 48, 64 }) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        const Palette c { QColor(30, 40, 70), QColor(255, 230, 120), QColor(200, 60, 40), Qt::white };
        document(p, c, true);
        // The clock gets blue hands and a yellow face of its own over the page's palette.
        clock(p, Palette { c.ink, c.fill, QColor(40, 90, 180), QColor(255, 240, 170) }, QPointF(10.5, 10.5), 4.5);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace ImageLists
