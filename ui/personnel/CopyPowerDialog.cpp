/*
 * Copies one person's group, verify mode and pairings to a list of persons. The constructor builds
 * a 10-digit source edit, a button that shows the source's pairings read-only, a progress bar and
 * the OK button. Both buttons go first through existingSource, which checks the typed number and
 * shows the check's message when it fails. OK then asks for confirmation, runs CopyPower over
 * m_persons under a wait cursor with the bar fed by its callback, and reports either the source's
 * failure, each person that failed, or completion, accepting only in the last case.
 */
#include "personnel/CopyPowerDialog.h"

#include "app/ActiveLanguage.h"
#include "app/CommandIcons.h"
#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "app/Notice.h"
#include "app/Prompter.h"
#include "personnel/PermissionDialogs.h"
#include "personnel/SetPowerDialog.h"
#include "personnel/TerminalPairings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmCopyPower";
constexpr int kSourceLength = 10;

} // namespace

TFrmCopyPower::TFrmCopyPower(const app::DatabaseConnection& db,
                             std::vector<app::TerminalRecord> registry, QStringList persons,
                             Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_db(db), m_registry(std::move(registry)), m_persons(std::move(persons)),
      m_prompter(prompter), m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {
    const QString form = QString::fromLatin1(kFormName);
    setObjectName(form);
    setWindowTitle(QStringLiteral("复制功能权限"));

    m_source = new QLineEdit(this);
    m_source->setObjectName(QStringLiteral("E_UID"));
    m_source->setMaxLength(kSourceLength);
    // The pattern allows 0 to 10 digits, so an empty or partly typed number stays valid while
    // editing; the max length keeps to the same 10.
    m_source->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kSourceLength)), m_source));
    auto* label = new QLabel(QStringLiteral("被复制人员的编号："), this);
    label->setObjectName(QStringLiteral("Lbl_E_UID"));
    label->setBuddy(m_source);

    m_show = new QToolButton(this);
    m_show->setObjectName(QStringLiteral("SpeedButton1"));
    m_show->setIcon(CommandIcon(QStringLiteral("S_SetPower")));
    // The tooltip comes from the language texts under this form's section and key
    // SpeedButton1.Hint, with the given default.
    m_show->setToolTip(app::LangText(form, QStringLiteral("SpeedButton1.Hint"),
                                     QStringLiteral("查看该人员的权限")));
    connect(m_show, &QToolButton::clicked, this, &TFrmCopyPower::SpeedButton1Click);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;
    connect(m_ok, &QPushButton::clicked, this, &TFrmCopyPower::S_OKClick);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(label);
    sourceRow->addWidget(m_source, 1);
    sourceRow->addWidget(m_show);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addWidget(m_progress);
    layout->addWidget(buttons.box);
    resize(420, sizeHint().height());

    // Called last, once every child widget exists with its object name.
    ApplyFormTexts(this, form);
}

QString TFrmCopyPower::existingSource() {
    const QString source = m_source->text();
    // An empty edit stops the caller silently; no message is shown.
    if (source.isEmpty())
        return {};
    const personnel::PairingResult check = personnel::CheckCopySource(m_db, source);
    // On a failed check the message is shown here, so callers only need to test for an empty
    // result.
    if (!check.ok()) {
        m_prompter.notice(personnel::PairingMessage(check));
        return {};
    }
    return source;
}

void TFrmCopyPower::SpeedButton1Click() {
    const QString source = existingSource();
    if (source.isEmpty())
        return;
    // The permission dialog gets the source as its only person and the whole registry of
    // terminals.
    TFrmSetPower view(m_db, m_registry, {source}, m_prompter, this);
    view.setViewOnly();
    m_runDialog(view);
}

void TFrmCopyPower::S_OKClick() {
    const QString source = existingSource();
    if (source.isEmpty())
        return;
    if (!m_prompter.confirm(
            MessageText("Msg113", QStringLiteral("确定要复制选择人员的功能权限吗？")),
            engine::DefaultButton::Ok))
        return;

    // An empty range would turn the bar into a busy indicator.
    m_progress->setRange(0, std::max(int(m_persons.size()), 1));
    m_progress->setValue(0);
    // OK is off for the length of the copy and on again afterwards, whatever the result.
    m_ok->setEnabled(false);
    personnel::CopyPowerResult result;
    {
        // The wait cursor belongs to this block only, so it is gone before any message shows.
        const SqlWaitCursor wait;
        result = personnel::CopyPower(
            m_db, source, m_persons, [this](std::size_t done) { m_progress->setValue(int(done)); });
    }
    m_ok->setEnabled(true);

    if (result.source != personnel::PairingOutcome::Done) {
        // A source failure is reported on its own, with no person's result read.
        m_prompter.notice(personnel::PairingMessage({result.source, {}, result.sourceError}));
        return;
    }
    QStringList failures;
    // Result i belongs to m_persons[i]. One success is enough to set m_copied, even when others
    // fail; persons whose outcome is SourceSkipped are left out of the failure list.
    for (std::size_t i = 0; i < result.targets.size(); ++i) {
        const personnel::PairingResult& target = result.targets[i];
        if (target.ok())
            m_copied = true;
        else if (target.outcome != personnel::PairingOutcome::SourceSkipped)
            failures << m_persons[qsizetype(i)] + QStringLiteral(": ") +
                            personnel::PairingMessage(target);
    }
    // The persons that failed kept what they had; the dialog stays for another try.
    if (!failures.isEmpty()) {
        m_prompter.notice(failures.join(u'\n'));
        return;
    }
    m_prompter.notice(MessageText("Msg114", QStringLiteral("复制选择人员的功能权限完成！")));
    // Accepts only when no person failed.
    accept();
}

} // namespace tavrel::ui
