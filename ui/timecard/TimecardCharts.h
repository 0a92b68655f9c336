#pragma once

#include "timecard/ReportCharts.h"

#include <QChartView>
#include <QString>
#include <vector>

namespace tavrel::ui {

// The texts a chart shows, in the window's language.
struct ChartTexts {
    QString title;
    QString series;
    QString axis; // the value axis
};

// The chart views of the report's area: each named (objectName) and showing nothing until
// filled.
QChartView* MakeChartView(const char* name, QWidget* parent);

// Arrivals on a day: a bar per quarter of an hour of the whole day (bar i from i x 15
// minutes after midnight, so that a night shift's arrivals show beside the day's), the hours
// written under them every two hours ("08:00").
void ShowArrivals(QChartView& view, const std::vector<int>& quarters, const ChartTexts& texts);

// The share of expected persons present per day, 0 to 100 %, as a line over the dates of the
// range. Days on which nobody is expected (a weekend, a holiday) have no share and no point:
// drawn as 0 they would read as days everybody stayed away.
void ShowPresence(QChartView& view, const std::vector<timecard::DayPresence>& days,
                  const ChartTexts& texts);

} // namespace tavrel::ui
