#include "timecard/TimecardCharts.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace tavrel::ui {

namespace {

constexpr double kFullShare = 100.0;
constexpr int kHoursPerLabel = 2;

// A new chart in place of the view's old one, which the view deletes.
QChart* FreshChart(QChartView& view, const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    view.setChart(chart);
    return chart;
}

QValueAxis* ValueAxis(const QString& title, double top, const QString& format) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(0, top);
    axis->setLabelFormat(format);
    return axis;
}

} // namespace

QChartView* MakeChartView(const char* name, QWidget* parent) {
    auto* view = new QChartView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    // A chart asks for the room of all its labels; a narrow window squeezes it instead of
    // growing past the size it was given.
    view->setMinimumSize(1, 1);
    return view;
}

void ShowArrivals(QChartView& view, const std::vector<int>& quarters, const ChartTexts& texts) {
    QChart* chart = FreshChart(view, texts.title);
    auto* set = new QBarSet(texts.series);
    int top = 0;
    for (const int count : quarters) {
        *set << count;
        top = std::max(top, count);
    }
    auto* series = new QBarSeries;
    series->setObjectName(QStringLiteral("ArrivalSeries"));
    series->setBarWidth(1.0);
    series->append(set);
    chart->addSeries(series);
    // Bar i stands at i; the times are written at the hours a label is due, not under each of
    // the 96 bars, where they would not fit.
    auto* hours = new QCategoryAxis;
    hours->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    hours->setRange(-0.5, double(quarters.size()) - 0.5);
    const int slotsPerHour = 60 / timecard::kArrivalSlotMinutes;
    for (int hour = 0; hour < 24; hour += kHoursPerLabel)
        hours->append(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')),
                      double(hour * slotsPerHour) - 0.5);
    chart->addAxis(hours, Qt::AlignBottom);
    series->attachAxis(hours);
    QValueAxis* counts = ValueAxis(texts.axis, std::max(top, 1), QStringLiteral("%d"));
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(std::max(1, top / 5));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
}

void ShowPresence(QChartView& view, const std::vector<timecard::DayPresence>& days,
                  const ChartTexts& texts) {
    QChart* chart = FreshChart(view, texts.title);
    auto* series = new QLineSeries;
    series->setObjectName(QStringLiteral("PresenceSeries"));
    series->setName(texts.series);
    series->setPointsVisible(true);
    for (const timecard::DayPresence& day : days) {
        if (day.expected > 0)
            series->append(double(day.date.startOfDay().toMSecsSinceEpoch()), day.percent());
    }
    chart->addSeries(series);
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("MM-dd"));
    if (!days.empty())
        dates->setRange(days.front().date.startOfDay(), days.back().date.startOfDay());
    dates->setTickCount(int(std::clamp<std::size_t>(days.size(), 2, 8)));
    chart->addAxis(dates, Qt::AlignBottom);
    series->attachAxis(dates);
    QValueAxis* share = ValueAxis(texts.axis, kFullShare, QStringLiteral("%d %"));
    chart->addAxis(share, Qt::AlignLeft);
    series->attachAxis(share);
}

} // namespace tavrel::ui
