/*
 * Edits one tour project in memory and hands it to the library on request. m_project holds the
 * record and the grid shows a caption for each slot, so binding and unbinding change both
 * together. m_index tells whether saving edits a stored tour or, at -1, appends a new one.
 * loadProject must run before the dialog is shown, as it fills the record, the grid and the form;
 * store() then reads name, stay time and layout back, checks them and makes the library call that
 * both save buttons share.
 */
#include "CTourProjectConfig.h"

#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "CStrictIntValidator.h"
#include "CVToolBtnPanel.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "FixedText.h"
#include "LiveCalls.h"
#include "QSubWidget.h"
#include "ui_CTourProjectConfig.h"

#include <QIcon>
#include <QToolButton>

namespace {

constexpr int MaxWindows = HALVO_PROJECT_WINDOWS;
constexpr int TourWindowKind = 6;
constexpr int Layouts[] = {1, 4, 6, 8, 9, 16, 36, 64};
// Leaves the maximize, save-view and tour buttons out of the tool panel.
constexpr int PanelWithoutFunctions = 1;

void toast(const QString &text)
{
    if (liveCalls().toast)
        liveCalls().toast(text);
}

// What a bound window shows. The text right after loading lacks the blank
// after the channel number that binding in the dialog puts there.
QString caption(const Halvo_DeviceInfo &device, int channel, int stream, bool loaded)
{
    // A bound channel 0 of a recorder named Gate reads "Gate - 1 - Main Stream", as channels are
    // shown counted from 1. A HalvoDevice_IPC device gets no channel number: "Gate - Main Stream".
    const QString name = FixedText::read(device.Name);
    QString text;
    if (device.DeviceType == HalvoDevice_IPC)
        text = name + QStringLiteral(" - ");
    else
        text = (loaded ? QStringLiteral("%1 - %2 -") : QStringLiteral("%1 - %2 - ")).arg(name).arg(channel + 1);
    return text + (stream ? CTourProjectConfig::tr("Sub Stream") : CTourProjectConfig::tr("Main Stream"));
}

} // namespace

CTourProjectConfig::CTourProjectConfig(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CTourProjectConfig)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CTourProjectConfig"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Tour Config"));
    setWindowIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));

    const int t = oneWindowTime();
    // The validator limits typing only; the lower limit that depends on the layout is checked in
    // store().
    m_ui->m_leStayTime->setValidator(new CStrictIntValidator(0, MaxWindows * t * 10, m_ui->m_leStayTime));
    m_ui->m_leStayTime->setText(QString::number(4 * t));

    m_tree = new CDeviceTreeWidget(this, 7);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumWidth(200);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_ui->gridLayout->addWidget(m_tree, 0, 5, 2, 2);

    m_grid = new CVideoWnd(this);
    m_grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_grid->Init(TourWindowKind, MaxWindows, 6);
    m_grid->SetShowWndNum(MaxWindows);
    m_grid->SetShowWndNum(4);
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(true);
    m_ui->gridLayout->addWidget(m_grid, 1, 0, 1, 5);

    m_panel = new CVToolBtnPanel(Layouts, int(std::size(Layouts)), this, PanelWithoutFunctions);
    m_panel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_panel->setMaximumHeight(50);
    m_ui->gridLayout->addWidget(m_panel, 3, 0, 1, 4);

    for (QToolButton *b : {m_ui->m_btnContinue, m_ui->m_btnSave, m_ui->m_btnCancel})
        b->setObjectName(QStringLiteral("CommonToolButton"));

    m_index = -1;
    m_project = Halvo_ProjectInfo{};

    // A layout picked in the panel changes both the grid and the stay time. loadProject and
    // onBindView call the grid directly, so they do not pass through onSetShowWndNum and a loaded
    // stay time is kept.
    connect(m_panel, &CVToolBtnPanel::changeWindowMode, m_grid, &CVideoWnd::SetShowWndNum);
    connect(m_panel, &CVToolBtnPanel::changeWindowMode, this, &CTourProjectConfig::onSetShowWndNum);
    connect(m_ui->m_btnCancel, &QToolButton::clicked, this, &QWidget::close);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, &CTourProjectConfig::onSave);
    connect(m_ui->m_btnContinue, &QToolButton::clicked, this, &CTourProjectConfig::onContinue);
    connect(m_tree, &CDeviceTreeWidget::realPlay, this, &CTourProjectConfig::onBindChannel);
    connect(m_tree, &CDeviceTreeWidget::doubleClickedView, this, &CTourProjectConfig::onBindView);
    connect(m_grid, &CVideoWnd::wndBtnClicked, this, &CTourProjectConfig::onVideoOpration);
}

// Defined here and not in the header, because unique_ptr needs the complete form class to delete
// it and the header only declares that class.
CTourProjectConfig::~CTourProjectConfig() = default;

int CTourProjectConfig::oneWindowTime()
{
    return CMainIni::getOneWndTourTime();
}

QString CTourProjectConfig::windowText(int window) const
{
    CVideoWidget *w = m_grid->FindWnd(m_grid->GetWndByIndex(window));
    // A window that cannot be found gives an empty text.
    return w ? w->surface()->messageText() : QString();
}

void CTourProjectConfig::loadProject(int index)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    const int stored = facade->getTourProjectsCount();
    if (index < 0) {
        m_index = -1;
        // With 3 tours stored the suggestion is "Project 4". It is only a suggestion: store()
        // checks the name of a new tour against the stored ones.
        FixedText::write(m_project.Name, QStringLiteral("Project %1").arg(stored + 1));
        m_project.StayTime = 20;
        m_project.WindowMode = 4;
        for (ProjectWindow &slot : m_project.Windows)
            slot = ProjectWindow{};
    } else {
        m_project = Halvo_ProjectInfo{};
        // If the library does not return the project, m_index becomes -1 and the next save appends
        // instead of editing.
        m_index = facade->getTourProject(index, &m_project) > 0 ? index : -1;
    }
    // Goes through all slots, not just those of the current layout, so that captions from a
    // project loaded earlier are replaced by the unbound text.
    for (int i = 0; i < MaxWindows; ++i) {
        const ProjectWindow &slot = m_project.Windows[i];
        if (!slot.Valid) {
            m_grid->SetWndMessage(m_grid->GetWndByIndex(i), tr("Unbinding Channel"));
            continue;
        }
        Halvo_DeviceInfo device{};
        if (facade->getDeviceInfo(slot.DeviceID, &device) > 0)
            m_grid->SetWndMessage(m_grid->GetWndByIndex(i), caption(device, slot.Channel, slot.Stream, true));
    }
    m_grid->SetShowWndNum(m_project.WindowMode);
    m_ui->m_leName->setText(FixedText::read(m_project.Name));
    m_ui->m_leStayTime->setText(QString::number(m_project.StayTime));
}

bool CTourProjectConfig::hasBoundWindow() const
{
    for (const ProjectWindow &slot : m_project.Windows)
        if (slot.Valid)
            return true;
    return false;
}

// Puts a channel into a window's slot and caption. All checks come before the first change, so a
// false result leaves the window as it was.
bool CTourProjectConfig::bindChannel(int window, int device, int channel, int stream)
{
    if (window < 0 || window >= MaxWindows)
        return false;
    Halvo_DeviceInfo info{};
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) <= 0)
        return false;
    // The target window itself is left out of the search, so its channel can be bound again with
    // another stream. If window 2 holds channel 0 of device 5, binding that channel to window 2
    // works, while binding it to window 3 is refused.
    for (int i = 0; i < MaxWindows; ++i) {
        const ProjectWindow &slot = m_project.Windows[i];
        // One channel once per project, whatever the stream.
        if (i != window && slot.Valid && slot.DeviceID == device && slot.Channel == channel) {
            toast(tr("Channel has been binded!"));
            return false;
        }
    }
    m_grid->SetWndMessage(m_grid->GetWndByIndex(window), caption(info, channel, stream, false));
    ProjectWindow &slot = m_project.Windows[window];
    slot.Valid = 1;
    slot.DeviceID = device;
    slot.Channel = channel;
    slot.Stream = stream;
    return true;
}

void CTourProjectConfig::unbind(int window)
{
    // Callers pass on window indexes from the grid unchecked, so the range is tested here before
    // the array is written.
    if (window < 0 || window >= MaxWindows)
        return;
    m_project.Windows[window] = ProjectWindow{};
    m_grid->SetWndMessage(m_grid->GetWndByIndex(window), tr("Unbinding Channel"));
}

void CTourProjectConfig::onBindChannel(long device, int channel, int stream, int)
{
    // The active window moves on only after a successful binding, so opening channels one after
    // another fills the windows in turn and a refused channel leaves the place free for the next
    // try.
    if (bindChannel(m_grid->GetWndIndex(m_grid->GetActiveWnd()), int(device), channel, stream))
        m_grid->ActiveNext(false);
}

void CTourProjectConfig::onUnBindWindow(int window)
{
    unbind(window);
}

void CTourProjectConfig::onBindView(int view)
{
    Halvo_ViewProjectInfo info{};
    // Reading the view and checking its size come before the unbinding below, so a view that
    // cannot be used leaves the present bindings alone.
    if (CGlobalLogic::Instance()->getViewProject(view, &info) <= 0)
        return;
    if (info.WindowMode > MaxWindows) {
        toast(QStringLiteral("%1 %2").arg(tr("Max Window Num is")).arg(MaxWindows));
        return;
    }
    // Old bindings must go first. Otherwise bindChannel would find a channel of the view still
    // bound to another window and refuse it.
    for (int i = 0; i < MaxWindows; ++i)
        unbind(i);
    m_grid->SetShowWndNum(info.WindowMode);
    for (int p = 0; p < info.WindowMode; ++p) {
        const ProjectWindow &slot = info.Windows[p];
        if (slot.Valid)
            bindChannel(p, slot.DeviceID, slot.Channel, slot.Stream);
    }
}

void CTourProjectConfig::onVideoOpration(void *hWnd, Btn_Type_EX type)
{
    // Of the window's buttons only stop has a meaning here: it clears the binding.
    if (type == Btn_Stop)
        unbind(m_grid->GetWndIndex(hWnd));
}

void CTourProjectConfig::onSetShowWndNum(int count)
{
    // Replaces whatever was typed with the least time store() accepts for the layout. At 5 seconds
    // a window, 9 windows give 45.
    m_ui->m_leStayTime->setText(QString::number(count * oneWindowTime()));
}

void CTourProjectConfig::onBtnClose()
{
    close();
}

// False means a check failed and the library was not called. True only means that it was called,
// so callers must also look at result, where 0 or less is a failure.
bool CTourProjectConfig::store(int *result)
{
    if (!hasBoundWindow()) {
        toast(tr("Bind at least one camera !"));
        return false;
    }
    const int t = oneWindowTime();
    const int windows = m_grid->GetShowWndNum(0);
    bool ok = false;
    int stay = m_ui->m_leStayTime->text().toInt(&ok, 10);
    if (!ok)
        stay = 0;
    // Exactly the least time is accepted: 4 windows at 5 seconds each need 20, and 19 is refused.
    // Text that is not a number counts as 0.
    if (stay < windows * t) {
        toast(QStringLiteral("%1 %2 %3").arg(tr("stay time max more than")).arg(windows * t).arg(tr("seconds")));
        return false;
    }
    m_project.WindowMode = windows;
    m_project.StayTime = stay;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    const QString name = m_ui->m_leName->text();
    // A tour being edited is itself among the stored ones, so this test would refuse its unchanged
    // name; it is therefore made for new tours only.
    if (m_index == -1 && facade->isTourProjectExist(name)) {
        toast(tr("Tour name already exist !"));
        return false;
    }
    if (name.contains(QLatin1Char('\''))) {
        toast(tr("name can't contains American single quotes!"));
        return false;
    }
    // Cutting a longer name would store a name the operator never typed.
    if (name.toUtf8().size() > MaxNameBytes) {
        toast(QStringLiteral("%1 %2 %3").arg(tr("Tour name"), tr("Maximum character limit is")).arg(MaxNameBytes));
        return false;
    }
    // The name has passed the limit, which counts UTF-8 bytes and not characters: 21 characters of
    // three bytes make 63 and fit, 22 make 66 and do not.
    FixedText::write(m_project.Name, name);
    *result = m_index >= 0 ? facade->editTourProject(m_index, &m_project) : facade->appendTourProject(&m_project);
    if (*result <= 0)
        toast(tr("Save tour failed!"));
    return true;
}

void CTourProjectConfig::onSave()
{
    int result = 0;
    // After a failed check or a refused save the dialog stays open with its input, so the operator
    // can correct it.
    if (!store(&result) || result <= 0)
        return;
    emit projectEdited(m_project);
    close();
}

void CTourProjectConfig::onContinue()
{
    int result = 0;
    if (!store(&result) || result <= 0)
        return;
    m_index = -1;
    // The record is sent out before loadProject, which overwrites m_project with the values of the
    // next new tour. With the index at -1 the next save appends.
    emit projectEdited(m_project);
    loadProject(m_index);
}
