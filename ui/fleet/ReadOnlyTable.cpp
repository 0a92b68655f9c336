#include "ReadOnlyTable.h"

#include "app/ActiveLanguage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace tavrel::ui {

QString FleetText(const char* key, const char* defaultText) {
    return app::LangText(QStringLiteral("FrmFleet"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

ReadOnlyTableDock::ReadOnlyTableDock(const QString& objectName, QWidget* parent)
    : QDockWidget(parent), m_model(new QStandardItemModel(this)), m_table(new QTableView(this)) {
    setObjectName(objectName);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_table->setObjectName(objectName + QStringLiteral("Table"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    setWidget(m_table);

    // The title bar of its own carries the fold arrow; a drag or double click on it still
    // moves or floats the dock (the bar leaves those mouse events to the dock).
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(objectName + QStringLiteral("Title"));
    auto* row = new QHBoxLayout(titleBar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(4);
    m_fold = new QToolButton(titleBar);
    m_fold->setObjectName(objectName + QStringLiteral("Fold"));
    m_fold->setCheckable(true);
    m_fold->setAutoRaise(true);
    m_caption = new QLabel(titleBar);
    m_caption->setObjectName(objectName + QStringLiteral("Caption"));
    row->addWidget(m_fold);
    row->addWidget(m_caption, 1);
    setTitleBarWidget(titleBar);
    connect(m_fold, &QToolButton::toggled, this, &ReadOnlyTableDock::setUnfolded);
    setUnfolded(false);
}

bool ReadOnlyTableDock::unfolded() const {
    return m_fold->isChecked();
}

void ReadOnlyTableDock::setUnfolded(bool unfolded) {
    keepHeight();
    m_fold->setChecked(unfolded);
    m_fold->setArrowType(unfolded ? Qt::DownArrow : Qt::RightArrow);
    m_table->setVisible(unfolded);
    if (unfolded) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        takeHeight();
    } else {
        // Only the title: a dock area keeps its height unless the dock cannot have it.
        setMaximumHeight(titleBarWidget()->sizeHint().height());
    }
}

void ReadOnlyTableDock::setUnfoldedHeight(int height) {
    if (height <= 0)
        return;
    m_unfoldedHeight = height;
    if (unfolded())
        takeHeight();
}

void ReadOnlyTableDock::takeHeight() {
    if (auto* window = qobject_cast<QMainWindow*>(parentWidget()); window && !isFloating())
        window->resizeDocks({this}, {m_unfoldedHeight}, Qt::Vertical);
}

void ReadOnlyTableDock::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange)
        m_caption->setText(windowTitle());
    QDockWidget::changeEvent(event);
}

int ReadOnlyTableDock::unfoldedHeight() const {
    return shownUnfolded() ? height() : m_unfoldedHeight;
}

bool ReadOnlyTableDock::shownUnfolded() const {
    return unfolded() && m_table->isVisible() && !isFloating();
}

void ReadOnlyTableDock::keepHeight() {
    // The height the user gave the unfolded dock is the one it comes back with.
    if (shownUnfolded())
        m_unfoldedHeight = height();
}

void ReadOnlyTableDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Hidden, the dock had no place in the window's layout to keep its height in.
    if (unfolded())
        takeHeight();
}

void ReadOnlyTableDock::hideEvent(QHideEvent* event) {
    keepHeight();
    QDockWidget::hideEvent(event);
}

void ReadOnlyTableDock::setTexts(const Heading& caption, const QList<Heading>& headings) {
    setWindowTitle(FleetText(caption.first, caption.second));
    QStringList texts;
    for (const auto& [key, defaultText] : headings)
        texts << FleetText(key, defaultText);
    m_model->setHorizontalHeaderLabels(texts);
}

void ReadOnlyTableDock::clearRows() {
    m_model->removeRows(0, m_model->rowCount());
}

void ReadOnlyTableDock::appendRow(const QStringList& cells) {
    QList<QStandardItem*> items;
    for (const QString& cell : cells) {
        auto* item = new QStandardItem(cell);
        item->setEditable(false);
        items << item;
    }
    m_model->appendRow(items);
}

void ReadOnlyTableDock::fitColumns() {
    m_table->resizeColumnsToContents();
    // Sized to its contents, the last column stops filling the row until the view is resized;
    // taking the stretch anew makes it fill what the others leave (never less than its text).
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

} // namespace tavrel::ui
