/*
 * Lets an administrator pair one or more persons with registered terminals through a checkable
 * tree of floors and terminals. The constructor builds the view over a SetPowerTreeModel and loads
 * the tree: a single person's terminals come checked, and for several persons nothing is checked.
 * S_OKClick writes the checked terminals to each person with ReplacePairings and closes only when
 * every write succeeded. The enabled state of m_ok is the gate for saving: a failed load and
 * setViewOnly both turn it off.
 */
#include "personnel/SetPowerDialog.h"

#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "app/Prompter.h"
#include "personnel/PermissionDialogs.h"
#include "personnel/SetPowerTreeModel.h"
#include "personnel/TerminalPairings.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmSetPower";

} // namespace

TFrmSetPower::TFrmSetPower(const app::DatabaseConnection& db,
                           std::vector<app::TerminalRecord> registry, QStringList persons,
                           Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_db(db), m_registry(std::move(registry)), m_persons(std::move(persons)),
      m_prompter(prompter) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("设置权限"));

    m_model = new SetPowerTreeModel(this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("cxTreeView1"));
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    // Edit triggers only cover text; check boxes still change through the model's setData because
    // the items are user-checkable.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAllColumnsShowFocus(true);
    m_view->header()->setStretchLastSection(true);

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    connect(m_ok, &QPushButton::clicked, this, &TFrmSetPower::S_OKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons.box);
    resize(340, 460);

    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    // Only a lone person's pairings are shown: {"0012"} loads 0012's terminals checked, while
    // {"0012","0034"} passes an empty number and loads nothing checked.
    LoadPowerTree(m_persons.size() == 1 ? m_persons.front() : QString());
}

bool TFrmSetPower::LoadPowerTree(const QString& userid) {
    QSqlError error;
    auto tree = personnel::PermissionTree::Load(m_db, m_registry, userid, &error);
    // The m_viewOnly test keeps a reload from re-enabling OK after setViewOnly.
    m_ok->setEnabled(tree.has_value() && !m_viewOnly);
    if (!tree) {
        // The model is emptied so that no checks from an earlier load remain on screen.
        m_model->setTree({});
        m_prompter.notice(personnel::PairingsNotReadText(error));
        return false;
    }
    m_model->setTree(std::move(*tree));
    m_view->expandAll();
    // The first floor becomes current so the keyboard has a row to start from.
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void TFrmSetPower::ToggleTreeState(const QModelIndex& node) {
    m_model->toggle(node);
}

void TFrmSetPower::setViewOnly() {
    m_viewOnly = true;
    m_ok->setEnabled(false);
}

void TFrmSetPower::S_OKClick() {
    // Disabled: looking only, or the tree was not read and would store nothing for everybody.
    if (!m_ok->isEnabled())
        return;
    // Every person receives this same terminal list.
    const QStringList terminals = m_model->tree().checkedTerminals();
    QStringList failures;
    {
        // The wait cursor lasts for the whole write loop and ends before any notice is shown.
        const SqlWaitCursor wait;
        for (const QString& person : m_persons) {
            const personnel::PairingResult result =
                personnel::ReplacePairings(m_db, person, terminals);
            // m_stored turns true at the first success and stays so even if later persons fail, so
            // the caller learns of a partial save.
            if (result.ok())
                m_stored = true;
            else
                failures << person + QStringLiteral(": ") + personnel::PairingMessage(result);
        }
    }
    // The persons that failed kept their old pairings; the dialog stays so that the
    // administrator can try again or cancel.
    if (!failures.isEmpty()) {
        m_prompter.notice(failures.join(u'\n'));
        return;
    }
    accept();
}

} // namespace tavrel::ui
