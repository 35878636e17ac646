// Draws the application icon: a telephone handset over the keyboard of a text telephone, on a
// rounded square.
//   draw_icon ICON_FOLDER PROGRAM_FOLDER
// ICON_FOLDER receives hicolor/SIZE/apps/velloran.png for every size a desktop asks for and
// hicolor/scalable/apps/velloran.svg; PROGRAM_FOLDER receives velloran.png, the window's icon.
// The shapes are filled paths only, described once: the PNGs and the SVG are drawn from the
// same paths, and nothing depends on an installed font.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <vector>

namespace {

// The drawing's own coordinates; every output is scaled from this square.
constexpr double kUnits = 64;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The size of the program folder's copy: large enough for any window decoration.
constexpr int kWindowIconSize = 256;

struct Shape {
    QPainterPath path;
    QColor colour;
};

std::vector<Shape> iconShapes() {
    const QColor teal(0x1f, 0x6f, 0x8b), light(0xe8, 0xf4, 0xf8), accent(0xf2, 0xa5, 0x41);
    std::vector<Shape> shapes;

    QPainterPath tile;
    tile.addRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
    shapes.push_back({tile, teal});

    // The handset: a curved grip joining an ear cup and a mouth cup.
    QPainterPath grip;
    grip.moveTo(16, 19);
    grip.cubicTo(22, 7, 42, 7, 48, 19);
    QPainterPathStroker stroker;
    stroker.setWidth(6);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath handset = stroker.createStroke(grip);
    for (double x : {9.0, 43.0}) {
        QPainterPath cup;
        cup.addRoundedRect(QRectF(x, 16, 12, 9), 3.5, 3.5);
        handset = handset.united(cup);
    }
    shapes.push_back({handset.simplified(), light});

    // Two rows of keys and a space bar: the text telephone's keyboard.
    QPainterPath keys;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i)
            keys.addRoundedRect(QRectF(11 + i * 9, 31 + row * 8, 6.5, 6), 1.5, 1.5);
    shapes.push_back({keys, light});
    QPainterPath spaceBar;
    spaceBar.addRoundedRect(QRectF(19, 47, 26, 5.5), 1.5, 1.5);
    shapes.push_back({spaceBar, accent});
    return shapes;
}

bool drawPng(const std::vector<Shape>& shapes, int size, const QString& path) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / kUnits, size / kUnits);
        p.setPen(Qt::NoPen);
        for (const Shape& s : shapes) {
            p.setBrush(s.colour);
            p.drawPath(s.path);
        }
    }
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

// The path's outline in SVG's path syntax; Qt's curves are cubic, as SVG's C command.
QString svgPathData(const QPainterPath& path) {
    QString d;
    QTextStream out(&d);
    out.setRealNumberPrecision(4);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out << (i ? " M" : "M") << e.x << ' ' << e.y;
        } else if (e.isLineTo()) {
            out << " L" << e.x << ' ' << e.y;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            out << " C" << e.x << ' ' << e.y << ' ' << c2.x << ' ' << c2.y << ' ' << end.x << ' '
                << end.y;
            i += 2;
        }
    }
    return d;
}

bool writeSvg(const std::vector<Shape>& shapes, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kUnits << "\" height=\""
        << kUnits << "\" viewBox=\"0 0 " << kUnits << ' ' << kUnits << "\">\n";
    for (const Shape& s : shapes) {
        // No shape has a hole or overlapping parts, so SVG's fill rule draws what Qt's does.
        out << "  <path fill=\"" << s.colour.name() << "\" d=\"" << svgPathData(s.path) << "\"/>\n";
    }
    out << "</svg>\n";
    out.flush();
    return file.error() == QFile::NoError;
}

bool report(bool ok, const QString& path) {
    if (!ok)
        std::fprintf(stderr, "draw_icon: could not write %s\n", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_icon ICON_FOLDER PROGRAM_FOLDER\n");
        return 2;
    }
    const QString icons = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const std::vector<Shape> shapes = iconShapes();
    bool ok = true;
    for (int size : kSizes) {
        const QString path = QString("%1/hicolor/%2x%2/apps/velloran.png").arg(icons).arg(size);
        ok = report(drawPng(shapes, size, path), path) && ok;
    }
    const QString svg = icons + "/hicolor/scalable/apps/velloran.svg";
    ok = report(writeSvg(shapes, svg), svg) && ok;
    const QString windowIcon = program + "/velloran.png";
    ok = report(drawPng(shapes, kWindowIconSize, windowIcon), windowIcon) && ok;
    return ok ? 0 : 1;
}
