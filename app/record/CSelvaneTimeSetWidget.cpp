/*
 * Edits the recording week of one channel and stores it for that channel and others ticked in the
 * copy list. Selecting a channel loads its plan into both m_edited and m_reference; the dialogs
 * change only m_edited, so a difference between the two means unsaved edits. A save takes a
 * snapshot in m_job, which a worker thread writes while the editor is disabled. The worker reports
 * back by signals. No lock guards m_job and m_jobOk, so the GUI thread must wait for the worker
 * before it changes them.
 */
#include "CSelvaneTimeSetWidget.h"
#include "ui_CSelvaneTimeSetWidget.h"

#include "CCheckCombox.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CMyThread.h"
#include "CSelvanePeriodWidget.h"
#include "CSelvaneTimWeekDayWidget.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <algorithm>

namespace {

// Shared by all editors; while it is empty, the period dialog runs through exec().
CSelvaneTimeSetWidget::DialogHook &dialogHook()
{
    static CSelvaneTimeSetWidget::DialogHook hook;
    return hook;
}

// Period 0 records the normal kind from 0 to 86399, the last second of the day; the others get
// type 0. Device and channel are left alone, so the plan still belongs to its channel.
void setDefaultPeriods(Halvo_SelvaneTimeInfo &plan)
{
    for (SelvaneDayPlan &day : plan.Days) {
        for (int p = 0; p < HALVO_SELVANE_PERIODS; ++p) {
            day.Periods[p].RecordType = p == 0 ? 4 : 0;
            day.Periods[p].StartTime = 0;
            day.Periods[p].EndTime = 86399;
        }
    }
}

// Both combo boxes use this text, and onRecordChannelChanged looks up the channel's own copy entry
// by it.
QString entryText(const Halvo_SelvaneDeviceInfo &entry)
{
    return QStringLiteral("%1:%2").arg(FixedText::read(entry.Name), FixedText::read(entry.ChannelName));
}

} // namespace

void CSelvaneTimeSetWidget::setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

CSelvaneTimeSetWidget::CSelvaneTimeSetWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::CSelvaneTimeSetWidget), m_entries(HALVO_SELVANE_SLOTS)
{
    ui->setupUi(this);
    const QString skin = CSkinManager::skinPath();
    m_channels = ui->comboBoxRecordChannel;
    m_copy = ui->comboBoxCopy;
    m_default = ui->toolButtonDefault;
    m_save = ui->toolButtonSave;
    // The legend shows its kind's picture in every state and changes nothing.
    const QPair<QCheckBox *, const char *> legend[] = {
        {ui->checkBoxNormal, "normal.png"}, {ui->checkBoxMotion, "motion.png"}, {ui->checkBoxAlarm, "alarm.png"}};
    for (const auto &[box, image] : legend)
        box->setStyleSheet(QStringLiteral("QCheckBox{spacing: 5px;}QCheckBox::indicator{width: 15px; height: 15px;}"
                                          "QCheckBox::indicator:unchecked{image:url(%1/icons/%2);}QCheckBox::"
                                          "indicator:checked{image:url(%1/icons/%2);}QCheckBox::indicator:checked:"
                                          "disabled{image:url(%1/icons/%2);}")
                               .arg(skin, QLatin1String(image)));
    // Bars and buttons run from Sunday to Saturday, so an index here is also the day index in the
    // plan.
    m_bars = {ui->widgetDaySunday,   ui->widgetDayMonday, ui->widgetDayTuesday, ui->widgetDayWednesday,
              ui->widgetDayThursday, ui->widgetDayFriday, ui->widgetDaySaturday};
    m_edit = {ui->toolButtonEditSunday,    ui->toolButtonEditMonday,   ui->toolButtonEditTuesday,
              ui->toolButtonEditWednesday, ui->toolButtonEditThursday, ui->toolButtonEditFriday,
              ui->toolButtonEditSaturday};
    for (int d = 0; d < 7; ++d) {
        m_edit[d]->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/periodset_normal.png)}"
                           "QToolButton:hover{border:0px;border-image:url(%1/icons/"
                           "periodset_over.png)}QToolButton:checked{border:0px;border-image:url(%1/"
                           "icons/periodset_over.png);color:rgb(250,250,250)}")
                .arg(skin));
        connect(m_edit[d], &QToolButton::clicked, this, [this, d] { onPeriodSetSignalMapper(d); });
    }
    for (QToolButton *b : {m_default, m_save})
        b->setObjectName(QStringLiteral("CommonToolButton"));

    m_worker = new CMyThread(this);
    m_worker->setCallback(&CSelvaneTimeSetWidget::workerMain, this);
    // Signals emitted on the worker thread are queued to this object's thread, so these slots may
    // touch widgets.
    connect(this, &CSelvaneTimeSetWidget::SaveSucess, this, &CSelvaneTimeSetWidget::onSaveSucess);
    connect(this, &CSelvaneTimeSetWidget::enableAllWindows, this, &CSelvaneTimeSetWidget::onEnableAllWindow);
    connect(m_channels, &QComboBox::currentIndexChanged, this, &CSelvaneTimeSetWidget::onRecordChannelChanged);
    connect(m_default, &QToolButton::clicked, this, &CSelvaneTimeSetWidget::onBtnDefault);
    connect(m_save, &QToolButton::clicked, this, &CSelvaneTimeSetWidget::onBtnSave);
}

CSelvaneTimeSetWidget::~CSelvaneTimeSetWidget()
{
    // The worker writes from the editor's job; it must end first.
    m_worker->waitFinished();
}

bool CSelvaneTimeSetWidget::isSaving() const
{
    return m_worker->isRunning();
}

// Compares field by field, so padding bytes can't pass for an edit.
bool CSelvaneTimeSetWidget::differs(const Halvo_SelvaneTimeInfo &a, const Halvo_SelvaneTimeInfo &b)
{
    if (a.DeviceID != b.DeviceID || a.Channel != b.Channel)
        return true;
    for (int d = 0; d < 7; ++d) {
        for (int p = 0; p < HALVO_SELVANE_PERIODS; ++p) {
            const SelvanePeriod &x = a.Days[d].Periods[p];
            const SelvanePeriod &y = b.Days[d].Periods[p];
            if (x.RecordType != y.RecordType || x.StartTime != y.StartTime || x.EndTime != y.EndTime)
                return true;
        }
    }
    return false;
}

void CSelvaneTimeSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Clears the old entries first, as the new list may be shorter.
    std::fill(m_entries.begin(), m_entries.end(), Halvo_SelvaneDeviceInfo{});
    const int n = CGlobalLogic::Instance()->getAllSelvaneDevices(m_entries.data(), HALVO_SELVANE_SLOTS);
    // Keeps the loops inside the array: a negative result becomes 0, and one above the slot count
    // is cut to it.
    m_entryCount = std::clamp(n, 0, HALVO_SELVANE_SLOTS);
    // Filling the box changes its index, and until the flag is set again such a change only resets
    // the selection and loads nothing.
    m_listReady = false;
    m_channels->clear();
    m_channels->setCurrentIndex(-1);
    for (int i = 0; i < m_entryCount; ++i) {
        const Halvo_SelvaneDeviceInfo &entry = m_entries[size_t(i)];
        // Device and channel are kept as text, for example "12:3", and split again when the entry
        // is selected.
        m_channels->addItem(entryText(entry), QStringLiteral("%1:%2").arg(entry.DeviceID).arg(entry.RecordChannel));
    }
    m_listReady = true;
    m_selected = -1;
    // Adding the first item already made index 0 current. Going to -1 first makes the next line a
    // real change, which loads the plan; an empty list stays at -1 with a blank plan.
    m_channels->setCurrentIndex(-1);
    m_channels->setCurrentIndex(0);
}

void CSelvaneTimeSetWidget::showPlan(const Halvo_SelvaneTimeInfo &plan)
{
    for (CSelvaneTimWeekDayWidget *bar : m_bars)
        bar->setPlan(plan);
}

// With m_selected at -1 the next selection skips the question about unsaved edits, so an old
// m_reference does no harm.
void CSelvaneTimeSetWidget::resetSelection()
{
    m_selected = -1;
    m_copy->clear();
    m_edited = Halvo_SelvaneTimeInfo{};
    showPlan(m_edited);
}

void CSelvaneTimeSetWidget::onRecordChannelChanged(int index)
{
    if (index < 0 || !m_listReady) {
        resetSelection();
        return;
    }
    if (index == m_selected)
        return;
    // Must come before the new plan is loaded: startSave takes m_edited and the copy ticks, which
    // still belong to the channel being left. Any answer but 0 drops the edits.
    if (m_selected != -1 && differs(m_edited, m_reference) &&
        CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("Time config has changed!") + tr("Whether to save?"), tr("Yes"), tr("No")) == 0)
        startSave(0, true);

    const QStringList parts = m_channels->itemData(index).toString().split(QLatin1Char(':'));
    const int device = int(parts.value(0).toLong());
    const int channel = parts.value(1).toInt();
    Halvo_SelvaneTimeInfo loaded{};
    loaded.DeviceID = device;
    loaded.Channel = channel;
    // A result of 0 is taken as no plan. The struct is blanked again in case the call wrote part
    // of it, and the ids are put back so that a later save goes to this channel.
    if (CGlobalLogic::Instance()->getSelvaneTimeByIDandChannel(&loaded, device, channel) == 0) {
        loaded = Halvo_SelvaneTimeInfo{};
        loaded.DeviceID = device;
        loaded.Channel = channel;
    }
    m_reference = loaded;
    m_edited = loaded;
    m_selected = index;
    showPlan(m_edited);

    // The copy list is rebuilt, so ticks never carry over from one channel to the next.
    m_copy->clear();
    if (m_entryCount > 0)
        m_copy->addCheckItem(tr("All"), false, CCheckCombox::SelectAll, CCheckCombox::SelectAll);
    for (int i = 0; i < m_entryCount; ++i) {
        const Halvo_SelvaneDeviceInfo &entry = m_entries[size_t(i)];
        m_copy->addCheckItem(entryText(entry), false, entry.DeviceID, entry.RecordChannel);
    }
    // The channel itself isn't a copy target, as the save writes its plan anyway.
    const int own = m_copy->findText(m_channels->currentText());
    if (own >= 0)
        m_copy->removeItem(own);
}

void CSelvaneTimeSetWidget::onPeriodSetSignalMapper(int day)
{
    // The dialog works on its own copy, so m_edited changes only when it is accepted, and nothing
    // is stored before a save.
    CSelvanePeriodWidget dialog(&m_edited, day, nullptr);
    const int result = dialogHook() ? dialogHook()(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        dialog.getPlan(&m_edited);
        showPlan(m_edited);
    }
}

void CSelvaneTimeSetWidget::onBtnDefault()
{
    startSave(1, false);
}

void CSelvaneTimeSetWidget::onBtnSave()
{
    startSave(0, false);
}

// Mode 0 stores the edited plan and mode 1 the default periods. fromPrompt marks a save of the
// channel being left.
void CSelvaneTimeSetWidget::startSave(int mode, bool fromPrompt)
{
    // The editor is disabled while a save runs; a prompt's save started then
    // would have to wait for the one before it.
    m_worker->waitFinished();
    m_job = Job{};
    m_job.mode = mode;
    m_job.fromPrompt = fromPrompt;
    if (mode == 1)
        setDefaultPeriods(m_edited);
    // The worker reads this copy, so loading another channel into m_edited during the save can't
    // change what is written.
    m_job.plan = m_edited;
    for (int i = 0; i < m_copy->count(); ++i) {
        // The "All" row is no channel, so it is passed over even when ticked.
        if (!m_copy->isItemChecked(i) || m_copy->isSelectAll(i))
            continue;
        const QStringList parts = m_copy->itemData(i).toString().split(QLatin1Char(':'));
        m_job.targets << qMakePair(int(parts.value(0).toLong()), parts.value(1).toInt());
    }
    m_jobOk = false;
    m_worker->start(QThread::InheritPriority);
    // Emitted on the GUI thread, so the editor is disabled at once; the worker's later "true" is
    // queued and can't overtake it, however fast the job ends.
    emit enableAllWindows(false);
    FancyMessageBox::showMessage(tr("Please Wait"));
}

// A plain function for the thread's callback; the outcome travels in m_jobOk, not in the return
// value.
int32_t CSelvaneTimeSetWidget::workerMain(void *editor)
{
    static_cast<CSelvaneTimeSetWidget *>(editor)->runJob();
    return 0;
}

// Runs on the worker thread and must touch no widget.
void CSelvaneTimeSetWidget::runJob()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    bool ok = facade->addSelvaneTime(&m_job.plan) != 0;
    // Default writes no copy after its own write failed.
    if (ok || m_job.mode == 0) {
        for (const auto &target : m_job.targets) {
            Halvo_SelvaneTimeInfo copy = m_job.plan;
            copy.DeviceID = target.first;
            copy.Channel = target.second;
            // The write stands before "&& ok" so that it runs even after an earlier failure. One
            // failure keeps the result false: if the first write fails in mode 0 and two copies
            // succeed, the job still counts as failed.
            ok = facade->addSelvaneTime(&copy) != 0 && ok;
        }
    }
    // Set before the signals, because onEnableAllWindow reads it to tell failure from success.
    m_jobOk = ok;
    if (ok)
        emit SaveSucess();
    emit enableAllWindows(true);
}

void CSelvaneTimeSetWidget::onSaveSucess()
{
    // After a prompt's save, m_reference is meant for the newly selected channel; storing the old
    // channel's plan there would make the new one look edited.
    if (!m_job.fromPrompt) {
        m_reference = m_job.plan;
        if (m_job.mode == 1)
            showPlan(m_edited);
    }
    FancyMessageBox::showMessage(m_job.mode == 1 ? tr("Default Success") : tr("Save Success"));
}

void CSelvaneTimeSetWidget::onEnableAllWindow(bool enable)
{
    setEnabled(enable);
    // Failure has no signal of its own: it shows as the editor being enabled again with m_jobOk
    // still false.
    if (enable && !m_jobOk)
        FancyMessageBox::showMessage(m_job.mode == 1 ? tr("Default Failed") : tr("Save Failed"));
}
