/*
 * Draws named symbols as single filled vector shapes, for callers that pass a QPainter, a box and
 * a tint to drawSymbolGlyph. Each symbol is a lambda in one static table. The lambda builds a
 * QPainterPath on the 24 × 24 grid from the small helpers above it. Strokes are first turned into
 * areas by stroked(), so even outline symbols are painted with one fillPath call. Cut-outs and
 * gaps come from path union, subtraction and intersection, never from painting over in a
 * background colour. drawSymbolGlyph looks the name up, builds the path on every call and maps the
 * grid onto the box.
 */
#include <functional>

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/symbol.h"

// Hand-made glyphs for symbols the icon theme lacks, drawn on a 24 × 24 grid
// in one colour, strokes for outline symbols and fills for ".fill" ones.
namespace orvel::app {
namespace {

constexpr double strokeWidth = 2.2;

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRect(QRectF rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The subpath is closed, so stroking it also draws the last edge back to the first point, with a
// round join there.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// Left open, so when stroked the two ends get round caps instead of being joined to each other.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

// Angles follow Qt's convention: degrees counter-clockwise from three o'clock, so a negative sweep
// runs clockwise on screen. arcMoveTo puts the current point on the arc's start first; otherwise
// arcTo would begin with a line from the origin.
QPainterPath arc(QPointF centre, double radius, double startDegrees, double sweepDegrees) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweepDegrees);
    return path;
}

// A closed outline turned into an area as wide as a stroke.
QPainterPath stroked(const QPainterPath& path, double width = strokeWidth) {
    // The result is an area of the given width centred on the path, with round ends and corners,
    // so it can be filled and combined with other areas like any shape.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Three overlapping circles make the puffs, and a rounded bar from y 13 to 18.5 gives a flat base.
// It is filled for the .fill symbols and stroked for outlines.
QPainterPath cloud() {
    QPainterPath path = circle({8, 14}, 4.5).united(circle({13, 10.5}, 5.5)).united(circle({17.5, 14.5}, 4));
    return path.united(roundedRect(QRectF(3.5, 13, 18, 5.5), 2.75));
}

// The bar covers the top 62 % of `height` and the dot sits at the bottom. For height 15 from y 4,
// the bar ends at 13.3, plus its 1.1 round cap, and the dot is at y 19. It is drawn on its own or
// cut out of filled shapes.
QPainterPath exclamation(QPointF top, double height) {
    QPainterPath bar = stroked(polyline({top, top + QPointF(0, height * 0.62)}));
    return bar.united(circle(top + QPointF(0, height), 1.4));
}

// A head circle over a half-dome body whose flat base lies 11 × scale below the head's centre and
// spans 14 × scale. The cubic's control points, 7 × scale above the ends, make the shoulders. At
// scale 1.15 from y 7.5, the base is at about y 20.15.
QPainterPath person(QPointF head, double scale) {
    QPainterPath path = circle(head, 3.6 * scale);
    QPainterPath body;
    const QPointF base = head + QPointF(0, 11 * scale);
    body.moveTo(base + QPointF(-7 * scale, 0));
    body.cubicTo(base + QPointF(-7 * scale, -7 * scale), base + QPointF(7 * scale, -7 * scale),
                 base + QPointF(7 * scale, 0));
    body.closeSubpath();
    return path.united(body);
}

// Folder outline with a tab along the top left and corners rounded by quadratic curves of radius
// 2. It is stroked for "folder" and filled for "folder.fill".
QPainterPath folderShape() {
    QPainterPath path;
    path.moveTo(2.5, 6.5);
    path.quadTo(2.5, 4.5, 4.5, 4.5);
    path.lineTo(9, 4.5);
    path.lineTo(11, 6.5);
    path.lineTo(19.5, 6.5);
    path.quadTo(21.5, 6.5, 21.5, 8.5);
    path.lineTo(21.5, 17.5);
    path.quadTo(21.5, 19.5, 19.5, 19.5);
    path.lineTo(4.5, 19.5);
    path.quadTo(2.5, 19.5, 2.5, 17.5);
    path.closeSubpath();
    return path;
}

// A sheet 14 wide and 20 tall whose top right corner is cut on the diagonal from (14, 2) to (19,
// 7).
QPainterPath page() {
    QPainterPath path;
    path.moveTo(5, 4);
    path.quadTo(5, 2, 7, 2);
    path.lineTo(14, 2);
    path.lineTo(19, 7);
    path.lineTo(19, 20);
    path.quadTo(19, 22, 17, 22);
    path.lineTo(7, 22);
    path.quadTo(5, 22, 5, 20);
    path.closeSubpath();
    return path;
}

// The triangle has its tip at the origin and its base 4.5 behind it on −x, so it points along +x.
// The transform rotates it clockwise on screen by angleDegrees, since y grows down, and then moves
// the tip to `tip`. For −90° at (8, 3), the base corners land at (11.5, 7.5) and (4.5, 7.5): an
// arrow pointing up.
QPainterPath arrowHead(QPointF tip, double angleDegrees) {
    QTransform turn;
    turn.translate(tip.x(), tip.y());
    turn.rotate(angleDegrees);
    return turn.map(polygon({{0, 0}, {-4.5, 3.5}, {-4.5, -3.5}}));
}

// The same line, from (4, 3) to (20, 21), along which the .slash symbols first cut a wider band.
QPainterPath slash() { return stroked(polyline({{4, 3}, {20, 21}})); }

using Glyph = std::function<QPainterPath()>;

// Built once, on the first call, as a function-local static, and kept for the program's life. Only
// the recipes are stored: each entry builds its path again whenever it is invoked.
const QHash<QString, Glyph>& glyphs() {
    static const QHash<QString, Glyph> table{
        {"checkmark",
         [] {
             return stroked(polyline({{5, 12.5}, {10, 17.5}, {19, 7}}), 2.6);
         }},
        {"arrow.up",
         [] {
             return stroked(polyline({{12, 20}, {12, 4}}))
                 .united(stroked(polyline({{5.5, 10.5}, {12, 4}, {18.5, 10.5}})));
         }},
        {"arrow.down",
         [] {
             return stroked(polyline({{12, 4}, {12, 20}}))
                 .united(stroked(polyline({{5.5, 13.5}, {12, 20}, {18.5, 13.5}})));
         }},
        {"arrow.clockwise",
         [] {
             // The arc starts at 80°, just right of the top near (13.3, 5.6), and runs 310°
             // clockwise, leaving a 50° gap. The arrowhead sits at that start.
             return stroked(arc({12, 13}, 7.5, 80, -310)).united(arrowHead({13.5, 5.5}, 0));
         }},
        {"arrow.triangle.2.circlepath",
         [] {
             // Two 150° arcs on the same circle: the upper runs clockwise from 160° to 10°, the
             // lower from −20° to −170°. This leaves 30° gaps at left and right, where the
             // arrowheads sit.
             QPainterPath upper = stroked(arc({12, 12}, 7.5, 160, -150)).united(arrowHead({18.8, 9}, 75));
             QPainterPath lower = stroked(arc({12, 12}, 7.5, -20, -150)).united(arrowHead({5.2, 15}, -105));
             return upper.united(lower);
         }},
        {"arrow.triangle.branch",
         [] {
             QPainterPath path = stroked(polyline({{8, 21}, {8, 4}}));
             path = path.united(stroked(polyline({{8, 14}, {16, 8}, {16, 4}})));
             return path.united(arrowHead({8, 3}, -90)).united(arrowHead({16, 3}, -90));
         }},
        {"exclamationmark",
         [] {
             return exclamation({12, 4}, 15);
         }},
        {"exclamationmark.triangle.fill",
         [] {
             // With round joins, the width-2 stroke reaches 1 unit outside the triangle, so
             // uniting it with the filled triangle rounds the corners. The mark is then cut out,
             // so it shows through.
             QPainterPath triangle = stroked(polygon({{12, 3.5}, {21, 19.5}, {3, 19.5}}), 2)
                                         .united(polygon({{12, 3.5}, {21, 19.5}, {3, 19.5}}));
             return triangle.subtracted(exclamation({12, 8.5}, 8.5));
         }},
        {"pause.fill",
         [] { return roundedRect(QRectF(5.5, 4.5, 4.5, 15), 1.2).united(roundedRect(QRectF(14, 4.5, 4.5, 15), 1.2)); }},
        {"play.fill",
         [] {
             // The same trick as the warning triangle: the 1.5 stroke rounds the filled triangle's
             // corners.
             return stroked(polygon({{7, 4.5}, {19.5, 12}, {7, 19.5}}), 1.5)
                 .united(polygon({{7, 4.5}, {19.5, 12}, {7, 19.5}}));
         }},
        {"wifi.slash",
         [] {
             // Three 80° arcs, from 50° to 130°, around the dot at (12, 19); the widest has radius
             // 14.
             QPainterPath path = stroked(arc({12, 19}, 14, 50, 80)).united(stroked(arc({12, 19}, 9.5, 50, 80)));
             path = path.united(stroked(arc({12, 19}, 5, 50, 80))).united(circle({12, 19}, 1.6));
             // A 5-wide band along the slash line is cut from the arcs, then the 2.2-wide slash is
             // added back. This leaves a gap of (5 − 2.2) / 2 = 1.4 on each side of the slash.
             return path.subtracted(stroked(polyline({{4, 3}, {20, 21}}), 5)).united(slash());
         }},
        {"person.fill",
         [] {
             return person({12, 7.5}, 1.15);
         }},
        {"person.3.fill",
         [] {
             // The two side figures are smaller and the middle one sits higher. All three are
             // united, so where they overlap they merge into one area.
             return person({5.5, 9}, 0.7).united(person({18.5, 9}, 0.7)).united(person({12, 7}, 0.95));
         }},
        {"person.crop.circle",
         [] {
             // The figure is intersected with the ring's inner disc, so nothing of it can reach
             // past the circle.
             return stroked(circle({12, 12}, 9.5), 1.8)
                 .united(person({12, 9.5}, 0.75).intersected(circle({12, 12}, 9.5)));
         }},
        {"person.crop.circle.badge.questionmark",
         [] {
             QPainterPath base =
                 stroked(circle({11, 12}, 8.5), 1.8).united(person({11, 10}, 0.65).intersected(circle({11, 12}, 8.5)));
             // Clears a disc of radius 5.5 around the badge, so the question mark stands apart
             // from the ring and figure.
             base = base.subtracted(circle({18.5, 17.5}, 5.5));
             // The hook is an arc of radius 2 that starts at 180° (left) and runs 250° clockwise
             // over the top and down past the right. The dot sits below it at y 21.
             QPainterPath mark = stroked(arc({18.5, 16}, 2, 180, -250), 1.5).united(circle({18.5, 21}, 0.9));
             return base.united(mark);
         }},
        {"folder", [] { return stroked(folderShape(), 1.8); }},
        {"folder.fill", [] { return folderShape(); }},
        {"globe",
         [] {
             QPainterPath path = stroked(circle({12, 12}, 9), 1.8);
             QPainterPath meridian;
             // An ellipse with radii 4 across and 9 down: the meridian, stroked narrower than the
             // rim.
             meridian.addEllipse(QPointF(12, 12), 4, 9);
             path = path.united(stroked(meridian, 1.6));
             return path.united(stroked(polyline({{3, 12}, {21, 12}}), 1.6));
         }},
        {"ellipsis.circle",
         [] {
             return stroked(circle({12, 12}, 9.5), 1.8)
                 .united(circle({7.5, 12}, 1.5))
                 .united(circle({12, 12}, 1.5))
                 .united(circle({16.5, 12}, 1.5));
         }},
        {"photo.fill",
         [] {
             QPainterPath frame = roundedRect(QRectF(2.5, 4.5, 19, 15), 2.5);
             QPainterPath scene = polygon({{4.5, 18}, {10, 11}, {14, 15.5}, {16, 13.5}, {19.5, 18}});
             // The hills and the sun are subtracted, so they show as holes in the filled frame.
             return frame.subtracted(scene).subtracted(circle({16, 9}, 1.8));
         }},
        {"music.note",
         [] {
             QPainterPath head;
             head.addEllipse(QPointF(8.5, 18), 3.5, 2.8);
             QPainterPath stem = roundedRect(QRectF(10.6, 3.5, 2, 15), 0.5);
             return head.united(stem).united(polygon({{12, 3.5}, {18.5, 6}, {18.5, 9.5}, {12, 7.5}}));
         }},
        {"archivebox.fill",
         [] {
             QPainterPath lid = roundedRect(QRectF(2.5, 3.5, 19, 5), 1.2);
             QPainterPath box = roundedRect(QRectF(4, 9.5, 16, 11), 1.5);
             // The handle slot is cut from the lid and box after they are united.
             return lid.united(box).subtracted(roundedRect(QRectF(9, 12, 6, 2), 1));
         }},
        {"doc.fill",
         [] {
             // Removing the triangle under the diagonal empties the whole square from (14, 2) to
             // (19, 7), leaving a notch in the top right corner.
             return page().subtracted(polygon({{14, 2}, {14, 7}, {19, 7}}));
         }},
        {"doc.text.fill",
         [] {
             QPainterPath sheet = page().subtracted(polygon({{14, 2}, {14, 7}, {19, 7}}));
             // Three slots, 8 wide and 1.6 tall, at y 11, 14.5 and 18, cut out one after another.
             for (const double y : {11.0, 14.5, 18.0}) sheet = sheet.subtracted(roundedRect(QRectF(8, y, 8, 1.6), 0.8));
             return sheet;
         }},
        {"chevron.left.forwardslash.chevron.right",
         [] {
             QPainterPath path = stroked(polyline({{7, 7}, {2.5, 12}, {7, 17}}));
             path = path.united(stroked(polyline({{17, 7}, {21.5, 12}, {17, 17}})));
             return path.united(stroked(polyline({{14, 4.5}, {10, 19.5}})));
         }},
        {"xmark",
         [] {
             return stroked(polyline({{6, 6}, {18, 18}})).united(stroked(polyline({{18, 6}, {6, 18}})));
         }},
        {"magnifyingglass",
         [] {
             // The handle is stroked at 2.8, heavier than the ring.
             return stroked(circle({10, 10}, 6.5)).united(stroked(polyline({{15, 15}, {20.5, 20.5}}), 2.8));
         }},
        {"clock.arrow.circlepath",
         [] {
             // The arc of radius 8.5 starts at 200°, lower left near (5, 14.9), and runs 330°
             // clockwise. The arrowhead, turned 100° so it points down and slightly left, sits at
             // that start. The polyline draws both hands, meeting at the centre (13, 12).
             QPainterPath path = stroked(arc({13, 12}, 8.5, 200, -330), 1.8).united(arrowHead({4.6, 14.5}, 100));
             return path.united(stroked(polyline({{13, 7.5}, {13, 12}, {16.5, 14}}), 1.8));
         }},
        {"gearshape",
         [] {
             QPainterPath teeth;
             // Eight teeth, one every 45°. Each is a 4 × 5 rounded rectangle lying 10.5 to 5.5
             // above the origin, rotated and then moved to the centre, so tooth 0 points straight
             // up and spans y 1.5 to 6.5.
             for (int tooth = 0; tooth < 8; ++tooth) {
                 QTransform turn;
                 turn.translate(12, 12);
                 turn.rotate(tooth * 45.0);
                 teeth = teeth.united(turn.map(roundedRect(QRectF(-2, -10.5, 4, 5), 1)));
             }
             // The body disc of radius 7.5 overlaps each tooth's inner 2 units, so they merge; the
             // hole of radius 3 is cut last.
             return teeth.united(circle({12, 12}, 7.5)).subtracted(circle({12, 12}, 3));
         }},
        {"info.circle",
         [] {
             return stroked(circle({12, 12}, 9.5), 1.8)
                 .united(roundedRect(QRectF(11, 10.5, 2, 7), 0.8))
                 .united(circle({12, 7.5}, 1.3));
         }},
        {"icloud", [] { return stroked(cloud(), 1.8); }},
        {"icloud.fill", [] { return cloud(); }},
        {"icloud.slash",
         [] {
             // The same cut band and added slash as "wifi.slash".
             return stroked(cloud(), 1.8).subtracted(stroked(polyline({{4, 3}, {20, 21}}), 5)).united(slash());
         }},
        {"exclamationmark.icloud",
         [] {
             return cloud().subtracted(exclamation({13, 9.5}, 7.5));
         }},
        {"icloud.and.arrow.up",
         [] {
             QPainterPath arrow =
                 stroked(polyline({{13, 17}, {13, 10}})).united(stroked(polyline({{10, 12.5}, {13, 9.5}, {16, 12.5}})));
             // A 5-wide band from y 8 to 17 clears the cloud's outline where the arrow crosses it,
             // so the outline breaks around the arrow.
             return stroked(cloud(), 1.8).subtracted(stroked(polyline({{13, 17}, {13, 8}}), 5)).united(arrow);
         }},
        {"icloud.and.arrow.down",
         [] {
             QPainterPath arrow =
                 stroked(polyline({{13, 9}, {13, 16.5}})).united(stroked(polyline({{10, 14}, {13, 17}, {16, 14}})));
             // Like the up arrow, but the cleared band runs from y 8 to 18.
             return stroked(cloud(), 1.8).subtracted(stroked(polyline({{13, 8}, {13, 18}}), 5)).united(arrow);
         }},
        {"icloud.and.arrow.down.fill",
         [] {
             QPainterPath arrow = stroked(polyline({{13, 9.5}, {13, 16}}), 1.8)
                                      .united(stroked(polyline({{10.5, 13.5}, {13, 16}, {15.5, 13.5}}), 1.8));
             // The arrow is cut out of the filled cloud, so whatever lies behind shows through it.
             return cloud().subtracted(arrow);
         }},
    };
    return table;
}

}  // namespace

// An unknown name falls back to a filled circle of radius 5 at the grid's centre rather than
// drawing nothing.
void drawSymbolGlyph(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& tint) {
    const auto glyph = glyphs().constFind(symbol);
    const QPainterPath path = glyph != glyphs().constEnd() ? (*glyph)() : circle({12, 12}, 5);
    // One scale from the shorter side keeps the glyph's proportions. An 18 × 30 box gives 0.75 and
    // an 18-pixel glyph centred in it.
    const double scale = std::min(box.width(), box.height()) / 24.0;
    // save and restore keep the antialiasing hint and the transforms from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A point is mapped by the last call first: moved by −12, then scaled, then placed at the box
    // centre. So grid point (12, 12) lands on box.center().
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-12, -12);
    painter.fillPath(path, tint);
    painter.restore();
}

}  // namespace orvel::app
