#include "controls/pictures.h"

#include <QImage>
#include <QSet>
#include <QtTest>

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void moonLitSide_data();
    void moonLitSide();
    void moonWithoutKeyColour();
    void starSignsAllDiffer();
    void sizesFollowTheScale_data();
    void sizesFollowTheScale();
};

void TestPictures::moonLitSide_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<bool>("leftLit");
    QTest::addColumn<bool>("centreLit");
    QTest::addColumn<bool>("rightLit");

    const char *names[MoonPhaseCount] = {"new moon", "waxing crescent", "first quarter", "waxing gibbous",
                                         "full moon", "waning gibbous", "last quarter", "waning crescent"};
    const bool lit[MoonPhaseCount][3] = {{false, false, false}, {false, false, true}, {false, false, true},
                                         {false, true, true},   {true, true, true},   {true, true, false},
                                         {true, false, false},  {true, false, false}};
    for (const qreal dpr : {1.0, 2.0})
        for (int i = 0; i < MoonPhaseCount; ++i)
            QTest::addRow("%s at scale %g", names[i], dpr) << i << dpr << lit[i][0] << lit[i][1] << lit[i][2];
}

void TestPictures::moonLitSide()
{
    QFETCH(int, index);
    QFETCH(qreal, dpr);
    QFETCH(bool, leftLit);
    QFETCH(bool, centreLit);
    QFETCH(bool, rightLit);

    const QImage image = MoonPhasePicture(index, dpr).toImage();
    const int px = qRound(MoonPhaseSize * dpr);
    QCOMPARE(image.size(), QSize(px, px));
    const auto isLit = [&](double fx) {
        const QColor c = image.pixelColor(int(px * fx), px / 2);
        return c.lightness() > 200 && c.blue() > 150;  // not the yellow background either
    };
    // The half points lie off the terminator of the quarter phases.
    QCOMPARE(isLit(0.15), leftLit);
    if (index != 2 && index != 6)
        QCOMPARE(isLit(0.5), centreLit);
    QCOMPARE(isLit(0.85), rightLit);
    QCOMPARE(image.pixelColor(0, 0), QColor(255, 255, 0));
}

void TestPictures::moonWithoutKeyColour()
{
    // For the window the yellow ground is left out; the moon itself looks the same.
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage keyed = MoonPhasePicture(4, dpr).toImage();
        const QImage clear = MoonPhasePicture(4, dpr, false).toImage();
        QCOMPARE(clear.size(), keyed.size());
        const int c = clear.width() / 2;
        QCOMPARE(clear.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(clear.pixelColor(c, c), keyed.pixelColor(c, c));
        // The rim fades out instead of blending into yellow.
        for (int x = 0; x < c; ++x) {
            const QColor p = clear.pixelColor(x, c);
            QVERIFY2(p.alpha() == 0 || p.red() - p.blue() < 60, qPrintable(QString("x=%1").arg(x)));
        }
    }
}

void TestPictures::starSignsAllDiffer()
{
    QSet<QByteArray> seen;
    for (int i = 0; i < StarSignCount; ++i) {
        const QImage image = StarSignPicture(i).toImage();
        QCOMPARE(image.size(), QSize(StarSignSize, StarSignSize));
        seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(seen.size(), StarSignCount);
    QVERIFY(StarSignPicture(StarSignCount).isNull());
    QVERIFY(StarSignPicture(-1).isNull());
    QVERIFY(MoonPhasePicture(MoonPhaseCount).isNull());
    QVERIFY(MoonPhasePicture(-1).isNull());
}

void TestPictures::sizesFollowTheScale_data()
{
    QTest::addColumn<int>("glyph");
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("dpr");

    QTest::newRow("navigation arrow at 100 %") << int(glYearBack) << 24 << 1.0;
    QTest::newRow("navigation arrow at 200 %") << int(glQuarterForward) << 24 << 2.0;
    QTest::newRow("printer at 150 %") << int(glPrint) << 32 << 1.5;
    QTest::newRow("exit at 200 %") << int(glExit) << 32 << 2.0;
}

void TestPictures::sizesFollowTheScale()
{
    QFETCH(int, glyph);
    QFETCH(int, size);
    QFETCH(qreal, dpr);

    const TGlyph g = TGlyph(glyph);
    QCOMPARE(GlyphSize(g), size);
    const QPixmap pixmap = ButtonGlyph(g).pixmap(QSize(size, size), dpr);
    QCOMPARE(pixmap.size(), QSize(qRound(size * dpr), qRound(size * dpr)));
    QCOMPARE(pixmap.devicePixelRatio(), dpr);
    const QImage image = pixmap.toImage();
    // Drawn, and drawn inside its box: the centre is covered, a corner is clear.
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128;
    QVERIFY(covered > image.width() * image.height() / 8);
    QCOMPARE(qAlpha(image.pixel(0, image.height() - 1)), 0);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
