/*
 * Loads the record settings and the plans of the windows into the page and writes them back on a
 * worker thread. Showing the page reads the storage values and refills the window box, and each
 * change of window brings its plan into the m_plans cache and from there into the controls. Apply
 * copies the controls into m_form before the worker starts, so the worker touches no input widget;
 * it merges the form into the cache and sends the plans and then the storage settings. The page is
 * disabled for the run, and the worker's closing signal enables it again on the GUI thread.
 */
#include "CRecordSettings.h"
#include "ui_CRecordSettings.h"

#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CMyThread.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "IniFile.h"
#include "RecordDrives.h"
#include "UserFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QtDebug>

namespace {

constexpr int DrivesPerRow = 9;

// Seconds since midnight: 01:02:03 gives 3600 + 120 + 3 = 3723.
int seconds(const QTime &t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

QTime timeOf(int s)
{
    // The clamp keeps the time valid: 86400 would be hour 24, which QTime rejects, and becomes
    // 86399, shown as 23:59:59.
    s = std::clamp(s, 0, 86399);
    return QTime(s / 3600, (s / 60) % 60, s % 60);
}

} // namespace

CRecordSettings::CRecordSettings(QWidget *parent) : CLoadingWidget(parent), ui(new Ui::CRecordSettings)
{
    setObjectName(QStringLiteral("MainWidget_CRecordSettingsWidget"));
    ui->setupUi(this);
    // The shared names replace the ones from the form, so from here on these widgets can't be
    // looked up by their form names.
    for (QGroupBox *g : {ui->groupBoxStorage, ui->groupBoxPlanning, ui->groupBoxSetting})
        g->setObjectName(QStringLiteral("ButtonPanelGroup"));
    for (QToolButton *b : {ui->toolButtonBrowse, ui->toolButtonGoto, ui->toolButtonCopyPlan, ui->toolButtonPastePlan,
                           ui->toolButtonCopyToOthers, ui->toolButtonApply, ui->toolButtonRestoreDefault})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    m_driveGrid = ui->gridLayoutDrives;
    m_sbLeaveSpace = ui->m_sbLeaveSpace;
    m_sbPackageTime = ui->m_sbPackageTime;
    m_leaveRange = ui->labelLeaveSpaceRange;
    m_packageRange = ui->labelPackageTimeRange;
    m_rbStopRec = ui->m_rbStopRec;
    m_rbRecover = ui->m_rbRecover;
    m_everyDay = ui->checkBoxEveryDay;
    m_weekPanel = ui->frameWeekDays;
    // Monday first, the same order as Form::days and the flag arrays below; a different order
    // would store ticks under the wrong day.
    const QList<QCheckBox *> weekDays{ui->checkBoxMonday,   ui->checkBoxTuesday, ui->checkBoxWednesday,
                                      ui->checkBoxThursday, ui->checkBoxFriday,  ui->checkBoxSaturday,
                                      ui->checkBoxSunday};
    for (int d = 0; d < 7; ++d)
        m_weekDays[d] = weekDays[d];
    m_ckbEnable = ui->m_ckbEnable;
    m_teStart = ui->m_teStart;
    m_teEnd = ui->m_teEnd;
    m_window = ui->comboBoxWindow;
    m_apply = ui->toolButtonApply;
    m_default = ui->toolButtonRestoreDefault;
    auto *list = new QListView(m_window);
    m_window->setView(list);
    list->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    list->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    // The weekday choice travels with the plans even though it is hidden.
    ui->widgetRecordPath->hide();
    for (QWidget *w : weekDays)
        w->hide();
    m_everyDay->hide();
    ui->groupBoxPlanning->hide();
    for (QToolButton *b : {ui->toolButtonCopyPlan, ui->toolButtonPastePlan, ui->toolButtonCopyToOthers})
        b->hide();

    // The ranges must be set before the first showEvent, since loadStorage relies on the spin
    // boxes to limit the stored values.
    readLimits();
    buildDrives();
    m_worker = new CMyThread(this);
    m_worker->setCallback(&CRecordSettings::workerMain, this);

    connect(m_window, &QComboBox::currentIndexChanged, this, &CRecordSettings::onCurrentWindow);
    connect(m_apply, &QToolButton::clicked, this, &CRecordSettings::onApply);
    connect(ui->toolButtonCopyPlan, &QToolButton::clicked, this, &CRecordSettings::onCopy);
    connect(ui->toolButtonPastePlan, &QToolButton::clicked, this, &CRecordSettings::onPaste);
    connect(ui->toolButtonCopyToOthers, &QToolButton::clicked, this, &CRecordSettings::onCopyAll);
    connect(m_default, &QToolButton::clicked, this, &CRecordSettings::onDefault);
    connect(m_everyDay, &QCheckBox::stateChanged, this, &CRecordSettings::onCheckEveryDay);
    // The worker emits these two signals from its own thread, so Qt queues them and the slots run
    // on the GUI thread.
    connect(this, &CRecordSettings::SaveSucess, this, &CRecordSettings::onSaveSucess);
    connect(this, &CRecordSettings::enableAllWindows, this, &CRecordSettings::onEnableAllWindow);
}

CRecordSettings::~CRecordSettings()
{
    // The worker holds a plain pointer to this page, so the page must outlive the run.
    m_worker->waitFinished();
}

bool CRecordSettings::isSaving() const
{
    return m_worker->isRunning();
}

// Takes the allowed ranges from the logged-in user's config.ini. A key that is missing or isn't a
// number falls back to the value given here, and without a user folder the defaults of the members
// stay.
void CRecordSettings::readLimits()
{
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString folder = UserFolders::forUser(user.AccountType, FixedText::read(user.Name));
    if (!folder.isEmpty()) {
        const IniFile ini(folder + QStringLiteral("/config.ini"));
        auto read = [&ini](const char *key, int fallback) {
            bool ok = false;
            const int v = ini.value(QLatin1String(key)).toInt(&ok);
            return ok ? v : fallback;
        };
        m_minLeave = read("Record/MinLeaveSpace", 5000);
        m_maxLeave = read("Record/MaxLeaveSpace", 5000000);
        m_minPackage = read("Record/MinPackageTime", 5);
        m_maxPackage = read("Record/MaxPackageTime", 120);
    }
    m_sbLeaveSpace->setRange(m_minLeave, m_maxLeave);
    m_sbPackageTime->setRange(m_minPackage, m_maxPackage);
    // With the defaults the label reads "5000-5000000(MB)".
    m_leaveRange->setText(QStringLiteral("%1-%2(MB)").arg(m_minLeave).arg(m_maxLeave));
    m_packageRange->setText(QStringLiteral("%1-%2(%3)").arg(m_minPackage).arg(m_maxPackage).arg(tr("minute")));
}

void CRecordSettings::buildDrives()
{
    // The old boxes go first; deleting a widget also takes it out of the grid, so the cells are
    // free again.
    qDeleteAll(m_drives);
    m_drives.clear();
    int cell = 0;
    for (const RecordDrives::Drive &drive : RecordDrives::offered()) {
        auto *box = new QCheckBox(drive.path, m_driveGrid->parentWidget());
        // Rows fill from the left: the tenth drive has cell 9, which is row 1, column 0.
        m_driveGrid->addWidget(box, cell / DrivesPerRow, cell % DrivesPerRow);
        m_drives.insert(drive.path, box);
        ++cell;
    }
}

// A plan that is switched off but covers the whole day, 0 to 86399, on all seven days.
Halvo_SelvaneInfo CRecordSettings::defaultPlan(int window)
{
    Halvo_SelvaneInfo plan{};
    plan.Wnd = window;
    plan.Enable = 0;
    plan.DaysOfWeek = 1;
    plan.Begin = 0;
    plan.End = 86399;
    plan.bDaysWeek = 1;
    plan.bMon = plan.bTue = plan.bWedn = plan.bThur = plan.bFri = plan.bSat = plan.bSun = 1;
    return plan;
}

// Returns the cached plan and creates a default one on first use. A lookup therefore adds the
// window to the set that apply() and restore() go through; code that only wants to test for a plan
// must use contains(), as onCopy does.
Halvo_SelvaneInfo &CRecordSettings::cached(int key)
{
    auto it = m_plans.find(key);
    if (it == m_plans.end())
        it = m_plans.insert(key, defaultPlan(key));
    return it.value();
}

void CRecordSettings::showEvent(QShowEvent *event)
{
    CLoadingWidget::showEvent(event);
    loadStorage();
    fillWindows();
    // The read is over, whatever it gave: the page is usable unless a save still runs.
    if (isEnabled())
        emit hideLoading();
}

void CRecordSettings::loadStorage()
{
    // Zeroed first, so a call that fills nothing in leaves 0 in both spin boxes' values, which
    // they raise to their minimum, and selects the stop button.
    Halvo_RecordSettings settings{};
    CGlobalLogic::Instance()->getRecordSettings(&settings);
    m_sbLeaveSpace->setValue(settings.LeaveSpace);
    m_sbPackageTime->setValue(settings.PackageTime);
    m_rbRecover->setChecked(settings.IsCover);
    m_rbStopRec->setChecked(!settings.IsCover);
    QStringList disks;
    // The count is used as an array index, so it is held within the array whatever was read.
    for (int i = 0; i < std::clamp(settings.DiskCount, 0, HALVO_RECORD_DISKS_MAX); ++i)
        disks << FixedText::read(settings.Disks[i]);
    // Drives are matched by their exact path; a box whose path is not in the list is cleared.
    for (auto it = m_drives.begin(); it != m_drives.end(); ++it)
        it.value()->setChecked(disks.contains(it.key()));
}

void CRecordSettings::fillWindows()
{
    // Clearing can report row -1, which onCurrentWindow ignores. Row 0 becoming current then loads
    // the "All" plan, so a refill drops the earlier choice of window.
    m_window->clear();
    m_window->addItem(tr("All"), AllWindows);
    // Shown from 1 but stored from 0: the entry "5" carries window 4.
    for (int w = 0; w < WindowCount; ++w)
        m_window->addItem(QString::number(w + 1), w);
    m_window->setCurrentIndex(0);
}

void CRecordSettings::onUpdateDevices()
{
    // A hidden page needs no refill, because showEvent does it.
    if (isVisible())
        fillWindows();
}

void CRecordSettings::onCurrentWindow(int row)
{
    if (row < 0)
        return;
    m_current = m_window->itemData(row).toInt();
    // The call works on a copy, so a failed read leaves the cached plan untouched. On success the
    // stored plan replaces the cached one. "All" has no record of its own and shows the plan of
    // window 0; its cache key stays -1.
    Halvo_SelvaneInfo &plan = cached(m_current);
    Halvo_SelvaneInfo fetched = plan;
    if (CGlobalLogic::Instance()->getSelvane(m_current == AllWindows ? 0 : m_current, &fetched) > 0)
        plan = fetched;
    m_ckbEnable->setChecked(plan.Enable);
    m_teStart->setTime(timeOf(plan.Begin));
    m_teEnd->setTime(timeOf(plan.End));
    if (plan.bDaysWeek) {
        m_everyDay->setChecked(true);
        // Called directly as well, because setChecked sends no signal when the box is already
        // ticked and the weekday boxes would then keep the ticks of the previous window.
        onCheckEveryDay(Qt::Checked);
    } else {
        m_everyDay->setChecked(false);
        const uint8_t flags[7] = {plan.bMon, plan.bTue, plan.bWedn, plan.bThur, plan.bFri, plan.bSat, plan.bSun};
        for (int d = 0; d < 7; ++d)
            m_weekDays[d]->setChecked(flags[d]);
        m_weekPanel->show();
    }
}

// Every day ticks all seven boxes and locks them. Unticking only unlocks them, so the days start
// out ticked and can be taken away one by one.
void CRecordSettings::onCheckEveryDay(int state)
{
    if (state == Qt::Checked) {
        m_weekPanel->setEnabled(false);
        for (QCheckBox *box : m_weekDays)
            box->setChecked(true);
    } else {
        m_weekPanel->setEnabled(true);
    }
}

void CRecordSettings::onAddWeek()
{
    if (m_weekPanel->isHidden())
        m_weekPanel->show();
}

void CRecordSettings::onCopy()
{
    // Tested with contains() so that copying doesn't create a plan.
    if (!m_plans.contains(m_current))
        return;
    m_clipboard = m_plans.value(m_current);
    m_copied = true;
}

// Changes the cached plan and the controls only; nothing is sent until Apply. The window number
// and the weekday flags of the target stay its own.
void CRecordSettings::onPaste()
{
    if (!m_copied) {
        FancyMessageBox::showMessage(tr("Please select a plan to copy first!"));
        return;
    }
    Halvo_SelvaneInfo &plan = cached(m_current);
    plan.Enable = m_clipboard.Enable;
    plan.DaysOfWeek = m_clipboard.DaysOfWeek;
    plan.Begin = m_clipboard.Begin;
    plan.End = m_clipboard.End;
    m_ckbEnable->setChecked(plan.Enable);
    m_teStart->setTime(timeOf(plan.Begin));
    m_teEnd->setTime(timeOf(plan.End));
}

void CRecordSettings::onCopyAll() {}

void CRecordSettings::onApply()
{
    const int begin = seconds(m_teStart->time());
    const int end = seconds(m_teEnd->time());
    // A plan lies within one day: 22:00 to 06:00 is 79200 to 21600 and is refused here, before
    // anything is changed.
    if (begin >= end) {
        CMessageBox::information(
            QApplication::activeWindow(), tr("Prompt"),
            tr("the start time is larger than or equal to the end time,please select the right time!"), tr("OK"));
        return;
    }
    // Starts from an empty form, so no disks remain from the previous run. The form must be
    // complete before start(), as the worker reads it without a lock.
    m_form = Form{};
    m_form.begin = begin;
    m_form.end = end;
    m_form.enable = m_ckbEnable->isChecked();
    m_form.everyDay = m_everyDay->isChecked();
    for (int d = 0; d < 7; ++d)
        m_form.days[d] = m_weekDays[d]->isChecked();
    m_form.overwrite = m_rbRecover->isChecked();
    m_form.leaveSpace = m_sbLeaveSpace->value();
    m_form.packageTime = m_sbPackageTime->value();
    for (auto it = m_drives.begin(); it != m_drives.end(); ++it) {
        if (it.value()->isChecked())
            m_form.disks << it.key();
    }
    m_mode = 0;
    m_ok = false;
    m_worker->start(QThread::InheritPriority);
    // Comes after start(), yet a fast worker can't get ahead of it: the worker's
    // enableAllWindows(true) waits in the event queue until control returns to the event loop.
    emit enableAllWindows(false);
    FancyMessageBox::showMessage(tr("Please Wait"));
}

void CRecordSettings::onDefault()
{
    // The answer 0 is the first button, "Yes"; any other result leaves the plans alone.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Do you want to delete the record plan?"),
                              tr("Yes"), tr("No")) != 0)
        return;
    m_mode = 1;
    m_ok = false;
    m_worker->start(QThread::InheritPriority);
    emit enableAllWindows(false);
    FancyMessageBox::showMessage(tr("Please Wait"));
}

// Static because the thread takes a plain function and a pointer. m_mode is set before start() and
// picks the job; the outcome travels through m_ok and the signals, not the return value.
int32_t CRecordSettings::workerMain(void *page)
{
    auto *self = static_cast<CRecordSettings *>(page);
    if (self->m_mode == 0)
        self->apply();
    else
        self->restore();
    return 0;
}

namespace {

// Writes the days through pointers listed Monday first, so index d means the same day here as in
// the form.
void setFlags(Halvo_SelvaneInfo &plan, bool everyDay, const bool (&days)[7])
{
    plan.bDaysWeek = everyDay;
    uint8_t *flags[7] = {&plan.bMon, &plan.bTue, &plan.bWedn, &plan.bThur, &plan.bFri, &plan.bSat, &plan.bSun};
    for (int d = 0; d < 7; ++d)
        *flags[d] = days[d];
}

} // namespace

// Runs on the worker. The times go into the cache first, then the drives are checked, and only
// after that do the switch, the days and the calls to the facade follow. A drive without enough
// space ends the run before anything is sent.
void CRecordSettings::apply()
{
    const int key = m_current;
    Halvo_SelvaneInfo &plan = cached(key);
    plan.Begin = m_form.begin;
    plan.End = m_form.end;
    qDebug() << "CRecordSettings apply" << key << m_form.begin << m_form.end;
    // For "All" the form is copied into each of the 256 windows, and cached() creates those that
    // were never opened. The reference to the "All" plan stays valid meanwhile, as inserting into
    // a map doesn't move its other entries.
    if (key == AllWindows) {
        for (int w = 0; w < WindowCount; ++w) {
            Halvo_SelvaneInfo &one = cached(w);
            one.Begin = plan.Begin;
            one.End = plan.End;
            setFlags(one, m_form.everyDay, m_form.days);
        }
    }
    Halvo_RecordSettings settings{};
    settings.IsCover = m_form.overwrite;
    settings.LeaveSpace = m_form.leaveSpace;
    settings.PackageTime = m_form.packageTime;
    for (const QString &disk : m_form.disks) {
        // The space to keep is in MB and the division drops the remainder: 5000 / 1024 is 4, so a
        // drive with 5 GB free passes (5 - 4 = 1) and one with 4 GB doesn't.
        if (RecordDrives::freeGB(disk) - m_form.leaveSpace / 1024 < 1) {
            FancyMessageBox::showMessage(
                tr("disk %1 was not enough free space, the free space must be more than 5GB").arg(disk));
            emit enableAllWindows(true);
            return;
        }
        // Disks beyond the size of the array are left out, which keeps the write inside it.
        if (settings.DiskCount < HALVO_RECORD_DISKS_MAX)
            FixedText::write(settings.Disks[settings.DiskCount++], disk);
    }
    plan.Enable = m_form.enable;
    setFlags(plan, m_form.everyDay, m_form.days);
    if (key == AllWindows) {
        for (int w = 0; w < WindowCount; ++w)
            cached(w).Enable = m_form.enable;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    bool ok = true;
    // The "All" record only carries the form; each window goes once, as its own.
    for (auto it = m_plans.begin(); it != m_plans.end(); ++it) {
        if (it.key() < 0)
            continue;
        // A plan fetched or made for another number must go out under its own key, so the window
        // is set from the key each time.
        it.value().Wnd = it.key();
        // The call stands left of the && so that it still runs after an earlier failure; one
        // window that fails doesn't hold back the rest, but the result stays false.
        ok = facade->setSelvane(&it.value()) > 0 && ok;
    }
    ok = facade->setRecordSettings(&settings) > 0 && ok;
    m_ok = ok;
    if (!ok)
        FancyMessageBox::showMessage(tr("Save Failed"));
    // Both signals are queued in this order, so the page is unlocked before the success message
    // appears.
    emit enableAllWindows(true);
    if (ok)
        emit SaveSucess();
}

// Runs on the worker. It switches off and zeroes each window plan held in the cache, then stores
// fixed storage settings with an empty disk list. As in apply(), a failed call doesn't stop the
// following ones.
void CRecordSettings::restore()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    bool ok = true;
    for (auto it = m_plans.begin(); it != m_plans.end(); ++it) {
        if (it.key() < 0)
            continue;
        Halvo_SelvaneInfo &plan = it.value();
        plan.Enable = 0;
        plan.DaysOfWeek = 0;
        plan.Begin = 0;
        plan.End = 0;
        ok = facade->setSelvane(&plan) > 0 && ok;
    }
    Halvo_RecordSettings settings{};
    settings.IsCover = 1;
    settings.LeaveSpace = 5000;
    settings.PackageTime = 60;
    ok = facade->setRecordSettings(&settings) > 0 && ok;
    m_ok = ok;
    if (!ok)
        FancyMessageBox::showMessage(tr("Save Failed"));
    emit enableAllWindows(true);
    if (ok)
        emit SaveSucess();
}

void CRecordSettings::onSaveSucess()
{
    FancyMessageBox::showMessage(tr("Success!"));
}

void CRecordSettings::onEnableAllWindow(bool enable)
{
    // Enabled again by the worker at the end of its run: the wait (a moment,
    // it only has the success signal left) orders what it wrote into the
    // plans before this thread reads them, and before the next run's form.
    if (enable)
        m_worker->waitFinished();
    // After a restore the controls are loaded again from the facade. The three lines at the end
    // must come last: they replace the 0 to 0 of the cleared plan with a whole day, switched off,
    // which onApply would accept.
    if (enable && m_mode == 1) {
        onCurrentWindow(m_window->currentIndex());
        loadStorage();
        m_ckbEnable->setChecked(false);
        m_teStart->setTime(QTime(0, 0, 0));
        m_teEnd->setTime(QTime(23, 59, 59));
    }
    // Disabling the page also tells showEvent that a save still runs, so showing it again doesn't
    // hide the loading display.
    setEnabled(enable);
    if (enable) {
        emit hideLoading();
    } else {
        emit showLoading();
    }
}
