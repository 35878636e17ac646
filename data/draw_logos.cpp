// Draws the two pictures of the About window into a folder:
//   draw_logos FOLDER
// velloran-logo.png: a speech bubble holding a "V" over a row of keys (the program);
// voicemail-logo.png: a telephone handset over a cassette (the voicemail system).
// Drawn with paths only, so the result depends on no installed font. The PNGs are kept in
// data/; this program is built on demand (target draw_logos) when they are to be redrawn.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

constexpr int kSize = 96;

QImage canvas() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void drawProgramLogo(QPainter& p) {
    const QColor teal(0x1f, 0x6f, 0x8b), light(0xe8, 0xf4, 0xf8), accent(0xf2, 0xa5, 0x41);
    // The bubble with its tail at the bottom left.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(6, 6, 84, 66), 16, 16);
    QPainterPath tail;
    tail.moveTo(20, 66);
    tail.lineTo(14, 90);
    tail.lineTo(40, 68);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(teal);
    p.drawPath(bubble.united(tail));

    // The "V", a chevron of two strokes.
    QPainterPath v;
    v.moveTo(30, 14);
    v.lineTo(41, 14);
    v.lineTo(48, 36);
    v.lineTo(55, 14);
    v.lineTo(66, 14);
    v.lineTo(53, 46);
    v.lineTo(43, 46);
    v.closeSubpath();
    p.setBrush(light);
    p.drawPath(v);

    // A row of keys and a space bar: the text telephone's keyboard.
    p.setBrush(light);
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(17 + i * 10.5, 51, 8, 7), 1.5, 1.5);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(30, 61, 36, 5), 1.5, 1.5);
}

void drawVoicemailLogo(QPainter& p) {
    const QColor navy(0x2b, 0x3a, 0x67), tape(0x5b, 0x8c, 0x5a), light(0xf4, 0xf1, 0xe8);

    // The cassette: a body, a label window and two reels.
    p.setPen(Qt::NoPen);
    p.setBrush(tape);
    p.drawRoundedRect(QRectF(10, 46, 76, 44), 6, 6);
    p.setBrush(light);
    p.drawRoundedRect(QRectF(20, 54, 56, 22), 4, 4);
    p.setBrush(tape);
    for (double x : {35.0, 61.0}) {
        p.drawEllipse(QPointF(x, 65), 7, 7);
    }
    p.setBrush(light);
    for (double x : {35.0, 61.0})
        p.drawEllipse(QPointF(x, 65), 2.5, 2.5);
    p.setBrush(tape.darker(130));
    QPainterPath foot;
    foot.moveTo(28, 90);
    foot.lineTo(32, 82);
    foot.lineTo(64, 82);
    foot.lineTo(68, 90);
    foot.closeSubpath();
    p.drawPath(foot);

    // The handset above it: a curved grip with an ear cup and a mouth cup.
    QPainterPath grip;
    grip.moveTo(18, 30);
    grip.cubicTo(30, 8, 66, 8, 78, 30);
    QPen stroke(navy, 9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    p.drawPath(grip);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    for (double x : {12.0, 68.0})
        p.drawRoundedRect(QRectF(x, 26, 16, 14), 5, 5);
}

bool draw(const QString& path, void (*painter)(QPainter&)) {
    QImage image = canvas();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        painter(p);
    }
    const bool ok = image.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_logos FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = draw(folder + "/velloran-logo.png", drawProgramLogo);
    ok = draw(folder + "/voicemail-logo.png", drawVoicemailLogo) && ok;
    return ok ? 0 : 1;
}
