#include "timecard/TimecardCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace tavrel::ui {

namespace {

constexpr double kFullShare = 100.0;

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
    return view;
}

void ShowArrivals(QChartView& view, const std::vector<int>& quarters, const ChartTexts& texts) {
    QChart* chart = FreshChart(view, texts.title);
    auto* set = new QBarSet(texts.series);
    QStringList labels;
    const auto came = [](int count) { return count > 0; };
    const auto first = std::find_if(quarters.begin(), quarters.end(), came);
    const auto last = std::find_if(quarters.rbegin(), quarters.rend(), came);
    int top = 0;
    if (first != quarters.end()) {
        const auto end = last.base();
        for (auto at = first; at != end; ++at) {
            const int minutes = int(at - quarters.begin()) * timecard::kArrivalSlotMinutes;
            labels << QStringLiteral("%1:%2")
                          .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                          .arg(minutes % 60, 2, 10, QLatin1Char('0'));
            *set << *at;
            top = std::max(top, *at);
        }
    }
    auto* series = new QBarSeries;
    series->setObjectName(QStringLiteral("ArrivalSeries"));
    series->append(set);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    QValueAxis* counts = ValueAxis(texts.axis, std::max(top, 1), QStringLiteral("%d"));
    counts->setTickType(QValueAxis::TicksDynamic);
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
