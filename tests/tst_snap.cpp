// The snapping rule of the main window, as a table.
#include "WindowSnap.h"

#include <QTest>

// Checks SnapMove and GrabAt on plain numbers, without a window. Rows of rule_data go through
// QFETCH into rule(), which makes one SnapMove call per row; grab() checks the offset that such a
// call starts from. The two types are declared to Qt's metatype system because test columns store
// their values as QVariant.
Q_DECLARE_METATYPE(SnapRect)
Q_DECLARE_METATYPE(SnapPoint)

namespace {
// A 400 x 300 window at (x, y).
SnapRect at(int x, int y) {
    // A SnapRect holds four edges, not a size.
    return {x, y, x + 400, y + 300};
}
// A window of this size touches the right edge at x = 1520 and the bottom at y = 740.
const SnapRect Work{0, 0, 1920, 1040};
} // namespace

class TestSnap : public QObject {
    Q_OBJECT
private slots:
    void rule_data() {
        QTest::addColumn<SnapRect>("proposed");
        QTest::addColumn<SnapRect>("work");
        QTest::addColumn<SnapPoint>("offset");
        QTest::addColumn<SnapPoint>("cursor");
        QTest::addColumn<SnapRect>("expected");
        const SnapPoint grip{100, 10};
        // Puts the cursor exactly where the window was gripped, so there is no pull and only the
        // distance to the edges decides.
        const auto cursorOver = [&](SnapRect r) {
            return SnapPoint{r.left + grip.x, r.top + grip.y};
        };
        QTest::newRow("59 from the left snaps")
            << at(59, 300) << Work << grip << cursorOver(at(59, 300)) << at(0, 300);
        QTest::newRow("60 from the left does not")
            << at(60, 300) << Work << grip << cursorOver(at(60, 300)) << at(60, 300);
        QTest::newRow("-59 snaps too")
            << at(-59, 300) << Work << grip << cursorOver(at(-59, 300)) << at(0, 300);
        QTest::newRow("near the top")
            << at(500, 30) << Work << grip << cursorOver(at(500, 30)) << at(500, 0);
        // The right edge is at 1880, 40 short of 1920, so the window moves by 40.
        QTest::newRow("near the right")
            << at(1480, 300) << Work << grip << cursorOver(at(1480, 300)) << at(1520, 300);
        QTest::newRow("near the bottom")
            << at(500, 700) << Work << grip << cursorOver(at(500, 700)) << at(500, 740);
        // Stuck to the left edge while the cursor pulls up to 120 pixels away...
        QTest::newRow("pulled 120 stays")
            << at(0, 300) << Work << grip << SnapPoint{0 + grip.x + 120, 310} << at(0, 300);
        // ...and follows it beyond.
        QTest::newRow("pulled 121 follows")
            << at(0, 300) << Work << grip << SnapPoint{0 + grip.x + 121, 310} << at(121, 300);
        // The corner follows to cursor minus grip: -111 - 10 = -121.
        QTest::newRow("pulled up follows")
            << at(500, 0) << Work << grip << SnapPoint{600, 10 - 121} << at(500, -121);
        // All four edges are within reach. Right wins with 1920 - 1900 = 20, bottom with 1040 -
        // 1000 = 40.
        QTest::newRow("right over left, bottom over top")
            << SnapRect{30, 30, 1930, 1030} << Work << SnapPoint{} << SnapPoint{30, 30}
            << SnapRect{20, 40, 1920, 1040};
        QTest::newRow("negative work area (screen left of the primary)")
            << at(-1900, 100) << SnapRect{-1920, 0, 0, 1040} << grip << cursorOver(at(-1900, 100))
            << at(-1920, 100);
        // Left and top are 50 from zero and snap; the cursor is then 60 from the corner, too
        // little to pull it off.
        QTest::newRow("no grab yet: zero work area and offset")
            << at(50, 50) << SnapRect{} << SnapPoint{} << SnapPoint{60, 60} << at(0, 0);
        // Each axis is judged alone: 200 across pulls x to 700, 20 down leaves y at 500.
        QTest::newRow("no grab yet: far cursor pulls the corner to it")
            << at(500, 500) << SnapRect{} << SnapPoint{} << SnapPoint{700, 520} << at(700, 500);
    }
    void rule() {
        QFETCH(SnapRect, proposed);
        QFETCH(SnapRect, work);
        QFETCH(SnapPoint, offset);
        QFETCH(SnapPoint, cursor);
        QFETCH(SnapRect, expected);
        // The size is taken from the proposed rectangle, since a move must keep it.
        const int width = proposed.right - proposed.left;
        const int height = proposed.bottom - proposed.top;
        const SnapRect got = SnapMove(proposed, SnapGrab{offset, work}, cursor, width, height);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("%1,%2,%3,%4")
                                                 .arg(got.left)
                                                 .arg(got.top)
                                                 .arg(got.right)
                                                 .arg(got.bottom)));
    }

    void grab() {
        // The offset is cursor minus window corner, also left of zero: -150 - (-300) = 150.
        const SnapGrab g = GrabAt({-150, 20}, {-300, 5}, Work);
        QCOMPARE(g.ClickOffset.x, 150);
        QCOMPARE(g.ClickOffset.y, 15);
    }
};

QTEST_GUILESS_MAIN(TestSnap)
#include "tst_snap.moc"
