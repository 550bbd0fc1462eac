// Writes the program icon for the icon theme: tarnevik.svg and tarnevik-<size>.png, drawn by
// the same code as the window's icon.
//   makeicons OUTPUT_FOLDER SIZE...

#include "controls/pictures.h"

#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "Aufruf: makeicons ZIELORDNER GRÖSSE...\n");
        return 2;
    }
    const QDir out(args[0]);
    if (!QDir().mkpath(out.path()))
        return 1;
    for (const QString &arg : args.mid(1)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "Ungültige Größe: %s\n", qPrintable(arg));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(size / 100.0, size / 100.0);
            PaintProgramIcon(p);
        }
        if (!image.save(out.filePath(QStringLiteral("tarnevik-%1.png").arg(size)), "PNG"))
            return 1;
    }
    QSvgGenerator svg;
    svg.setFileName(out.filePath(QStringLiteral("tarnevik.svg")));
    svg.setSize(QSize(100, 100));
    svg.setViewBox(QRect(0, 0, 100, 100));
    svg.setTitle(QStringLiteral("Tarnevik"));
    svg.setDescription(QStringLiteral("Programmsymbol von Tarnevik"));
    {
        QPainter p;
        if (!p.begin(&svg))
            return 1;
        PaintProgramIcon(p);
    }
    return 0;
}
