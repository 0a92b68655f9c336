// Where a notice goes and how it moves, for each side a taskbar can take, as pure functions of
// the screen and its work area.
#include "notice/NoticeGeometry.h"

#include <QtTest>

using namespace tavrel;
using ui::TaskbarEdge;

Q_DECLARE_METATYPE(ui::TaskbarEdge)

namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QSize kNotice(250, 150);

ui::NoticeMotion Motion(TaskbarEdge edge, const QRect& area) {
    return ui::NoticeMotion(edge, area, 16, 2, 20);
}

} // namespace

class TestNoticeGeometry : public QObject {
    Q_OBJECT

private slots:
    void taskbarEdge_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::newRow("bottom") << kScreen << QRect(0, 0, 1920, 1040) << TaskbarEdge::Bottom;
        QTest::newRow("left") << kScreen << QRect(60, 0, 1860, 1080) << TaskbarEdge::Left;
        QTest::newRow("top") << kScreen << QRect(0, 30, 1920, 1050) << TaskbarEdge::Top;
        QTest::newRow("right") << kScreen << QRect(0, 0, 1860, 1080) << TaskbarEdge::Right;
        QTest::newRow("none") << kScreen << kScreen << TaskbarEdge::None;
        // A second screen to the right of the first: its own corner counts, not the desktop's.
        QTest::newRow("left, second screen")
            << QRect(1920, 0, 1280, 1024) << QRect(1980, 0, 1220, 1024) << TaskbarEdge::Left;
        QTest::newRow("bottom, screen above")
            << QRect(0, -1024, 1280, 1024) << QRect(0, -1024, 1280, 984) << TaskbarEdge::Bottom;
        // A top panel and a bottom dock: the wider strip is the taskbar.
        QTest::newRow("top panel, bottom dock")
            << kScreen << QRect(0, 28, 1920, 992) << TaskbarEdge::Bottom;
    }
    void taskbarEdge() {
        QFETCH(QRect, screen);
        QFETCH(QRect, workArea);
        QFETCH(TaskbarEdge, edge);
        QCOMPARE(ui::TaskbarEdgeOf(screen, workArea), edge);
    }

    // The full-size place of a notice: 16 pixels from the side and 2 from the taskbar, in the
    // corner by the taskbar (bottom-right for bottom, right and unknown), away from the corner
    // by the notices already open.
    void position_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QRect>("expected");
        const QRect bottomArea(0, 0, 1920, 1040);
        QTest::newRow("bottom") << TaskbarEdge::Bottom << bottomArea << 0
                                << QRect(1920 - 16 - 250, 1040 - 2 - 150, 250, 150);
        QTest::newRow("bottom, stacked") << TaskbarEdge::Bottom << bottomArea << 152
                                         << QRect(1654, 1040 - 2 - 150 - 152, 250, 150);
        const QRect leftArea(60, 0, 1860, 1080);
        QTest::newRow("left") << TaskbarEdge::Left << leftArea << 0
                              << QRect(60 + 16, 1080 - 2 - 150, 250, 150);
        QTest::newRow("left, stacked")
            << TaskbarEdge::Left << leftArea << 152 << QRect(76, 1080 - 2 - 150 - 152, 250, 150);
        QTest::newRow("top") << TaskbarEdge::Top << QRect(0, 30, 1920, 1050) << 152
                             << QRect(1654, 30 + 2 + 152, 250, 150);
        QTest::newRow("right") << TaskbarEdge::Right << QRect(0, 0, 1860, 1080) << 0
                               << QRect(1860 - 16 - 250, 1080 - 2 - 150, 250, 150);
        QTest::newRow("none") << TaskbarEdge::None << kScreen << 0
                              << QRect(1654, 1080 - 2 - 150, 250, 150);
    }
    void position() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QRect, workArea);
        QFETCH(int, offset);
        QFETCH(QRect, expected);
        QCOMPARE(Motion(edge, workArea).fullRect(kNotice, offset), expected);
    }

    // The sizes a notice takes tick by tick, and the edge that stays put while it moves: it
    // grows away from the taskbar and shrinks back towards it.
    void slide_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QList<int>>("growing");
        QTest::addColumn<QList<int>>("shrinking");
        QTest::addColumn<int>("fixedSide"); // 0 left, 1 top, 2 right, 3 bottom
        const QList<int> up{1, 21, 41, 61, 81, 101, 121, 141, 150};
        const QList<int> down{150, 130, 110, 90, 70, 50, 30, 10};
        const QList<int> across{1, 21, 41, 61, 81, 101, 121, 141, 161, 181, 201, 221, 241, 250};
        const QList<int> back{250, 230, 210, 190, 170, 150, 130, 110, 90, 70, 50, 30, 10};
        QTest::newRow("bottom") << TaskbarEdge::Bottom << up << down << 3;
        QTest::newRow("none") << TaskbarEdge::None << up << down << 3;
        QTest::newRow("top") << TaskbarEdge::Top << up << down << 1;
        QTest::newRow("left") << TaskbarEdge::Left << across << back << 0;
        QTest::newRow("right") << TaskbarEdge::Right << across << back << 2;
    }
    void slide() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QList<int>, growing);
        QFETCH(QList<int>, shrinking);
        QFETCH(int, fixedSide);
        const ui::NoticeMotion motion = Motion(edge, QRect(0, 0, 1920, 1040));
        const QRect full = motion.fullRect(kNotice, 0);
        const bool sideways = edge == TaskbarEdge::Left || edge == TaskbarEdge::Right;
        const auto length = [&](const QRect& r) { return sideways ? r.width() : r.height(); };
        const auto side = [&](const QRect& r) {
            const int sides[] = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            return sides[fixedSide];
        };
        const auto across = [&](const QRect& r) { return sideways ? r.height() : r.width(); };

        QRect at = motion.collapsed(full);
        QList<int> grown{length(at)};
        for (int tick = 0; at != full && tick < 50; ++tick) {
            at = motion.slideIn(at, full);
            grown << length(at);
            QCOMPARE(side(at), side(full));
            QCOMPARE(across(at), across(full));
        }
        QCOMPARE(grown, growing);

        QList<int> shrunk{length(at)};
        for (auto next = motion.slideOut(at); next; next = motion.slideOut(at)) {
            at = *next;
            shrunk << length(at);
            QCOMPARE(side(at), side(full));
        }
        QCOMPARE(shrunk, shrinking); // the tick after the last one closes the notice
    }

    // A notice is refused when it and the notices below it would rise above the work area.
    void stackFits() {
        const ui::NoticeMotion motion = Motion(TaskbarEdge::Bottom, QRect(0, 0, 800, 456));
        QVERIFY(motion.fits(150, 0));
        QVERIFY(motion.fits(150, 304)); // 150 + 304 + 2 = 456
        QVERIFY(!motion.fits(150, 305));
    }

    void gradient_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("start") << 0 << QColor(153, 204, 255);
        // 153 + 102 * 75 / 150 = 204; 204 + 51 / 2 = 229.5, rounded up.
        QTest::newRow("middle") << 75 << QColor(204, 230, 255);
        QTest::newRow("one third") << 50 << QColor(187, 221, 255);
        QTest::newRow("last row") << 149 << QColor(254, 255, 255);
    }
    void gradient() {
        QFETCH(int, position);
        QFETCH(QColor, colour);
        QCOMPARE(ui::GradientColour(QColor(153, 204, 255), Qt::white, position, 150), colour);
    }
};

QTEST_GUILESS_MAIN(TestNoticeGeometry)
#include "test_notice_geometry.moc"
